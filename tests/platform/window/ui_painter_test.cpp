/*
 * Checks the draw commands UiPainter produces for canvases and for the immediate-mode GUI, without
 * opening a window. A test builds objects in the fixture's engine, steps it so that layout and
 * OnGUI run, paints into a DrawList2D and looks commands up by their source: a path such as
 * "Canvas/View/Item" for canvas elements, the control's text or a name like "slider#thumb" for the
 * GUI. Canvas rectangles count y up from the bottom of the 600 px screen while commands count it
 * down from the top, hence the many "600 -" expectations. The painter keeps tint fades between
 * paints, so the number of paints and their time steps matter.
 */
#include "platform/window/ui_painter.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "fake_font.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_module.h"
#include "platform/input/input_module.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

// Sums the triangles that share the first point, taking each as positive so that the winding does
// not matter. A fan that folded over itself would count the overlap twice. Fewer than three points
// give 0; writing the bound as i + 1 avoids an unsigned wrap on an empty list.
float Area(const std::vector<Vector2>& fan) {
  float a = 0;
  for (size_t i = 1; i + 1 < fan.size(); ++i) {
    const Vector2 u = fan[i] - fan[0], v = fan[i + 1] - fan[0];
    a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
  }
  return a;
}

// Averages the triangles' centres weighted by their area: the three corners are summed, and a / 3
// applies the mean and the weight in one step. A fan without area returns the zero vector instead
// of dividing by zero.
Vector2 Centroid(const std::vector<Vector2>& fan) {
  Vector2 sum;
  float total = 0;
  for (size_t i = 1; i + 1 < fan.size(); ++i) {
    const Vector2 u = fan[i] - fan[0], v = fan[i + 1] - fan[0];
    const float a = std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    sum += (fan[0] + fan[i] + fan[i + 1]) * (a / 3);
    total += a;
  }
  return total > 0 ? sum / total : Vector2{};
}

// The limits start inverted so that the first vertex replaces them all; a command without vertices
// would return that inverted rectangle.
Rect VertexBounds(const DrawCommand2D& c) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vertex2D& v : c.vertices) {
    x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

// An 800 x 600 screen with one overlay canvas; elements are placed by their rectangle in
// screen pixels from the bottom-left.
class UiPainterTest : public testing::Test {
protected:
  UiPainterTest() : ui(RegisterUI(engine)) {
    RegisterRender(engine);
    ui.SetScreenSize(800, 600);
    canvasObject = &NewCanvas("Canvas");
  }

  // The name becomes the first part of the source path of what is drawn on this canvas.
  GameObject& NewCanvas(const std::string& name, int sortingOrder = 0,
                        RenderMode mode = RenderMode::ScreenSpaceOverlay) {
    GameObject& g = engine.CreateGameObject(name);
    Canvas& c = g.AddComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    c.renderMode = mode;
    return g;
  }
  // Takes the rectangle in screen pixels even for a nested element, and converts it to an offset
  // from the parent. A child at {150, 50} in a parent at {100, 100} gets the anchored position
  // (50, -50). This holds while the canvas scale is 1. A parent passed in must already have a
  // RectTransform, as those made by this method do.
  GameObject& Element(const std::string& name, Rect r, GameObject* parent = nullptr) {
    GameObject& p = parent ? *parent : *canvasObject;
    GameObject& g = engine.CreateGameObject(name, &p.transform());
    RectTransform& rt = EnsureRectTransform(g);
    // Anchored at the parent's bottom-left corner.
    rt.SetAnchors({0, 0}, {0, 0});
    // With both anchors on one point the size delta is the whole size, and a pivot at the
    // bottom-left makes the anchored position that same corner.
    rt.SetPivot({0, 0});
    rt.SetSizeDelta(r.size());
    Vector2 origin;
    if (parent) {
      // The parent may have been placed just now, so the layout is brought up to date before its
      // corners are read; corner 0 is the bottom-left.
      ui.UpdateCanvases();
      const auto c = parent->GetComponent<RectTransform>()->GetWorldCorners();
      origin = {c[0].x, c[0].y};
    }
    rt.SetAnchoredPosition(r.position() - origin);
    return g;
  }
  Image& AddImage(const std::string& name, Rect r, Color color = Color::white, GameObject* parent = nullptr) {
    Image& i = Element(name, r, parent).AddComponent<Image>();
    i.color = color;
    return i;
  }
  // The engine always steps by 0.02 s, whatever dt is; dt only drives the painter's fades and time
  // the caret's blinking. The list is returned by value, so a test that reads a found command must
  // first keep the list in a variable.
  DrawList2D Paint(float dt = 0.02f, double time = 0) {
    engine.Step(0.02f);
    DrawList2D list;
    painter.PaintCanvases(engine, font, dt, time, list);
    return list;
  }
  // Registers the immediate-mode GUI on the same screen, adds a `P` panel, steps once and paints
  // the GUI with the pointer off the screen.
  template <class P>
  DrawList2D PaintedGui() {
    GuiModule& gui = RegisterGui(engine);
    gui.SetScreenSize(800, 600);
    engine.CreateGameObject("Panel").AddComponent<P>();
    // OnGUI runs during this step, so it has to come before PaintGui, which draws the controls the
    // module then holds.
    engine.Step(0.02f);
    DrawList2D list;
    painter.PaintGui(gui, font, {-1, -1}, false, 0, list);
    return list;
  }
  // Returns the first match, or null if nothing was drawn under that name. A text can produce
  // several commands with one source. The pointer goes into the list and is good only while the
  // list lives unchanged.
  static const DrawCommand2D* Find(const DrawList2D& l, const std::string& source) {
    for (const DrawCommand2D& c : l.commands)
      if (c.source == source) return &c;
    return nullptr;
  }
  // A higher index means drawn later and therefore on top; -1 means not drawn.
  static int IndexOf(const DrawList2D& l, const std::string& source) {
    for (size_t i = 0; i < l.commands.size(); ++i)
      if (l.commands[i].source == source) return static_cast<int>(i);
    return -1;
  }

  // Must stay above ui: members are initialised in the order of declaration, and ui is bound by
  // registering the UI with this engine.
  Engine engine;
  UIModule& ui;
  GameObject* canvasObject = nullptr;
  // One painter serves the whole test, because a tint fade continues from the state its previous
  // paint left.
  UiPainter painter;
  test::FakeFont font;
};

TEST_F(UiPainterTest, ImagesBecomeQuadsInWindowPixelsFromTheTop) {
  AddImage("Panel", {10, 20, 100, 50}, {0.2f, 0.4f, 0.6f, 1});
  const DrawList2D l = Paint();
  const DrawCommand2D* c = Find(l, "Canvas/Panel");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, DrawCommand2D::Kind::Triangles);
  // Two triangles of three vertices each. The rectangle spans y 20 to 70 from the bottom, which
  // becomes 530 to 580 from the top.
  EXPECT_EQ(c->vertices.size(), 6u);
  const Rect b = VertexBounds(*c);
  EXPECT_FLOAT_EQ(b.xMin(), 10);
  EXPECT_FLOAT_EQ(b.xMax(), 110);
  EXPECT_FLOAT_EQ(b.yMin(), 600 - 70);
  EXPECT_FLOAT_EQ(b.yMax(), 600 - 20);
  EXPECT_FLOAT_EQ(c->vertices[0].color.b, 0.6f);
  EXPECT_TRUE(c->texture.empty());
  EXPECT_EQ(c->clip, Rect(0, 0, 800, 600));
}

TEST_F(UiPainterTest, FilledImagesCoverTheirFillInTheRightDirection) {
  // Radial amounts here are ones where the swept angle and the covered area agree. An eighth of a
  // turn from the bottom cuts a triangle of 0.5 x 0.5 / 2 = 0.125 from the unit square, but a
  // sixteenth would cover about 0.052, not 0.0625. A new case at such an angle needs its area
  // worked out separately.
  struct Case {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;      // of the unit rectangle
    Vector2 centre;  // of the filled part; negative: not checked
  } cases[] = {
      {Image::FillMethod::Horizontal, 0, true, 0.25f, 0.25f, {0.125f, 0.5f}},
      {Image::FillMethod::Horizontal, 1, true, 0.25f, 0.25f, {0.875f, 0.5f}},
      {Image::FillMethod::Vertical, 0, true, 0.5f, 0.5f, {0.5f, 0.25f}},
      {Image::FillMethod::Vertical, 1, true, 0.5f, 0.5f, {0.5f, 0.75f}},
      {Image::FillMethod::Radial360, 0, true, 1, 1, {0.5f, 0.5f}},
      {Image::FillMethod::Radial360, 0, true, 0.5f, 0.5f, {0.25f, 0.5f}},
      {Image::FillMethod::Radial360, 0, true, 0.125f, 0.125f, {-1, -1}},
      // From the bottom, clockwise turns toward the left first; the other way to the right.
      {Image::FillMethod::Radial360, 0, true, 0.25f, 0.25f, {0.25f, 0.25f}},
      {Image::FillMethod::Radial360, 0, false, 0.25f, 0.25f, {0.75f, 0.25f}},
      {Image::FillMethod::Radial360, 2, true, 0.25f, 0.25f, {0.75f, 0.75f}},
      {Image::FillMethod::Radial180, 0, true, 0.5f, 0.5f, {0.25f, 0.5f}},
      {Image::FillMethod::Radial90, 0, true, 0.5f, 0.5f, {-1, -1}},
      {Image::FillMethod::Radial90, 0, true, 1, 1, {0.5f, 0.5f}},
  };
  Image& image = AddImage("Bar", {0, 0, 100, 100});
  image.type = Image::Type::Filled;
  for (const Case& c : cases) {
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.fillClockwise = c.clockwise;
    image.SetFillAmount(c.amount);
    const std::vector<Vector2> fan = UiPainter::FillPolygon(image);
    // Names the failing case as method/origin/clockwise/amount, since all cases share the same
    // assertions.
    const std::string what = std::to_string(static_cast<int>(c.method)) + "/" + std::to_string(c.origin) + "/" +
                             std::to_string(c.clockwise) + "/" + std::to_string(c.amount);
    EXPECT_NEAR(Area(fan), c.area, 1e-4f) << what;
    const Vector2 centre = Centroid(fan);
    if (c.centre.x >= 0 && c.centre.y >= 0) {
      EXPECT_NEAR(centre.x, c.centre.x, 0.02f) << what;
      EXPECT_NEAR(centre.y, c.centre.y, 0.02f) << what;
    }
  }
  // An amount of zero gives no polygon, and the painter then adds no command at all rather than an
  // empty one.
  image.SetFillAmount(0);
  EXPECT_TRUE(UiPainter::FillPolygon(image).empty());
  EXPECT_FALSE(Find(Paint(), "Canvas/Bar"));

  // Drawn: a left-to-right bar at 40 % reaches 40 px into the 100 px rectangle.
  image.fillMethod = Image::FillMethod::Horizontal;
  image.fillOrigin = 0;
  image.SetFillAmount(0.4f);
  const DrawList2D drawn = Paint();
  const DrawCommand2D* bar = Find(drawn, "Canvas/Bar");
  ASSERT_TRUE(bar);
  EXPECT_FLOAT_EQ(VertexBounds(*bar).xMax(), 40);
  EXPECT_FLOAT_EQ(VertexBounds(*bar).width, 40);
}

TEST_F(UiPainterTest, DrawOrderFollowsCanvasModesSortingAndSiblings) {
  GameObject& top = NewCanvas("Top", 5);
  GameObject& under = NewCanvas("Under", -1, RenderMode::ScreenSpaceCamera);
  AddImage("A", {0, 0, 10, 10}, Color::white, nullptr);
  AddImage("B", {0, 0, 10, 10}, Color::white, nullptr);
  // Element falls back to canvasObject when no parent is given, so pointing it elsewhere puts the
  // next images on that canvas.
  canvasObject = &top;
  AddImage("T", {0, 0, 10, 10});
  canvasObject = &under;
  AddImage("U", {0, 0, 10, 10});
  const DrawList2D l = Paint();
  const int a = IndexOf(l, "Canvas/A"), b = IndexOf(l, "Canvas/B"), t = IndexOf(l, "Top/T"), u = IndexOf(l, "Under/U");
  // Only a and u need this check: the chain u < a < b < t below already fails if b or t is -1.
  ASSERT_GE(a, 0);
  ASSERT_GE(u, 0);
  EXPECT_LT(u, a);  // camera canvases under overlay ones
  EXPECT_LT(a, b);  // later siblings on top
  EXPECT_LT(b, t);  // higher sorting order on top
}

TEST_F(UiPainterTest, HiddenThingsAreSkippedAndGroupsFade) {
  // Covers both ways of hiding: this one switches off the whole object, the next only the Image
  // component.
  AddImage("Off", {0, 0, 10, 10}).gameObject().SetActive(false);
  AddImage("Disabled", {0, 0, 10, 10}).SetEnabled(false);
  GameObject& nested = Element("Nested", {0, 0, 50, 50});
  // Disabling a canvas inside another one hides what lies under it, although the child itself
  // stays enabled.
  nested.AddComponent<Canvas>().SetEnabled(false);
  AddImage("InNested", {0, 0, 10, 10}, Color::white, &nested);
  GameObject& group = Element("Group", {0, 0, 50, 50});
  CanvasGroup& g = group.AddComponent<CanvasGroup>();
  g.alpha = 0.5f;
  AddImage("Faded", {0, 0, 10, 10}, {1, 1, 1, 0.8f}, &group);
  DrawList2D l = Paint();
  EXPECT_FALSE(Find(l, "Canvas/Off"));
  EXPECT_FALSE(Find(l, "Canvas/Disabled"));
  EXPECT_FALSE(Find(l, "Canvas/Nested/InNested"));
  const DrawCommand2D* faded = Find(l, "Canvas/Group/Faded");
  ASSERT_TRUE(faded);
  // The group's alpha multiplies the image's own: 0.5 x 0.8 = 0.4. At a group alpha of 0 the
  // command disappears altogether.
  EXPECT_FLOAT_EQ(faded->vertices[0].color.a, 0.4f);
  g.alpha = 0;
  EXPECT_FALSE(Find(Paint(), "Canvas/Group/Faded"));
}

TEST_F(UiPainterTest, MasksClipTheirChildrenNotThemselves) {
  GameObject& view = Element("View", {100, 100, 200, 100});
  view.AddComponent<Image>();
  view.AddComponent<RectMask2D>();
  // Reaches from y = 50 to 350, past the view's 100 to 200 on both sides, so the clip has work to
  // do.
  AddImage("Item", {150, 50, 100, 300}, Color::white, &view);
  GameObject& hidden = Element("Hidden", {400, 100, 50, 50});
  hidden.AddComponent<Image>();
  // Hides the mask's own image but not its children, so "Hidden" gives no command while "Inside"
  // still does.
  hidden.AddComponent<Mask>().showMaskGraphic = false;
  AddImage("Inside", {400, 100, 50, 50}, Color::white, &hidden);
  const DrawList2D l = Paint();
  ASSERT_TRUE(Find(l, "Canvas/View"));
  EXPECT_EQ(Find(l, "Canvas/View")->clip, Rect(0, 0, 800, 600));
  const DrawCommand2D* item = Find(l, "Canvas/View/Item");
  ASSERT_TRUE(item);
  // The clip is the view's rectangle turned to window pixels: its top edge at 200 from the bottom
  // becomes 400 from the top.
  EXPECT_EQ(item->clip, Rect(100, 600 - 200, 200, 100));
  EXPECT_FALSE(Find(l, "Canvas/Hidden"));
  ASSERT_TRUE(Find(l, "Canvas/Hidden/Inside"));
}

TEST_F(UiPainterTest, SelectableTintsFadeOnTheirTargetGraphic) {
  Image& image = AddImage("Play", {100, 100, 200, 80}, {0.5f, 1, 1, 1});
  Button& button = image.gameObject().AddComponent<Button>();
  button.targetGraphic = &image;
  ColorBlock colors = button.colors;
  colors.pressedColor = {0.2f, 0.2f, 0.2f, 1};
  colors.fadeDuration = 0.1f;
  button.colors = colors;
  // Paints once in the normal state, so that the press below is a change between two paints.
  Paint();
  InputModule& input = *engine.GetModule<InputModule>();
  input.queue().QueueTouch(0, TouchPhase::Began, {200, 140});
  // Steps the engine directly because Paint() would also advance the fade by its own dt and spoil
  // the half-way numbers below.
  engine.Step(0.02f);
  ASSERT_TRUE(button.IsPressed());
  // Halfway from white to the pressed grey after half the fade.
  DrawList2D list;
  painter.PaintCanvases(engine, font, 0.05f, 0, list);
  const DrawCommand2D* c = Find(list, "Canvas/Play");
  ASSERT_TRUE(c);
  // Half of the 0.1 s fade takes the tint from 1 to 0.2 half-way, to 0.6, and the tint multiplies
  // the image's colour: red is 0.5 x 0.6 = 0.3.
  EXPECT_NEAR(c->vertices[0].color.r, 0.5f * 0.6f, 1e-4f);
  EXPECT_NEAR(c->vertices[0].color.g, 0.6f, 1e-4f);
  // Emptied so that Find below can only return the new paint's command; c pointed into the old
  // contents and must not be used from here on.
  list.commands.clear();
  // More time than the fade has left, so the tint stops at the pressed colour instead of running
  // past it.
  painter.PaintCanvases(engine, font, 0.2f, 0, list);
  EXPECT_NEAR(Find(list, "Canvas/Play")->vertices[0].color.g, 0.2f, 1e-4f);
  ASSERT_TRUE(painter.TintOf(image));
  // TintOf gives the tint alone, without the image's colour: 0.2 in red, where the drawn vertex
  // has 0.5 x 0.2.
  EXPECT_NEAR(painter.TintOf(image)->r, 0.2f, 1e-4f);
}

TEST_F(UiPainterTest, TextsAreLaidOutInTheirRectangleAtTheCanvasScale) {
  Text& t = Element("Title", {100, 500, 200, 40}).AddComponent<Text>();
  t.text = "Hi <b>there</b>";
  t.fontSize = 10;
  t.alignment = TextAnchor::UpperLeft;
  DrawList2D l = Paint();
  std::vector<const DrawCommand2D*> pieces;
  // Collects by hand because Find would stop at the first of the two styled pieces.
  for (const DrawCommand2D& c : l.commands)
    if (c.source == "Canvas/Title") pieces.push_back(&c);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0]->kind, DrawCommand2D::Kind::Text);
  EXPECT_EQ(pieces[0]->text.text, "Hi");
  EXPECT_EQ(pieces[1]->text.text, "there");
  EXPECT_TRUE(pieces[1]->text.bold);
  EXPECT_FLOAT_EQ(pieces[0]->text.position.x, 100);
  EXPECT_FLOAT_EQ(pieces[0]->text.position.y, 600 - 540);
  // "Hi" and its space take 15 px from the rectangle's left edge at 100. The top edge at 540 from
  // the bottom is 60 from the top.
  EXPECT_FLOAT_EQ(pieces[1]->text.position.x, 115);

  canvasObject->GetComponent<Canvas>()->SetScaleFactor(2);
  // Replacing the list leaves the pointers in pieces dangling; only scaled is read after this.
  l = Paint();
  const DrawCommand2D* scaled = Find(l, "Canvas/Title");
  ASSERT_TRUE(scaled);
  EXPECT_FLOAT_EQ(scaled->text.size, 20);
}

TEST_F(UiPainterTest, TheFocusedFieldShowsABlinkingCaret) {
  GameObject& fieldObject = Element("Name", {100, 100, 200, 30});
  fieldObject.AddComponent<Image>();
  InputField& field = fieldObject.AddComponent<InputField>();
  Text& label = Element("Label", {100, 100, 200, 30}, nullptr).AddComponent<Text>();
  // The label is made on the canvas first and then moved under the field, keeping its world
  // position. The move is what makes its path "Canvas/Name/Label".
  label.gameObject().transform().SetParent(&fieldObject.transform(), true);
  field.textComponent = &label;
  field.SetText("Rex");
  Paint();
  field.ActivateInputField();
  ASSERT_TRUE(field.isFocused());
  // The caret is shown at 0.25 s and hidden at 0.75 s. The last check repeats 0.25 s, so that a
  // missing caret there comes from the lost focus and not from the blinking.
  EXPECT_TRUE(Find(Paint(0.02f, 0.25), "Canvas/Name/Label#caret"));
  EXPECT_FALSE(Find(Paint(0.02f, 0.75), "Canvas/Name/Label#caret"));
  field.DeactivateInputField();
  EXPECT_FALSE(Find(Paint(0.02f, 0.25), "Canvas/Name/Label#caret"));
}

TEST_F(UiPainterTest, PicturesCarryTheirTextureAndPart) {
  Image& image = AddImage("Icon", {0, 0, 64, 64});
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "Rex";
  sprite->texture = "Icons/Atlas";
  // A sprite names its part of the texture in pixels and arrives as pixelRect; a raw image uses
  // fractions of the picture and arrives as uvRect.
  sprite->rect = {32, 0, 32, 32};
  image.SetSprite(sprite);
  RawImage& raw = Element("Raw", {100, 0, 64, 64}).AddComponent<RawImage>();
  raw.texture = "Maps/World";
  raw.uvRect = {0.5f, 0.5f, 0.5f, 0.5f};
  const DrawList2D l = Paint();
  const DrawCommand2D* icon = Find(l, "Canvas/Icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->texture, "Icons/Atlas");
  EXPECT_EQ(icon->pixelRect, Rect(32, 0, 32, 32));
  const DrawCommand2D* map = Find(l, "Canvas/Raw");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->texture, "Maps/World");
  EXPECT_EQ(map->uvRect, Rect(0.5f, 0.5f, 0.5f, 0.5f));
  // uv (0, 0) is the picture's bottom-left corner, at the rectangle's bottom-left.
  for (const Vertex2D& v : map->vertices) {
    if (v.uv == Vector2(0, 0)) {
      EXPECT_EQ(v.position, Vector2(100, 600));
    }
  }
}

TEST_F(UiPainterTest, WorldCanvasesAreProjectedThroughTheCameraAndSkippedBehindIt) {
  GameObject& cam = engine.CreateGameObject("Main Camera");
  cam.SetTag("MainCamera");
  Camera& camera = cam.AddComponent<Camera>();
  GameObject& world = NewCanvas("Sign", 0, RenderMode::WorldSpace);
  world.transform().SetPosition({0, 0, 10});
  canvasObject = &world;
  // Built without Element, whose corner anchors would move it away from the canvas position. Left
  // at the default anchors, its centre is expected exactly where the canvas stands.
  GameObject& g = engine.CreateGameObject("Board", &world.transform());
  RectTransform& rt = EnsureRectTransform(g);
  rt.SetSizeDelta({2, 2});
  g.AddComponent<Image>();
  // Set before the paint and before WorldToScreenPoint, so that the projection uses the same 800 x
  // 600 as the UI.
  engine.GetModule<RenderModule>()->screen.SetResolution(800, 600, false);
  DrawList2D l = Paint();
  const DrawCommand2D* board = Find(l, "Sign/Board");
  ASSERT_TRUE(board);
  const Vector3 centre = camera.WorldToScreenPoint({0, 0, 10});
  const Rect b = VertexBounds(*board);
  EXPECT_NEAR(b.center().x, centre.x, 0.5f);
  EXPECT_NEAR(b.center().y, 600 - centre.y, 0.5f);
  // The camera stays at the origin looking along +z, so z = -10 is behind it and the board must
  // not be drawn, mirrored or otherwise.
  world.transform().SetPosition({0, 0, -10});
  EXPECT_FALSE(Find(Paint(), "Sign/Board"));
}

// A developer panel drawn with the immediate-mode GUI.
struct Panel : Component {
  float volume = 5;
  bool music = true;
  void OnGUI() override {
    Gui::Label({10, 10, 200, 20}, "Speed");
    Gui::Button({10, 40, 100, 30}, "Reset");
    // Controls return the new value and keep none themselves, so the result is stored back for the
    // next call.
    volume = Gui::HorizontalSlider({10, 80, 110, 20}, volume, 0, 10);
    music = Gui::Toggle({10, 110, 100, 20}, music, "Music");
    // Coordinates inside the group count from its corner. The label is 200 px wide in a group of
    // 50, which makes the clip visible in the commands.
    Gui::BeginGroup({300, 300, 50, 50});
    Gui::Label({0, 0, 200, 20}, "Clipped");
    Gui::EndGroup();
  }
};

TEST_F(UiPainterTest, GuiControlsDrawWithTheirStylesRangesAndClips) {
  GuiModule& gui = RegisterGui(engine);
  gui.SetScreenSize(800, 600);
  engine.CreateGameObject("Panel").AddComponent<Panel>();
  engine.Step(0.02f);
  ASSERT_FALSE(gui.controls().empty());

  // Paints the same recorded controls again without a step in between: hover and press looks come
  // from the pointer passed here, not from the input module. That is why this test does not use
  // PaintedGui.
  auto paint = [&](Vector2 mouse, bool held) {
    DrawList2D l;
    painter.PaintGui(gui, font, mouse, held, 0, l);
    return l;
  };
  // Filters on triangles because a control's text piece can share its source with the background.
  auto backgroundOf = [](const DrawList2D& l, const std::string& source) -> const DrawCommand2D* {
    for (const DrawCommand2D& c : l.commands)
      if (c.source == source && c.kind == DrawCommand2D::Kind::Triangles) return &c;
    return nullptr;
  };
  const GuiSkin& skin = gui.skin();
  const DrawList2D idle = paint({-1, -1}, false);
  const DrawCommand2D* reset = backgroundOf(idle, "Reset");
  ASSERT_TRUE(reset);
  EXPECT_EQ(VertexBounds(*reset), Rect(10, 40, 100, 30));
  EXPECT_FLOAT_EQ(reset->vertices[0].color.r, skin.button.normal.background.r);
  // (50, 50) lies inside the button, which spans 10 to 110 across and 40 to 70 down. Only the held
  // flag separates the active look from the hover look.
  const DrawList2D down = paint({50, 50}, true), over = paint({50, 50}, false);
  const DrawCommand2D* pressed = backgroundOf(down, "Reset");
  ASSERT_TRUE(pressed);
  EXPECT_FLOAT_EQ(pressed->vertices[0].color.r, skin.button.active.background.r);
  const DrawCommand2D* hovered = backgroundOf(over, "Reset");
  ASSERT_TRUE(hovered);
  EXPECT_FLOAT_EQ(hovered->vertices[0].color.r, skin.button.hover.background.r);

  // The slider's thumb sits at the value within the range: 5 of 0..10 in 110 px less the thumb.
  const DrawCommand2D* thumb = backgroundOf(idle, "slider#thumb");
  ASSERT_TRUE(thumb);
  // The thumb is 10 px wide, which leaves 100 px of travel; value 5 of 10 puts its left edge at 10
  // + 50 = 60.
  EXPECT_FLOAT_EQ(VertexBounds(*thumb).xMin(), 10 + 0.5f * 100);
  EXPECT_TRUE(backgroundOf(idle, "Music#check"));

  // Record that both labels were met, as the checks inside the loop would not run for a text that
  // was never drawn.
  bool speed = false, clipped = false;
  for (const DrawCommand2D& c : idle.commands) {
    if (c.kind != DrawCommand2D::Kind::Text) continue;
    if (c.text.text == "Speed") {
      speed = true;
      EXPECT_FLOAT_EQ(c.text.position.x, 10 + skin.label.padding.left);
    }
    if (c.text.text == "Clipped") {
      clipped = true;
      EXPECT_EQ(c.clip, Rect(300, 300, 50, 20));  // the group's width, the label's height
    }
  }
  EXPECT_TRUE(speed);
  EXPECT_TRUE(clipped);
}

// An overlay that draws a whole picture, one quadrant of an atlas and a bar from its corner.
struct AtlasPanel : Component {
  void OnGUI() override {
    Gui::DrawTexture({0, 0, 64, 64}, "Kit/Atlas");
    Gui::DrawTextureWithTexCoords({100, 0, 32, 32}, "Kit/Atlas", {0.5f, 0.5f, 0.5f, 0.5f});
    Gui::DrawTextureWithTexCoords({200, 0, 120, 6}, "Kit/Atlas", {0, 0, 0.1f, 0.1f});
  }
};

TEST_F(UiPainterTest, GuiPicturesDrawOnlyThePartOfTheTextureAsked) {
  const DrawList2D l = PaintedGui<AtlasPanel>();
  std::vector<Rect> parts;
  for (const DrawCommand2D& c : l.commands)
    if (c.texture == "Kit/Atlas") parts.push_back(c.uvRect);
  // The commands come in the order of the calls, so each index matches one line of OnGUI.
  // DrawTexture takes no part and covers the full 0 to 1 range.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], Rect(0, 0, 1, 1));
  EXPECT_EQ(parts[1], Rect(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(parts[2], Rect(0, 0, 0.1f, 0.1f));
}

// The master's own KICK button in the host's panel: drawn disabled, it must look so.
struct LockedPanel : Component {
  void OnGUI() override {
    Gui::Button({10, 10, 100, 30}, "On");
    Gui::Toggle({10, 50, 100, 20}, true, "OnToggle");
    // Applies to the controls that follow until it is changed, so it is switched back on at the
    // end. Each disabled control has an enabled twin of the same kind and size to compare with.
    Gui::SetEnabled(false);
    Gui::Button({10, 100, 100, 30}, "Off");
    Gui::Toggle({10, 140, 100, 20}, true, "OffToggle");
    Gui::SetEnabled(true);
  }
};

TEST_F(UiPainterTest, ADisabledGuiControlIsDrawnAtHalfStrengthAsAWhole) {
  const DrawList2D l = PaintedGui<LockedPanel>();
  // Every piece drawn for a control (background, box, mark, text) by the control's text.
  auto alphas = [&](const std::string& text) {
    std::vector<float> out;
    for (const DrawCommand2D& c : l.commands) {
      if (c.kind == DrawCommand2D::Kind::Text && c.text.text == text) out.push_back(c.text.color.a);
      if (c.kind == DrawCommand2D::Kind::Triangles && (c.source == text || c.source == text + "#check"))
        out.push_back(c.vertices.at(0).color.a);
    }
    return out;
  };
  for (const auto& [on, off] : {std::pair<std::string, std::string>{"On", "Off"}, {"OnToggle", "OffToggle"}}) {
    SCOPED_TRACE(off);
    const std::vector<float> bright = alphas(on), dim = alphas(off);
    ASSERT_GE(bright.size(), 2u);  // at least a background and the text
    // A piece missing from the disabled control would fail here, before the loop pairs the pieces
    // by index.
    ASSERT_EQ(dim.size(), bright.size());
    for (size_t i = 0; i < dim.size(); ++i) EXPECT_FLOAT_EQ(dim[i], bright[i] * 0.5f) << i;
  }
}

}  // namespace
}  // namespace vel
