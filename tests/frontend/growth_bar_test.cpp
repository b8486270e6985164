// Growth bars drawn from the growth saves on the device.
#include "screen_test.h"

namespace vel::test {
namespace {

// Growth progress is worked out from two saved numbers, the seconds grown and the total in
// minutes, and drawn as a fill, a colour and a percentage for the selected entry. The tests write
// the save, then select an entry, force a redraw or let game time pass, and read the bar.
// Selecting an entry with growth set up starts a repeating refresh that follows the save; an entry
// without it hides the bar and ends the refresh.
class GrowthBarTest : public ScreenTest {
protected:
  // Both keys are deleted first, so an empty optional means a missing key and not a value left by
  // an earlier call. Seconds and total use different units: 30 with a total of 2 is 30 of 120
  // seconds, a quarter.
  void SetSave(std::optional<float> seconds, std::optional<float> totalMinutes, const std::string& id = "RapLP") {
    const std::string time = "CreatureGrowth_" + id + "_TimeSeconds";
    const std::string total = "CreatureGrowth_" + id + "_TotalGrowthTime";
    prefs().DeleteKey(time);
    prefs().DeleteKey(total);
    if (seconds) prefs().SetFloat(time, *seconds);
    if (totalMinutes) prefs().SetFloat(total, *totalMinutes);
  }
  // Counts the routines that belong to the screen, of whatever kind, so tests compare it with a
  // count taken before the selection.
  size_t Routines() const { return world->engine.routines().runningFor(screen); }
};

TEST_F(GrowthBarTest, ProgressFromTheSaveWithItsColourBand) {
  Open();
  screen->SelectPlayer(kRaptor);
  const struct {
    std::optional<float> seconds, totalMinutes;
    bool shown;
    float fill;
    Color color;
    std::string text;
  } cases[] = {
      {std::nullopt, 2.0f, false, 0, Color::white, ""},                 // no save
      {30.0f, std::nullopt, true, 0.5f, Color::cyan, "Growth: 50.0%"},  // a missing total is 1 minute
      {54.0f, 1.0f, true, 0.9f, Color::yellow, "Growth: 90.0%"},
      {45.0f, 1.0f, true, 0.75f, Color::yellow, "Growth: 75.0%"},
      {12.0f, 1.0f, true, 0.2f, Color::white, "Growth: 20.0%"},
      {900.0f, 2.0f, true, 1.0f, Color::green, "Growth: 100.0%"},  // beyond the total
      {30.0f, 0.0f, false, 0, Color::white, ""},
      {30.0f, -1.0f, false, 0, Color::white, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds.value_or(-1) << " s of " << c.totalMinutes.value_or(-1) << " min");
    SetSave(c.seconds, c.totalMinutes);
    // Forced, so the row shows at once without waiting for the refresh.
    screen->ForceUpdateGrowthDisplay();
    EXPECT_EQ(Shown(parts.growthBar), c.shown);
    EXPECT_EQ(Shown(parts.growthText), c.shown);
    if (!c.shown) {
      // Hiding sets the last progress to -1, which is further than 0.01 from any real progress
      // between 0 and 1.
      EXPECT_FLOAT_EQ(screen->lastGrowthProgress(), -1);
      continue;
    }
    EXPECT_FLOAT_EQ(parts.growthBar->fillAmount(), c.fill);
    EXPECT_EQ(parts.growthBar->color, c.color);
    EXPECT_EQ(parts.growthText->text, c.text);
    EXPECT_EQ(parts.growthBar->fillMethod, Image::FillMethod::Horizontal);
  }
}

TEST_F(GrowthBarTest, AnUnreadableSaveIsReportedAndHidesTheBar) {
  Open();
  SetSave(30.0f, 1.0f);
  screen->SelectPlayer(kRaptor);
  ASSERT_TRUE(Shown(parts.growthBar));
  // Text under a key that held a number makes the read fail. The total stays valid, so the error
  // names the seconds key.
  prefs().SetString("CreatureGrowth_RapLP_TimeSeconds", "treinta");
  screen->ForceUpdateGrowthDisplay();
  EXPECT_FALSE(Shown(parts.growthBar));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "[Growth Display] Error cargando datos para 'RapLP': CreatureGrowth_RapLP_TimeSeconds no es "
                           "un número válido"));
}

TEST_F(GrowthBarTest, SmallChangesWaitAndTheRefreshFollowsTheSave) {
  Open();
  SetSave(59.7f, 1.0f);  // 0.995
  screen->SelectPlayer(kRaptor);
  EXPECT_EQ(parts.growthText->text, "Growth: 99.5%");
  EXPECT_EQ(parts.growthBar->color, Color::yellow);

  // Less than 0.01 away: not drawn by the refresh.
  SetSave(60.0f, 1.0f);
  // Long enough for one refresh. Progress went from 0.995 to 1, a change of 0.005, so that refresh
  // leaves the old text and colour; the forced redraw below ignores the threshold.
  world->StepFor(2.1f);
  EXPECT_EQ(parts.growthText->text, "Growth: 99.5%");
  EXPECT_EQ(parts.growthBar->color, Color::yellow);
  screen->ForceUpdateGrowthDisplay();
  EXPECT_EQ(parts.growthText->text, "Growth: 100.0%");
  EXPECT_EQ(parts.growthBar->color, Color::green);

  // The refresh redraws every interval, counted from the selection.
  SetSave(30.0f, 1.0f);
  // Now 3.6 s after the selection, between two refreshes; the next 0.6 s reach 4.2 s and take in
  // the one that draws 30 of 60 seconds.
  world->StepFor(1.5f);
  EXPECT_EQ(parts.growthText->text, "Growth: 100.0%");
  world->StepFor(0.6f);
  EXPECT_EQ(parts.growthText->text, "Growth: 50.0%");

  // Entries without a bar hide it and end the refresh.
  ASSERT_TRUE(screen->growthRefreshRunning());
  screen->SelectPlayer(kRex);
  EXPECT_FALSE(Shown(parts.growthBar));
  EXPECT_FALSE(Shown(parts.growthText));
  EXPECT_FALSE(screen->growthRefreshRunning());
}

TEST_F(GrowthBarTest, OneRefreshRunsAcrossSelections) {
  Open();
  SetSave(30.0f, 1.0f);
  SetSave(6.0f, 1.0f, "IchthyLP");
  const size_t before = Routines();
  screen->SelectPlayer(kRaptor);
  // Sets up an entry that is not selected; its bar is drawn once the next line selects it, 6 of 60
  // seconds being 10%.
  screen->SetupPlayerGrowthSystem(kIchthyo, "IchthyLP", true);
  screen->SelectPlayer(kIchthyo);
  EXPECT_EQ(parts.growthText->text, "Growth: 10.0%");
  screen->SelectPlayer(kRaptor);
  // Three selections add a single routine, because a new selection replaces the running refresh
  // instead of adding another.
  EXPECT_EQ(Routines(), before + 1);
  world->StepFor(4.1f);
  EXPECT_EQ(Routines(), before + 1);
  screen->SelectPlayer(kStego);
  EXPECT_EQ(Routines(), before);
}

TEST_F(GrowthBarTest, SetUpAndForcedRedrawsOfTheSelectedEntry) {
  Open();
  SetSave(12.0f, 1.0f, "RexLP");
  screen->SelectPlayer(kRex);
  // A save alone is not enough: without growth set up for the entry the bar stays hidden.
  EXPECT_FALSE(Shown(parts.growthBar));
  screen->ForceUpdateGrowthDisplay();
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "[Growth Display] El player seleccionado no tiene sistema de crecimiento configurado"));
  screen->SetupPlayerGrowthSystem(99, "RexLP", true);  // no such entry: nothing
  EXPECT_FALSE(Shown(parts.growthBar));
  // Setting up the entry that is already selected draws its bar and starts the refresh at once,
  // with no new selection.
  screen->SetupPlayerGrowthSystem(kRex, "RexLP", true);
  EXPECT_TRUE(Shown(parts.growthBar));
  EXPECT_EQ(parts.growthText->text, "Growth: 20.0%");
  EXPECT_TRUE(screen->growthRefreshRunning());
  screen->SetupPlayerGrowthSystem(kRex, "", true);  // no id: no bar
  EXPECT_FALSE(Shown(parts.growthBar));
  EXPECT_FALSE(screen->growthRefreshRunning());
}

TEST_F(GrowthBarTest, ALanguageChangeRedrawsTheBar) {
  Open();
  SetSave(30.0f, 1.0f);
  screen->SelectPlayer(kRaptor);
  // Progress is still 0.5, so the 0.01 threshold would skip this redraw; the language change has
  // to redraw regardless.
  screen->SetLanguage(SupportedLanguage::Russian);
  EXPECT_EQ(parts.growthText->text, "Рост: 50.0%");
  screen->SetLanguage(SupportedLanguage::Spanish);
  EXPECT_EQ(parts.growthText->text, "Crecimiento: 50.0%");
}

}  // namespace
}  // namespace vel::test
