/*
 * Checks the immediate-mode GUI by drawing through a Panel component and reading back what was
 * recorded. A test stores a lambda in the panel, and Frame steps the engine, which calls OnGUI and
 * so the lambda. Input reaches the controls by two paths: mouse, wheel and key events queued on
 * the input module, or PressButton and SetFieldText on the GUI module, which look a control up by
 * label or name. Both act during a later Frame, so tests draw once, give input, step again and
 * then compare their captured variables or the recorded GuiControl entries.
 */
#include <functional>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"

namespace vel {
namespace {

// Runs a drawing function as its OnGUI.
class Panel : public Component {
public:
  // May stay empty, in which case a pass is only counted. The lambdas stored here capture test
  // locals by reference, so no Frame may run after those locals are gone.
  std::function<void()> draw;
  // Counts OnGUI calls rather than frames: one Frame adds two.
  int passes = 0;
  void OnGUI() override {
    ++passes;
    if (draw) draw();
  }
};

// Each test gets a fresh engine with a GUI of 800 by 600 and a single Panel, so controls recorded
// by one test cannot show up in another.
class GuiTest : public testing::Test {
protected:
  // Members are initialised in declaration order: the engine first, then RegisterGui, then the
  // input module lookup. That lookup is dereferenced without a check, so the module must exist by
  // then. The fixed screen size is what the centred window and the y flip in MouseAt count on.
  GuiTest() : gui(RegisterGui(engine)), input(*engine.GetModule<InputModule>()) {
    gui.SetScreenSize(800, 600);
    panel = &engine.CreateGameObject("Panel").AddComponent<Panel>();
  }
  // The step of 0.02 s matters to the timeline test, whose times are multiples of it.
  void Frame() { engine.Step(0.02f); }
  // Mouse in GUI coordinates (top-left origin).
  void MouseAt(float x, float y) { input.queue().QueueMouseMove({x, 600 - y}); }
  // Queues the press and the release together, so both wait for the same next Frame. Tests that
  // must see the state between the two queue them separately instead.
  void Click(float x, float y) {
    MouseAt(x, y);
    input.queue().QueueMouseButton(0, true);
    input.queue().QueueMouseButton(0, false);
  }
  // Finds a recorded control by kind and exact text. When there is none it records a non-fatal
  // failure and returns a static default control, so the caller can go on reading fields without a
  // null check.
  const GuiControl& Control(GuiControlKind kind, std::string_view text) {
    const GuiControl* c = gui.FindControl(kind, text);
    EXPECT_NE(c, nullptr) << text;
    static const GuiControl none;
    return c ? *c : none;
  }

  // Must stay the first member: the two references and the panel pointer below all refer to things
  // obtained from it.
  Engine engine;
  GuiModule& gui;
  InputModule& input;
  Panel* panel;
};

// Compares with a small tolerance because expected values such as 14 * 1.15 + 6 are not exact in
// float.
void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// PressButton only queues a press. It is accepted for an enabled button that was drawn, refused
// for a missing or disabled one, and used up by one frame, which is why resets stays at 1 in the
// frame after.
TEST_F(GuiTest, PressButtonByLabelMakesItReturnTrueOnceInTheNextPass) {
  int resets = 0;
  bool showSecond = true;
  panel->draw = [&] {
    if (Gui::Button({10, 10, 100, 30}, "Reset")) ++resets;
    Gui::SetEnabled(false);
    Gui::Button({10, 50, 100, 30}, "Locked");
    Gui::SetEnabled(true);
    if (showSecond) Gui::Button({10, 90, 100, 30}, "Later");
  };
  Frame();
  EXPECT_EQ(panel->passes, 2);  // the layout pass and the drawing pass
  EXPECT_FALSE(gui.PressButton("Missing"));
  EXPECT_FALSE(gui.PressButton("Locked"));
  ASSERT_TRUE(gui.PressButton("Reset"));
  Frame();
  EXPECT_EQ(resets, 1);
  Frame();
  EXPECT_EQ(resets, 1);
  // A queued press whose button is gone by the next pass is dropped with a warning.
  ASSERT_TRUE(gui.PressButton("Later"));
  // The press on "Later" was accepted while the button was still drawn. Hiding it before the next
  // Frame leaves the queued press without a target.
  showSecond = false;
  LogCapture log(false);
  Frame();
  EXPECT_TRUE(log.Contains("GUI: no button 'Later' was drawn; the press is dropped"));
}

// A click needs the press and the release on the same button, and counts on the release. The
// button covers x 100 to 180 and y 100 to 130, so (120, 110) is on it and (300, 300) is not.
TEST_F(GuiTest, AMouseClickPressesTheButtonUnderIt) {
  int hits = 0;
  panel->draw = [&] {
    if (Gui::Button({100, 100, 80, 30}, "Go")) ++hits;
  };
  Frame();
  MouseAt(120, 110);
  input.queue().QueueMouseButton(0, true);
  Frame();
  EXPECT_EQ(hits, 0);  // not on the press
  input.queue().QueueMouseButton(0, false);
  Frame();
  EXPECT_EQ(hits, 1);
  // Pressed on it, released elsewhere: no click.
  input.queue().QueueMouseButton(0, true);
  Frame();
  MouseAt(300, 300);
  input.queue().QueueMouseButton(0, false);
  Frame();
  EXPECT_EQ(hits, 1);
  // Pressed elsewhere, released on it: no click either.
  input.queue().QueueMouseButton(0, true);
  Frame();
  MouseAt(120, 110);
  input.queue().QueueMouseButton(0, false);
  Frame();
  EXPECT_EQ(hits, 1);
}

TEST_F(GuiTest, LayoutRowPlacesFixedControlsAroundAFlexibleSpace) {
  panel->draw = [&] {
    GuiLayout::BeginArea({100, 20, 300, 200});
    GuiLayout::Label("=== ADMIN PANEL ===");
    GuiLayout::Space(5);
    GuiLayout::BeginHorizontal();
    GuiLayout::Label("Rex", {GuiLayout::Width(140)});
    GuiLayout::FlexibleSpace();
    GuiLayout::Button("KICK", {GuiLayout::Width(60), GuiLayout::Height(25)});
    GuiLayout::EndHorizontal();
    GuiLayout::Button("Close", {GuiLayout::Height(30)});
    GuiLayout::EndArea();
  };
  Frame();
  // Gives 16.1 + 6 = 22.1, the height of a one-line label.
  const float line = 14 * 1.15f + 6;  // default font, label padding 3 + 3
  ExpectRect(Control(GuiControlKind::Label, "=== ADMIN PANEL ===").rect, {104, 24, 292, line});
  // The row starts after the space; its controls keep their own top margin of 4.
  ExpectRect(Control(GuiControlKind::Label, "Rex").rect, {104, 24 + line + 9 + 4, 140, line});
  // The flexible space pushes the button to the right end: 400 - 4 (margin) - 60 = 336. The 9 in y
  // is the title's bottom margin of 4 plus the space of 5.
  ExpectRect(Control(GuiControlKind::Button, "KICK").rect, {336, 24 + line + 9 + 4, 60, 25});
  // The row is 33 high, its tallest control of 25 plus margins 4 + 4. The button's own top margin
  // of 4 comes on top of that, giving y = 92.1.
  ExpectRect(Control(GuiControlKind::Button, "Close").rect, {104, 20 + 4 + line + 4 + 5 + 33 + 4, 292, 30});
}

TEST_F(GuiTest, ControlsAcrossAGroupKeepTheirOwnSideMargins) {
  // Uneven margins show which pair counts: a width across a vertical group takes left and
  // right, a height across a horizontal row takes top and bottom.
  GuiStyle wide = Gui::skin().button;
  // The order is left, right, top, bottom. Four different values make a mix-up of two sides show
  // in the results.
  wide.margin = {10, 30, 2, 6};
  panel->draw = [&] {
    GuiLayout::BeginArea({100, 20, 300, 200});
    GuiLayout::Button("Wide", wide, {GuiLayout::Height(20)});
    GuiLayout::BeginHorizontal({GuiLayout::Height(50)});
    GuiLayout::Button("Tall", wide, {GuiLayout::Width(40), GuiLayout::ExpandHeight(true)});
    GuiLayout::EndHorizontal();
    GuiLayout::EndArea();
  };
  Frame();
  // x is 100 + 10, y is 20 + 2, and the width is the area's 300 less both side margins, 300 - 10 -
  // 30 = 260.
  ExpectRect(Control(GuiControlKind::Button, "Wide").rect, {110, 22, 260, 20});
  const Rect tall = Control(GuiControlKind::Button, "Tall").rect;
  EXPECT_FLOAT_EQ(tall.x, 110);
  EXPECT_FLOAT_EQ(tall.height, 50 - 2 - 6);
}

TEST_F(GuiTest, WindowContentIsLaidOutInsideTheWindowAndItsButtonsFillTheRow) {
  Rect window{0, 0, 400, 200};
  bool canceled = false;
  GuiStyle title = Gui::skin().window;  // copied outside a pass, like a start-up style
  title.fontSize = 16;
  title.fontStyle = FontStyle::Bold;
  panel->draw = [&] {
    // Centres the window from the screen size in every pass: (800 - 400) / 2 = 200 across and (600
    // - 200) / 2 = 200 down.
    window.x = (Gui::screenSize().x - window.width) * 0.5f;
    window.y = (Gui::screenSize().y - window.height) * 0.5f;
    window = Gui::Window(
        0, window,
        [&](int) {
          GuiLayout::Space(10);
          GuiLayout::Label("Write to us");
          GuiLayout::Space(20);
          GuiLayout::BeginHorizontal();
          GuiLayout::Button("Send", {GuiLayout::Height(40)});
          GuiLayout::Space(10);
          if (GuiLayout::Button("Cancel", {GuiLayout::Height(40)})) canceled = true;
          GuiLayout::EndHorizontal();
          GuiLayout::Space(10);
        },
        "Recovery", title);
  };
  Frame();
  const GuiControl& w = Control(GuiControlKind::Window, "Recovery");
  ExpectRect(w.rect, {200, 200, 400, 200});
  EXPECT_EQ(w.fontSize, 16);
  EXPECT_TRUE(w.bold);
  const Rect send = Control(GuiControlKind::Button, "Send").rect;
  const Rect cancel = Control(GuiControlKind::Button, "Cancel").rect;
  // Inside the window's padding (8 left and right), side by side, equal halves.
  EXPECT_NEAR(send.x, 200 + 8 + 4, 1e-3f);
  EXPECT_NEAR(cancel.xMax(), 600 - 8 - 4, 1e-3f);
  // Each keeps its text's width and gets half of what is left.
  EXPECT_NEAR(cancel.width - send.width, (6 - 4) * 14 * 0.5f, 1e-3f);
  EXPECT_NEAR(cancel.x - send.xMax(), 4 + 10 + 4, 1e-3f);
  EXPECT_NEAR(send.height, 40, 1e-3f);
  // Only a lower bound: the space of 20 alone already exceeds it, before margins.
  EXPECT_GT(send.y, Control(GuiControlKind::Label, "Write to us").rect.yMax() + 19);
  // A button drawn inside the window's callback is found by its label like any other, and its
  // press is delivered when the callback runs again.
  ASSERT_TRUE(gui.PressButton("Cancel"));
  Frame();
  EXPECT_TRUE(canceled);
}

TEST_F(GuiTest, TextFieldsTakeNamedTextTypingAndTheirLengthLimit) {
  std::string nickname = "Rex";
  std::string password;
  panel->draw = [&] {
    Gui::SetNextControlName("nickname");
    nickname = Gui::TextField({10, 10, 200, 25}, nickname, 8);
    Gui::SetNextControlName("password");
    password = Gui::PasswordField({10, 40, 200, 25}, password);
  };
  Frame();
  // The call succeeds although the text is too long. The limit of 8 passed to TextField cuts it to
  // "Tyrannos" when the field is next drawn.
  ASSERT_TRUE(gui.SetFieldText("nickname", "Tyrannosaurus"));
  EXPECT_FALSE(gui.SetFieldText("email", "x"));
  Frame();
  EXPECT_EQ(nickname, "Tyrannos");
  // Click into the password field and type.
  Click(50, 50);
  Frame();
  Frame();
  EXPECT_EQ(Gui::GetNameOfFocusedControl(), "");  // outside a pass
  input.queue().QueueText("s3cr");
  Frame();
  // Sent in a second frame to show that typing is appended. The é takes two bytes in UTF-8, so the
  // mask of six stars below counts characters and not the seven bytes.
  input.queue().QueueText("ét");
  Frame();
  EXPECT_EQ(password, "s3crét");
  // A password field is recorded under its masked text, so it has to be looked up by the stars.
  EXPECT_EQ(Control(GuiControlKind::PasswordField, "******").name, "password");
  EXPECT_TRUE(Control(GuiControlKind::PasswordField, "******").focused);
  input.queue().QueueKey(KeyCode::Backspace, true);
  Frame();
  EXPECT_EQ(password, "s3cré");
  // The nickname field did not get the typing.
  EXPECT_EQ(nickname, "Tyrannos");
  // A press elsewhere takes the keyboard away.
  Click(500, 500);
  Frame();
  Frame();
  input.queue().QueueText("zz");
  Frame();
  EXPECT_EQ(password, "s3cré");
}

// PressButton also works on toggles and on single toolbar segments, by their full label, including
// the leading space of " Fullscreen". Two presses queued before one frame both arrive in it.
TEST_F(GuiTest, TogglesSlidersAndToolbarsReact) {
  bool fullscreen = false;
  float sensitivity = 1;
  int tab = 0;
  panel->draw = [&] {
    fullscreen = Gui::Toggle({10, 10, 140, 20}, fullscreen, " Fullscreen");
    sensitivity = Gui::HorizontalSlider({10, 40, 200, 20}, sensitivity, 0.1f, 10);
    tab = Gui::Toolbar({0, 80, 400, 20}, tab, {"File", "Creatures", "Options", "Help"});
  };
  Frame();
  ASSERT_TRUE(gui.PressButton(" Fullscreen"));
  ASSERT_TRUE(gui.PressButton("Options"));
  Frame();
  EXPECT_TRUE(fullscreen);
  // Toolbar results are zero-based, so "Options" is 2.
  EXPECT_EQ(tab, 2);
  EXPECT_FLOAT_EQ(Control(GuiControlKind::ToolbarButton, "File").value, 0);
  // Dragging the slider: press at a quarter, move to the end.
  MouseAt(60, 50);
  input.queue().QueueMouseButton(0, true);
  Frame();
  // The track starts at x 10 and is 200 wide, so x 60 is (60 - 10) / 200 = 0.25 of the range of
  // 9.9, which gives 2.575.
  EXPECT_NEAR(sensitivity, 0.1f + 0.25f * 9.9f, 1e-4f);
  // Lies beyond the track's right end at 210: the drag goes on outside the slider and the value
  // stops at its maximum.
  MouseAt(400, 50);
  Frame();
  EXPECT_FLOAT_EQ(sensitivity, 10);
  input.queue().QueueMouseButton(0, false);
  Frame();
  // The far left of the track, which would give 0.1 if the drag were still held.
  MouseAt(10, 50);
  Frame();
  EXPECT_FLOAT_EQ(sensitivity, 10);  // released: moving no longer drags
}

// The view shows y 100 to 200 of the screen and its content is 400 high. Row 2 ends at content y
// 100 and fits, while Row 5 starts at 200 and is hidden, so PressButton refuses it.
TEST_F(GuiTest, ScrollViewsHideWhatIsOutsideAndScrollWithTheWheel) {
  Vector2 scroll;
  panel->draw = [&] {
    scroll = Gui::BeginScrollView({0, 100, 200, 100}, scroll, {0, 0, 185, 400});
    for (int i = 0; i < 10; ++i) Gui::Button({0, 40.0f * i, 140, 20}, "Row " + std::to_string(i));
    Gui::EndScrollView();
  };
  Frame();
  EXPECT_TRUE(Control(GuiControlKind::Button, "Row 2").visible);
  EXPECT_FALSE(Control(GuiControlKind::Button, "Row 5").visible);
  EXPECT_FALSE(gui.PressButton("Row 5"));
  // Puts the pointer over the view before the wheel turns.
  MouseAt(50, 150);
  input.queue().QueueScroll({0, -5});  // down: 100 px
  Frame();
  EXPECT_FLOAT_EQ(scroll.y, 100);
  Frame();
  // Recorded rectangles are in screen coordinates: the view's top 100, plus the row's 200 in the
  // content, minus the scroll of 100.
  ExpectRect(Control(GuiControlKind::Button, "Row 5").rect, {0, 100 + 200 - 100, 140, 20});
  EXPECT_TRUE(Control(GuiControlKind::Button, "Row 5").visible);
  input.queue().QueueScroll({0, -50});  // clamped at the end: 400 - 100
  Frame();
  EXPECT_FLOAT_EQ(scroll.y, 300);
}

TEST_F(GuiTest, LayoutScrollViewHasTheHeightAskedForAndItsRowsScroll) {
  Vector2 scroll;
  panel->draw = [&] {
    GuiLayout::BeginArea({0, 0, 300, 400});
    GuiLayout::Label("JUGADORES:");
    // Eight rows of 25 need at least 200, more than the 160 asked for, so the last row is out of
    // sight and the vertical bar takes its share of the width.
    scroll = GuiLayout::BeginScrollView(scroll, {GuiLayout::Height(160)});
    for (int i = 0; i < 8; ++i) GuiLayout::Button("Player " + std::to_string(i), {GuiLayout::Height(25)});
    GuiLayout::EndScrollView();
    GuiLayout::Button("Close");
    GuiLayout::EndArea();
  };
  Frame();
  const GuiControl* view = nullptr;
  // The view has no label to look up, so it is found by its kind.
  for (const GuiControl& c : gui.controls())
    if (c.kind == GuiControlKind::ScrollView) view = &c;
  ASSERT_NE(view, nullptr);
  EXPECT_FLOAT_EQ(view->rect.height, 160);
  const Rect first = Control(GuiControlKind::Button, "Player 0").rect;
  EXPECT_NEAR(first.y, view->rect.y + 4, 1e-3f);
  EXPECT_NEAR(first.width, 300 - 15 - 8, 1e-3f);  // the vertical bar takes 15
  EXPECT_FALSE(Control(GuiControlKind::Button, "Player 7").visible);
  EXPECT_GT(Control(GuiControlKind::Button, "Close").rect.y, view->rect.yMax());
}

// Outside a pass a button reports no click, and fields and toggles hand back the value they were
// given, so a caller that assigns the result loses nothing.
TEST_F(GuiTest, GuiCallsOutsideAPassDoNothing) {
  EXPECT_EQ(Gui::current(), nullptr);
  EXPECT_FALSE(Gui::Button({0, 0, 10, 10}, "x"));
  EXPECT_EQ(Gui::TextField({0, 0, 10, 10}, "kept"), "kept");
  EXPECT_TRUE(Gui::Toggle({0, 0, 10, 10}, true, "t"));
  EXPECT_EQ(Gui::skin().label.name, "label");
  GuiModule* during = nullptr;
  panel->draw = [&] { during = Gui::current(); };
  Frame();
  EXPECT_EQ(during, &gui);
  EXPECT_EQ(Gui::current(), nullptr);
  // The draw function only notes the current module, so an empty list also shows that the earlier
  // calls left no control behind.
  EXPECT_TRUE(gui.controls().empty());
}

// Two steps share the time 0.02, and two frames are enough for both to take effect. The step at
// 0.04 names a button that is not drawn and ends in a warning, while the earlier steps are not
// played again.
TEST_F(GuiTest, TimelineStepsPressButtonsAndFillFields) {
  int resets = 0;
  std::string name;
  panel->draw = [&] {
    if (Gui::Button({10, 570, 100, 20}, "Reset Tutorial")) ++resets;
    Gui::SetNextControlName("name");
    name = Gui::TextField({10, 10, 100, 20}, name);
  };
  auto t = InputTimeline::Parse(R"([{"t": 0.02, "guiButton": "Reset Tutorial"},
                                    {"t": 0.02, "guiField": "name", "text": "Rex"},
                                    {"t": 0.04, "guiButton": "Nope"}])");
  // Stops here if the text did not parse, because the result is dereferenced next.
  ASSERT_TRUE(t);
  input.PlayTimeline(*t);
  LogCapture log(false);
  Frame();
  Frame();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(name, "Rex");
  Frame();
  EXPECT_TRUE(log.Contains("Input timeline: could not press GUI button 'Nope'"));
  EXPECT_EQ(resets, 1);
}

TEST_F(GuiTest, ColourAndEnabledStateAreRecordedAndLabelsUseTheirStyle) {
  GuiStyle big = Gui::skin().label;
  big.fontSize = 12;
  big.normal.textColor = Color::white;
  panel->draw = [&] {
    Gui::Label({10, 480, 300, 20}, "Tutorial Completed: False", big);
    Gui::SetColor(Color::yellow);
    Gui::Box({0, 0, 800, 50}, "");
    Gui::SetColor(Color::white);
    Gui::SetEnabled(false);
    Gui::Button({0, 60, 60, 25}, "KICK");
    Gui::SetEnabled(true);
  };
  Frame();
  const GuiControl& label = Control(GuiControlKind::Label, "Tutorial Completed: False");
  EXPECT_EQ(label.fontSize, 12);
  EXPECT_EQ(label.color, Color::white);
  // The recorded colour is the style's text colour multiplied by the colour set at the time of
  // drawing. White leaves it unchanged, which is why setting white again ends the tint.
  EXPECT_EQ(Control(GuiControlKind::Box, "").color, gui.skin().box.normal.textColor * Color::yellow);
  EXPECT_FALSE(Control(GuiControlKind::Button, "KICK").enabled);
}

// A group begun and never ended would swallow the next component's layout: a debug build stops at
// it, a release build says which object did it.
TEST_F(GuiTest, AGroupBegunAndNotEndedIsCaught) {
  // The vertical group is closed properly, so the area is the only group left open.
  panel->draw = [] {
    GuiLayout::BeginArea({0, 0, 200, 100});
    GuiLayout::BeginVertical();
    GuiLayout::Label("open");
    GuiLayout::EndVertical();
  };
#ifdef NDEBUG
  LogCapture log(false);
  Frame();
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "OnGUI on 'Panel' began a layout group"));
#else
  // The statement runs in a child process, so the abort does not end the test program. The text is
  // matched against what that child writes to stderr.
  EXPECT_DEATH(Frame(), "did not end it");
#endif
}

}  // namespace
}  // namespace vel
