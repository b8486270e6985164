/*
 * Sends touches and mouse events through the UI and checks which object receives them. A press
 * hits the topmost raycast target, then climbs its parents to an object with a suitable handler;
 * that object keeps the pointer until the release, unless a drag handler above takes it over.
 * Tests build overlapping elements, run a frame, send gestures, and compare click counters, logged
 * hook names, raycast results or the selection. Counters run on through a test, so later
 * expectations include earlier taps.
 */
#include "ui_fixture.h"

#include "platform/gui/gui.h"
#include "platform/gui/gui_module.h"
#include "platform/ui/scroll_rect.h"

namespace vel::test {
namespace {

class PointerRoutingTest : public UITest {};

TEST_F(PointerRoutingTest, TheLaterSiblingIsOnTopWhereTwoOverlap) {
  Button& under = MakeButton("Under", {400, 300}, {200, 100});
  Button& over = MakeButton("Over", {450, 300}, {200, 100});
  int underClicks = 0, overClicks = 0;
  under.onClick.AddListener([&] { ++underClicks; });
  over.onClick.AddListener([&] { ++overClicks; });
  Frame();
  struct Case {
    Vector2 at;
    int under, over;
  };
  // Under covers x 300..500 and Over 350..550. The points hit the overlap, Under alone, Over alone
  // and neither; the last row repeats the totals of the one before it because nothing is hit.
  const Case cases[] = {{{450, 300}, 0, 1}, {{320, 300}, 1, 1}, {{540, 300}, 1, 2}, {{700, 300}, 1, 2}};
  for (const Case& c : cases) {
    TapAt(c.at);
    EXPECT_EQ(underClicks, c.under) << c.at;
    EXPECT_EQ(overClicks, c.over) << c.at;
  }
  // Moving the lower one last puts it on top.
  under.transform().SetAsLastSibling();
  // Sibling order is the one thing that changed: the overlap point that went to Over now takes
  // Under from 1 to 2.
  TapAt({450, 300});
  EXPECT_EQ(underClicks, 2);
  EXPECT_EQ(overClicks, 2);
}

TEST_F(PointerRoutingTest, AHigherSortingOrderCanvasIsOnTopWhateverTheCreationOrder) {
  Button& low = MakeButton("Low", {400, 300}, {200, 100});
  GameObject& topObject = engine.CreateGameObject("Top");
  Canvas& top = topObject.AddComponent<Canvas>();
  Button& high = MakeButton("High", {400, 300}, {200, 100}, &topObject);
  int lowClicks = 0, highClicks = 0;
  low.onClick.AddListener([&] { ++lowClicks; });
  high.onClick.AddListener([&] { ++highClicks; });
  // The canvas created last starts below the fixture's, so creation order alone would pick the
  // wrong winner. Raising it to 5 after a tap shows that the order is not fixed when the canvas is
  // added.
  top.sortingOrder = -1;
  Frame();
  TapAt({400, 300});
  EXPECT_EQ(lowClicks, 1);
  EXPECT_EQ(highClicks, 0);
  top.sortingOrder = 5;
  TapAt({400, 300});
  EXPECT_EQ(lowClicks, 1);
  EXPECT_EQ(highClicks, 1);
}

TEST_F(PointerRoutingTest, DragAndUpGoToThePressedObjectAfterThePointerLeavesIt) {
  GameObject& stick = Element("Stick", {200, 200}, {100, 100});
  stick.AddComponent<Image>();
  PointerProbe& probe = stick.AddComponent<PointerProbe>();
  GameObject& other = Element("Other", {600, 400}, {100, 100});
  other.AddComponent<Image>();
  PointerProbe& otherProbe = other.AddComponent<PointerProbe>();
  Frame();

  Touch(0, TouchPhase::Began, {200, 200});
  Touch(0, TouchPhase::Moved, {205, 203});  // below the drag threshold
  Touch(0, TouchPhase::Moved, {400, 300});  // off the stick
  Touch(0, TouchPhase::Moved, {600, 400});  // over the other object
  Touch(0, TouchPhase::Ended, {600, 400});
  // The first move covers about 5.8 px and sends nothing, so three moves give two drags. No click
  // follows the up because the release is not over the stick.
  EXPECT_EQ(probe.hooks(), (std::vector<std::string>{"down", "drag", "drag", "up"}));
  ASSERT_EQ(probe.log.size(), 4u);
  // Entry 1 is the first drag that was sent, so it carries the position of the second move,
  // outside the stick's 150..250 square.
  EXPECT_EQ(probe.log[1].position, Vector2(400, 300));
  EXPECT_EQ(probe.log[3].position, Vector2(600, 400));
  EXPECT_EQ(probe.log[0].pointerId, 0);
  // Passing over another object or releasing on it does not make it a target while the stick holds
  // the press.
  EXPECT_TRUE(otherProbe.log.empty());
}

TEST_F(PointerRoutingTest, ReleasingOverThePressedObjectClicksIt) {
  GameObject& g = Element("Pad", {200, 200}, {100, 100});
  g.AddComponent<Image>();
  PointerProbe& probe = g.AddComponent<PointerProbe>();
  Frame();
  // The mouse, this time.
  input.queue().QueueMouseMove({210, 190});
  // Press and release go into separate frames, so the press has been handled before its release
  // arrives. The move ahead of it adds no entry to the log.
  input.queue().QueueMouseButton(0, true);
  Frame();
  input.queue().QueueMouseButton(0, false);
  Frame();
  EXPECT_EQ(probe.hooks(), (std::vector<std::string>{"down", "up", "click"}));
  // The mouse has a pointer id of its own, where a touch reports the id it was queued with.
  EXPECT_EQ(probe.log[0].pointerId, kMouseLeftPointerId);
}

TEST_F(PointerRoutingTest, AGroupThatDoesNotBlockRaycastsLetsThePointerThrough) {
  Button& button = MakeButton("Button", {400, 300}, {100, 100});
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  GameObject& overlay = Element("Overlay", {400, 300}, {800, 600});
  overlay.AddComponent<Image>();
  GameObject& overlayChild = Element("Label", {400, 300}, {100, 100}, &overlay);
  overlayChild.AddComponent<Image>();
  // The overlay is a later sibling that covers the whole screen. It has no pointer handlers; its
  // image alone is enough to stop a press.
  CanvasGroup& group = overlay.AddComponent<CanvasGroup>();
  Frame();
  TapAt({400, 300});
  EXPECT_EQ(clicks, 0) << "the overlay catches the press";
  EXPECT_TRUE(ui.IsPointerOverGameObject(kMouseLeftPointerId));
  // The flag has to reach the child's image too, or the label would still cover the button.
  group.blocksRaycasts = false;
  TapAt({400, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ui.Raycast({400, 300}), &button.gameObject());
  // A disabled group does not count.
  group.SetEnabled(false);
  TapAt({400, 300});
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRoutingTest, ANonInteractableButtonGetsNoClickButStillCoversWhatIsBelow) {
  Button& below = MakeButton("Below", {400, 300}, {100, 100});
  Button& button = MakeButton("Button", {400, 300}, {100, 100});
  int clicks = 0, belowClicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  below.onClick.AddListener([&] { ++belowClicks; });
  Frame();
  // A button can be switched off by its own flag or, further down, by a group on the canvas above
  // it. In both cases it stays the object that is hit and swallows the press, so belowClicks is 0
  // to the end.
  button.SetInteractable(false);
  TapAt({400, 300});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(belowClicks, 0);
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Disabled);
  button.SetInteractable(true);
  CanvasGroup& group = canvasObject->AddComponent<CanvasGroup>();
  group.interactable = false;
  TapAt({400, 300});
  EXPECT_EQ(clicks, 0);
  // The tint follows the group as well, although the button's own flag is true again.
  EXPECT_EQ(button.tintColor(), button.colors.disabledColor);
  group.interactable = true;
  TapAt({400, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(belowClicks, 0);
}

// The immediate-mode GUI draws over every canvas. Where it drew a box, an area (with or without
// a background) or a control, a press is the GUI's alone; its plain labels and pictures let the
// pointer through to the canvas beneath.
TEST_F(PointerRoutingTest, WhereTheGuiDrewAPanelOrControlThePressIsTheGuisAlone) {
  GuiModule& gui = RegisterGui(engine);
  gui.SetScreenSize(800, 600);
  struct Overlay : Component {
    int presses = 0;
    void OnGUI() override {  // GUI pixels from the top left
      Gui::Box({0, 0, 200, 200}, "Panel");
      GuiLayout::BeginArea({10, 10, 180, 180});
      // True comes back once for a completed click, so presses counts clicks and not the passes in
      // which the button is drawn.
      if (GuiLayout::Button("Go", {GuiLayout::Height(30)})) ++presses;
      GuiLayout::EndArea();
      GuiLayout::BeginArea({300, 0, 100, 100});
      GuiLayout::Label("In a bare area");
      GuiLayout::EndArea();
      Gui::Label({600, 0, 200, 40}, "Status");
      Gui::DrawTexture({600, 100, 50, 50}, "Icon");
    }
  };
  Overlay& overlay = engine.CreateGameObject("Overlay").AddComponent<Overlay>();
  struct Case {
    const char* under;
    Vector2 at;  // screen pixels from the bottom left
    bool reached;
    int guiPresses;
  };
  // Subtract y from 600 to get GUI pixels. (100, 575) becomes (100, 25), inside the GUI button
  // that fills the top 30 px of its area. (100, 450) becomes (100, 150), still in the panel but
  // below that button. (350, 550) becomes (350, 50), in the area that holds just a label.
  // guiPresses is a running total, so it stays 1 after the first row.
  const Case cases[] = {
      {"UnderGo", {100, 575}, false, 1},   {"UnderBox", {100, 450}, false, 1},    {"UnderArea", {350, 550}, false, 1},
      {"UnderLabel", {700, 580}, true, 1}, {"UnderPicture", {625, 475}, true, 1}, {"Clear", {400, 300}, true, 1},
  };
  std::vector<int> clicks(std::size(cases), 0);
  // The buttons are small and lie apart, so a tap can reach just its own. The listener copies i,
  // because the loop variable is gone when a click arrives, and refers to clicks, whose size is
  // set before the loop.
  for (size_t i = 0; i < std::size(cases); ++i)
    MakeButton(cases[i].under, cases[i].at, {20, 10}).onClick.AddListener([&clicks, i] { ++clicks[i]; });
  Frame();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].under);
    TapAt(cases[i].at);
    EXPECT_EQ(clicks[i], cases[i].reached ? 1 : 0);
    EXPECT_EQ(overlay.presses, cases[i].guiPresses);
    if (!cases[i].reached) {
      EXPECT_EQ(ui.currentSelectedGameObject(), nullptr) << "a press on the GUI is a press on nothing here";
    }
  }
  // The mouse likewise.
  input.queue().QueueMouseMove({100, 450});
  input.queue().QueueMouseButton(0, true);
  Frame();
  input.queue().QueueMouseButton(0, false);
  Frame();
  EXPECT_EQ(clicks[1], 0);
  // Once the GUI no longer draws the panel, the button beneath it is reached.
  overlay.SetEnabled(false);
  // The GUI gets a frame without the panel before the tap, so that the area it drew earlier no
  // longer counts.
  Frame();
  TapAt({100, 450});
  EXPECT_EQ(clicks[1], 1);
}

TEST_F(PointerRoutingTest, PressesBubbleFromALabelToItsButton) {
  Button& button = MakeButton("Button", {400, 300}, {200, 60});
  GameObject& label = Element("Label", {400, 300}, {180, 40}, &button.gameObject());
  label.AddComponent<Text>().text = "PLAY";
  // A component that implements no pointer hook does not stop the bubbling.
  struct Decoration : Component {};
  label.AddComponent<Decoration>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  Frame();
  // The raycast reports the label, the topmost graphic, while the press climbs from it to the
  // button. Click and selection therefore belong to the button and not to the object that was hit.
  EXPECT_EQ(ui.Raycast({400, 300}), &label);
  TapAt({400, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ui.currentSelectedGameObject(), &button.gameObject());
  // A press on nothing drops the selection.
  TapAt({50, 50});
  EXPECT_EQ(ui.currentSelectedGameObject(), nullptr);
}

TEST_F(PointerRoutingTest, HiddenDisabledAndNonTargetGraphicsAreNotHit) {
  GameObject& g = Element("Target", {400, 300}, {100, 100});
  Image& image = g.AddComponent<Image>();
  Frame();
  EXPECT_EQ(ui.Raycast({400, 300}), &g);
  // The target's right edge is at x = 450, so this point is 10 px past it.
  EXPECT_EQ(ui.Raycast({460, 300}), nullptr);
  // The switches on the object are put back before the next one is tried, so a null result has a
  // single cause. No frame runs in between: the raycast has to read the current state when it is
  // called.
  image.raycastTarget = false;
  EXPECT_EQ(ui.Raycast({400, 300}), nullptr);
  image.raycastTarget = true;
  image.SetEnabled(false);
  EXPECT_EQ(ui.Raycast({400, 300}), nullptr);
  image.SetEnabled(true);
  g.SetActive(false);
  EXPECT_EQ(ui.Raycast({400, 300}), nullptr);
  g.SetActive(true);
  canvas->SetEnabled(false);
  EXPECT_EQ(ui.Raycast({400, 300}), nullptr);
}

TEST_F(PointerRoutingTest, ADragThatATouchScrollTakesOverCancelsTheButtonPress) {
  GameObject& view = Element("View", {400, 300}, {200, 200});
  view.AddComponent<Image>();
  ScrollRect& scroll = view.AddComponent<ScrollRect>();
  scroll.horizontal = false;
  // Without inertia or limits the content stays exactly where the finger leaves it, which the 40
  // px check below relies on.
  scroll.inertia = false;
  scroll.movementType = ScrollRect::MovementType::Unrestricted;
  GameObject& content = Element("Content", {400, 300}, {200, 600}, &view);
  scroll.content = content.GetComponent<RectTransform>();
  Button& row = MakeButton("Row", {400, 300}, {200, 50}, &content);
  int clicks = 0;
  row.onClick.AddListener([&] { ++clicks; });
  Frame();
  const Vector2 before = scroll.content->anchoredPosition();
  Touch(0, TouchPhase::Began, {400, 300});
  EXPECT_TRUE(row.IsPressed());
  Touch(0, TouchPhase::Moved, {400, 340});
  // The move of 40 px is long enough to count as a drag, so the scroll view takes the pointer and
  // the row loses its press at once. The release is still over the row, which moved along, yet it
  // no longer clicks.
  EXPECT_FALSE(row.IsPressed());
  Touch(0, TouchPhase::Ended, {400, 340});
  EXPECT_EQ(clicks, 0);
  // The full 40 px is applied; the distance needed to start the drag is not lost.
  EXPECT_EQ(scroll.content->anchoredPosition() - before, Vector2(0, 40));
  // A still tap on the row clicks it.
  TapAt({400, 340});
  EXPECT_EQ(clicks, 1);
}

// Components with only some of the handler interfaces; each logs "Object:event".
struct Recorder : Component {
  // Not owned. Add sets it as soon as the component exists and Record uses it unchecked, so the
  // log must outlive the events sent to the component.
  std::vector<std::string>* sink = nullptr;
  void Record(const char* event) { sink->push_back(gameObject().name() + ":" + event); }
};
struct DownOnly : Recorder, PointerDownHandler {
  void OnPointerDown(const PointerEventData&) override { Record("down"); }
};
struct ClickOnly : Recorder, PointerClickHandler {
  void OnPointerClick(const PointerEventData&) override { Record("click"); }
};
struct DragOnly : Recorder, DragHandler {
  void OnDrag(const PointerEventData&) override { Record("drag"); }
};
// It has no down handler, so a press is taken through its click handler. With up as well, it can
// show a release that does not click.
struct UpClick : Recorder, PointerUpHandler, PointerClickHandler {
  void OnPointerUp(const PointerEventData&) override { Record("up"); }
  void OnPointerClick(const PointerEventData&) override { Record("click"); }
};
// Without a down handler this does not take a press at the start, but it can take one over from a
// child when a drag begins.
struct DragUp : Recorder, DragHandler, PointerUpHandler {
  void OnDrag(const PointerEventData&) override { Record("drag"); }
  void OnPointerUp(const PointerEventData&) override { Record("up"); }
};
struct DownUpClick : Recorder, PointerDownHandler, PointerUpHandler, PointerClickHandler {
  void OnPointerDown(const PointerEventData&) override { Record("down"); }
  void OnPointerUp(const PointerEventData&) override { Record("up"); }
  void OnPointerClick(const PointerEventData&) override { Record("click"); }
};

using AddRecorder = void (*)(GameObject&, std::vector<std::string>&);
// Its instances match AddRecorder, so a case table can name a component type as a plain function
// pointer.
template <class T>
void Add(GameObject& g, std::vector<std::string>& log) {
  g.AddComponent<T>().sink = &log;
}

// A press goes to the nearest object, from the hit upward, with a down handler, or failing that to
// the nearest with a click handler. Up and click are then meant for that object and are dropped if
// it lacks the handler; they do not climb further.
TEST_F(PointerRoutingTest, EachEventGoesOnlyToTheFirstObjectWithItsHandler) {
  enum class Gesture { Tap, Drag, ReleaseElsewhere };
  struct Case {
    const char* what;
    AddRecorder child;   // on the hit object
    AddRecorder parent;  // on its parent (null: none)
    Gesture gesture;
    std::vector<std::string> expected;
  };
  // In the second row the parent's down handler wins the press, so the child gets no click
  // although it could handle one. In the fifth the child handles no drag, so the move hands the
  // pointer to the parent: the child gets its up early and no click, the parent the drag and the
  // final up. The sixth goes the same way, but neither object handles up, so none is logged.
  const Case cases[] = {
      {"a click handler takes the press when nothing handles down",
       Add<ClickOnly>,
       nullptr,
       Gesture::Tap,
       {"Child:click"}},
      {"a down handler above takes the press from a click-only object",
       Add<ClickOnly>,
       Add<DownOnly>,
       Gesture::Tap,
       {"Parent:down"}},
      {"a click goes only to the pressed object", Add<DownOnly>, Add<ClickOnly>, Gesture::Tap, {"Child:down"}},
      {"a drag handler above does not take a still tap",
       Add<DownUpClick>,
       Add<DragUp>,
       Gesture::Tap,
       {"Child:down", "Child:up", "Child:click"}},
      {"a drag above takes the press over: up without click, then its own drag and up",
       Add<DownUpClick>,
       Add<DragUp>,
       Gesture::Drag,
       {"Child:down", "Child:up", "Parent:drag", "Parent:up"}},
      {"events without a handler are not sent",
       Add<DownOnly>,
       Add<DragOnly>,
       Gesture::Drag,
       {"Child:down", "Parent:drag"}},
      {"released elsewhere: up for the pressed object, no click",
       Add<UpClick>,
       nullptr,
       Gesture::ReleaseElsewhere,
       {"Child:up"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    GameObject& parent = Element("Parent", {400, 300}, {400, 400});
    GameObject& child = Element("Child", {400, 300}, {200, 200}, &parent);
    // The parent has no graphic, so presses hit the child and reach the parent by climbing.
    child.AddComponent<Image>();
    c.child(child, log);
    if (c.parent) c.parent(parent, log);
    Frame();
    Touch(0, TouchPhase::Began, {400, 300});
    switch (c.gesture) {
      case Gesture::Tap: Touch(0, TouchPhase::Ended, {400, 300}); break;
      case Gesture::Drag:
        // 40 px is enough to start a drag and still inside the child, so a missing click is not
        // due to leaving it.
        Touch(0, TouchPhase::Moved, {400, 340});
        Touch(0, TouchPhase::Ended, {400, 340});
        break;
      case Gesture::ReleaseElsewhere:
        // Outside both the child (300..500 by 200..400) and the parent (200..600 by 100..500).
        Touch(0, TouchPhase::Moved, {750, 550});
        Touch(0, TouchPhase::Ended, {750, 550});
        break;
    }
    EXPECT_EQ(log, c.expected) << c.what;
    // The next case builds its objects in the same place. Turning these off keeps events from
    // handlers whose log ends with this pass of the loop.
    parent.SetActive(false);
  }
}

TEST_F(PointerRoutingTest, NormalizedScrollPositionsPlaceTheContent) {
  GameObject& view = Element("View", {400, 300}, {200, 200});
  view.AddComponent<Image>();
  ScrollRect& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = Element("Content", {400, 300}, {200, 600}, &view);
  scroll.content = content.GetComponent<RectTransform>();
  std::vector<Vector2> changes;
  scroll.onValueChanged.AddListener([&](Vector2 p) { changes.push_back(p); });
  Frame();
  auto contentEdges = [&] {
    const auto c = scroll.content->GetWorldCorners();
    return Vector2(c[0].y, c[1].y);  // bottom, top in screen pixels
  };
  // The view spans y 200..400 and the content is 600 tall, which leaves 400 px to scroll. Position
  // p puts the content's bottom at 200 - 400 * p: 200 for 0, -200 for 1 and 100 for 0.25.
  scroll.SetVerticalNormalizedPosition(0);  // the bottom of the content in view
  EXPECT_EQ(contentEdges(), Vector2(200, 800));
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);
  scroll.SetVerticalNormalizedPosition(1);  // the top
  EXPECT_EQ(contentEdges(), Vector2(-200, 400));
  scroll.SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.25f, 1e-5f);
  EXPECT_EQ(contentEdges(), Vector2(100, 700));
  // The three calls so far gave one notification apiece, with the vertical position in y.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_NEAR(changes.back().y, 0.25f, 1e-5f);
  // Content smaller than the view reads as 0 or 1 by which way it sticks out.
  scroll.content->SetSizeDelta({200, 100});
  scroll.SetVerticalNormalizedPosition(1);
  // With 100 px of content in a 200 px view there is nothing to scroll, and the getter does not
  // return what was set: 1 goes in and 0 comes out.
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);
}

}  // namespace
}  // namespace vel::test
