/*
 * Plays JSON input timelines against one button and checks in which frame it is pressed, released
 * and clicked. The fixture builds the button under a menu and runs a frame; a test then starts a
 * timeline through Play and steps frames of 0.02 s. The timeline clock reads 0 in the first frame
 * after Play, and an event fires in the first frame whose clock has reached its time.
 */
#include "ui_fixture.h"

namespace vel::test {
namespace {

class TimelineClickTest : public UITest {
protected:
  TimelineClickTest() {
    GameObject& menu = Element("Menu", {400, 300}, {400, 300});
    play = &MakeButton("PlayButton", {400, 300}, {100, 40}, &menu);
    play->onClick.AddListener([this] { ++clicks; });
    probe = &play->gameObject().AddComponent<PointerProbe>();
    Frame();
  }
  void Play(const char* json) {
    std::string error;
    auto t = InputTimeline::Parse(json, &error);
    // A failure here returns from Play alone; the test body carries on without the new timeline.
    ASSERT_TRUE(t) << error;
    input.PlayTimeline(*t);
  }
  Button* play;
  PointerProbe* probe;
  int clicks = 0;
};

TEST_F(TimelineClickTest, AClickByPathPressesNowAndReleasesOnTheNextFrame) {
  Play(R"([{"t": 0.02, "click": "Canvas/Menu/PlayButton"}])");
  Frame();  // clock 0: nothing yet
  EXPECT_TRUE(probe->log.empty());
  Frame();  // clock 0.02: pressed
  EXPECT_EQ(probe->hooks(), (std::vector<std::string>{"down"}));
  // A click by path aims at the button's centre.
  EXPECT_EQ(probe->log[0].position, Vector2(400, 300));
  EXPECT_TRUE(play->IsPressed());
  EXPECT_EQ(clicks, 0);
  Frame();  // released and clicked
  EXPECT_EQ(probe->hooks(), (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(TimelineClickTest, AHeldClickReleasesAfterItsHoldTime) {
  Play(R"([{"t": 0, "click": "PlayButton", "hold": 0.05}])");
  int frames = 0;
  // The limit of 20 frames ends the loop if the click never comes.
  while (clicks == 0 && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(frames, 4);  // pressed at clock 0, released at the first frame 0.05 s later (clock 0.06)
}

TEST_F(TimelineClickTest, AClickOnAHiddenOrUnknownObjectIsLoggedAndDoesNothing) {
  LogCapture log(false);
  play->gameObject().SetActive(false);
  Play(R"([{"t": 0, "click": "Canvas/Menu/PlayButton"}, {"t": 0, "click": "Nowhere"}])");
  Frame();
  Frame();
  EXPECT_TRUE(log.Contains("UI: no active object 'Canvas/Menu/PlayButton' to tap"));
  EXPECT_TRUE(log.Contains("Input timeline: could not click 'Nowhere'"));
  EXPECT_EQ(clicks, 0);
  // Under a group that stops pointers the click does not land either.
  play->gameObject().SetActive(true);
  play->gameObject().transform().parent()->gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
  Play(R"([{"t": 0, "click": "PlayButton"}])");
  Frame();
  Frame();
  // The button is active and can be found this time, so the refusal has a message of its own.
  EXPECT_TRUE(log.Contains("UI: 'PlayButton' is hidden or does not take pointers; not tapped"));
  EXPECT_EQ(clicks, 0);
}

TEST_F(TimelineClickTest, TimelineTouchesAreRoutedLikeDeviceTouches) {
  // "after" counts from the previous event, which puts the three at 0, 0.02 and 0.04. The tap at
  // (100, 100) lies outside the menu, whose left edge is at x = 200, so it adds no click.
  Play(R"([{"t": 0, "touch": 0, "phase": "Began", "x": 400, "y": 300},
           {"after": 0.02, "touch": 0, "phase": "Ended", "x": 400, "y": 300},
           {"after": 0.02, "tap": [100, 100]}])");
  Frame();
  EXPECT_TRUE(ui.IsPointerOverGameObject(0));
  Frame();
  EXPECT_EQ(clicks, 1);
  Frame();
  EXPECT_FALSE(ui.IsPointerOverGameObject(0));
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(TimelineClickTest, AWaitForHoldsTheClockUntilItsObjectShowsOrItsTimeOutPasses) {
  LogCapture log(false);
  play->gameObject().SetActive(false);
  Play(R"([{"t": 0.02, "waitFor": "Canvas/Menu/PlayButton", "timeout": 1},
           {"after": 0.04, "click": "Canvas/Menu/PlayButton"}])");
  for (int f = 0; f < 20; ++f) Frame();  // 0.4 s with the button hidden: held at 0.02
  // Time spent waiting is not added to the clock, so the click stays 0.04 s behind the wait
  // however long that lasts.
  EXPECT_NEAR(input.timelineTime(), 0.02, 1e-6);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(log.ContainsSubstring("did not show"));
  play->gameObject().SetActive(true);
  Frame();  // shows: the clock goes on from where it stood
  Frame();
  Frame();  // 0.06: pressed
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(play->IsPressed());
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  // Never shown: held for its time-out, then one error line and the rest plays.
  play->gameObject().SetActive(false);
  Play(R"([{"t": 0, "waitFor": "Nowhere", "timeout": 0.1}, {"after": 0.02, "quit": 4}])");
  for (int f = 0; f < 5; ++f) Frame();  // held 0.08 s: not yet
  EXPECT_FALSE(engine.quitRequested());
  EXPECT_FALSE(log.ContainsSubstring("did not show"));
  // The wait gives up once 0.1 s has passed, and the quit is due 0.02 s later on the timeline. A
  // wait that times out does not cancel the events after it.
  for (int f = 0; f < 3; ++f) Frame();
  EXPECT_TRUE(log.Contains("Input timeline: 'Nowhere' did not show in 0.1 s"));
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), 4);
}

}  // namespace
}  // namespace vel::test
