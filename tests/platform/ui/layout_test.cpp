/*
 * Checks where rectangles end up in screen pixels and how marked-up strings break into styled
 * runs. Tests on the UITest fixture put objects on an 800 x 600 canvas, set anchors or layout
 * components, and let a canvas update, a frame or a forced rebuild apply them before comparing
 * world corners with hand-computed pixels. The scaler and rich text tests call their functions
 * directly and need no fixture. Screen y grows upward, so a top edge has the larger y.
 */
#include "ui_fixture.h"

#include "platform/ui/layout.h"
#include "platform/ui/rect_transform_utility.h"
#include "platform/ui/rich_text.h"

namespace vel::test {
namespace {

// Corners run bottom left, top left, top right, bottom right, so 0 and 2 give the extremes of an
// unrotated rectangle. i must be 0 to 3.
Vector2 Corner(const RectTransform& rt, int i) {
  const auto c = rt.GetWorldCorners();
  return {c[i].x, c[i].y};
}

TEST_F(UITest, AnchorsPivotAndSizePlaceTheRectangleInScreenPixels) {
  GameObject& panel = engine.CreateGameObject("Panel", &canvasObject->transform());
  RectTransform& rt = EnsureRectTransform(panel);
  ui.UpdateCanvases();
  // Stretched over the right half, 10 px in from its edges.
  rt.SetAnchors({0.5f, 0}, {1, 1});
  rt.SetPivot({0, 1});
  // Offsets are measured from the anchors towards the upper right, so an inset is positive for the
  // minimum corner and negative for the maximum.
  rt.SetOffsetMin({10, 10});
  rt.SetOffsetMax({-10, -10});
  // The anchors span x 400 to 800 and the full height of 600; the offsets shrink that to 410..790
  // by 10..590. The pivot does not move these edges.
  EXPECT_EQ(rt.rect().size(), Vector2(380, 580));
  EXPECT_EQ(Corner(rt, 0), Vector2(410, 10));
  EXPECT_EQ(Corner(rt, 2), Vector2(790, 590));
  // A child pinned to its parent's top edge.
  GameObject& bar = engine.CreateGameObject("Bar", &panel.transform());
  RectTransform& brt = EnsureRectTransform(bar);
  // The panel's top is at 590, so an inset of 5 puts the bar's top at 585 and its height of 40 the
  // bottom at 545. The second call sets the horizontal axis and must leave the vertical result
  // alone.
  brt.SetInsetAndSizeFromParentEdge(RectEdge::Top, 5, 40);
  brt.SetInsetAndSizeFromParentEdge(RectEdge::Left, 0, 100);
  EXPECT_EQ(Corner(brt, 1), Vector2(410, 585));
  EXPECT_EQ(Corner(brt, 3), Vector2(510, 545));
  // Moving the Transform directly is read back as the anchored position.
  brt.transform().SetLocalPosition(brt.transform().localPosition() + Vector3(7, 0, 0));
  // The bar's centre was at (460, 565), 50 right of and 25 below the panel's top left corner at
  // (410, 590); the move adds 7 to the 50.
  EXPECT_EQ(brt.anchoredPosition(), Vector2(57, -25));
  // A new screen size moves everything anchored to it.
  ui.SetScreenSize(1000, 600);
  ui.UpdateCanvases();
  // The right half now starts at 500, so the panel's left edge is 510. The bar follows and keeps
  // its shift: 510 + 7 = 517.
  EXPECT_EQ(Corner(rt, 0), Vector2(510, 10));
  EXPECT_EQ(Corner(brt, 1), Vector2(517, 585));
}

TEST_F(UITest, ScreenPointTestsFollowRotationAndScale) {
  GameObject& g = Element("Dial", {400, 300}, {100, 50});
  RectTransform& rt = *g.GetComponent<RectTransform>();
  // Unrotated, the dial covers 350..450 by 275..325. A quarter turn about its centre makes that
  // 375..425 by 250..350, so the two probe points trade places.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {440, 320}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {400, 340}));
  g.transform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {440, 320}));
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {400, 340}));
  g.transform().SetLocalEulerAngles({0, 0, 0});
  g.transform().SetLocalScale({2, 2, 1});
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {490, 340}));
  // The point is (90, 40) from the centre on screen; dividing by the scale of 2 gives (45, 20).
  // Local points count from the pivot in unscaled units.
  auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {490, 340});
  ASSERT_TRUE(local);
  EXPECT_EQ(*local, Vector2(45, 20));
}

TEST(CanvasScalerTest, ScaleFactorFromScreenSize) {
  CanvasScaler s;
  s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  s.referenceResolution = {800, 600};
  struct Case {
    CanvasScaler::ScreenMatchMode mode;
    float match;
    Vector2 screen;
    float scale;
  };
  using M = CanvasScaler::ScreenMatchMode;
  // Against the 800 x 600 reference, a 1600 x 600 screen has a width ratio of 2 and a height ratio
  // of 1. A match of 0 takes the first, 1 the second, and 0.5 their geometric mean, the square
  // root of 2, not the average 1.5. Expand takes the smaller ratio and Shrink the larger. A zero
  // width gives 1, so the canvas does not collapse.
  const Case cases[] = {
      {M::MatchWidthOrHeight, 0, {1600, 1200}, 2},
      {M::MatchWidthOrHeight, 0, {1600, 600}, 2},
      {M::MatchWidthOrHeight, 1, {1600, 600}, 1},
      {M::MatchWidthOrHeight, 0.5f, {1600, 600}, 1.4142135f},
      {M::Expand, 0, {1600, 600}, 1},
      {M::Shrink, 0, {1600, 600}, 2},
      {M::MatchWidthOrHeight, 0, {0, 600}, 1},
  };
  for (const Case& c : cases) {
    s.screenMatchMode = c.mode;
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.ComputeScaleFactor(c.screen, 96), c.scale, 1e-5f) << c.screen;
  }
  s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
  // The screen equals the reference here, so its size alone would give 1; the factor of 2 comes
  // from the second argument.
  EXPECT_NEAR(s.ComputeScaleFactor({800, 600}, 192), 2, 1e-5f);
}

TEST_F(UITest, AScaledCanvasStillMapsToScreenPixels) {
  CanvasScaler& scaler = canvasObject->AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {400, 300};
  ui.UpdateCanvases();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
  GameObject& g = engine.CreateGameObject("Icon", &canvasObject->transform());
  RectTransform& rt = EnsureRectTransform(g);
  rt.SetAnchors({1, 1}, {1, 1});
  rt.SetSizeDelta({50, 50});
  rt.SetAnchoredPosition({-25, -25});  // canvas units: 50 x 50 px in the top-right corner... times 2
  // In canvas units the icon spans 350..400 by 250..300, which the factor of 2 takes to 700..800
  // by 500..600.
  EXPECT_EQ(Corner(rt, 0), Vector2(700, 500));
  EXPECT_EQ(Corner(rt, 2), Vector2(800, 600));
}

TEST_F(UITest, AScreenCanvasUnderAMovedScaledParentStaysInScreenPixels) {
  // A HUD carried inside a creature's template: the creature moves, turns and grows.
  GameObject& creature = engine.CreateGameObject("Creature");
  creature.transform().SetPosition({30, -4, 12});
  creature.transform().SetRotation(Quaternion::Euler(0, 70, 0));
  creature.transform().SetLocalScale({0.3f, 0.3f, 0.3f});
  canvasObject->transform().SetParent(&creature.transform(), false);
  GameObject& g = engine.CreateGameObject("Icon", &canvasObject->transform());
  RectTransform& rt = EnsureRectTransform(g);
  rt.SetAnchors({1, 1}, {1, 1});
  rt.SetSizeDelta({50, 50});
  rt.SetAnchoredPosition({-25, -25});
  // The second size changes the parent after the canvas has been placed once, so UpdateCanvases
  // has to cancel the parent's transform anew and cannot keep its first result.
  for (float size : {0.3f, 1.5f}) {
    creature.transform().SetLocalScale({size, size, size});
    ui.UpdateCanvases();
    // Undoing a rotation and a fractional scale leaves rounding error, hence a distance limit in
    // place of equality.
    EXPECT_LT(Vector2::Distance(Corner(rt, 0), Vector2(750, 550)), 1e-3f) << size;
    EXPECT_LT(Vector2::Distance(Corner(rt, 2), Vector2(800, 600)), 1e-3f) << size;
  }
}

TEST_F(UITest, VerticalLayoutStacksRowsAndTheFitterSizesTheContainer) {
  ui.UpdateCanvases();
  GameObject& list = engine.CreateGameObject("List", &canvasObject->transform());
  RectTransform& lrt = EnsureRectTransform(list);
  lrt.SetAnchors({0, 1}, {0, 1});
  // With the pivot at the top left the list grows downward: its top stays at 600 while the fitter
  // raises the height from 10 to 108.
  lrt.SetPivot({0, 1});
  lrt.SetAnchoredPosition({0, 0});
  lrt.SetSizeDelta({300, 10});
  VerticalLayoutGroup& group = list.AddComponent<VerticalLayoutGroup>();
  group.padding = {10, 10, 5, 5};
  group.spacing = 4;
  group.childForceExpandHeight = false;
  ContentSizeFitter& fitter = list.AddComponent<ContentSizeFitter>();
  fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    GameObject& row = engine.CreateGameObject("Row" + std::to_string(i), &list.transform());
    rows.push_back(&EnsureRectTransform(row));
    LayoutElement& e = row.AddComponent<LayoutElement>();
    e.preferredHeight = 20.0f + 10 * i;
  }
  // An inactive row takes no space.
  GameObject& hidden = engine.CreateGameObject("Hidden", &list.transform());
  EnsureRectTransform(hidden);
  // If it were counted, it would add its 100 px and one more gap of 4 to the list's height.
  hidden.AddComponent<LayoutElement>().preferredHeight = 100;
  hidden.SetActive(false);
  // No frame runs in this test; the rebuild applies the group and the fitter at once so that the
  // rectangles can be read next.
  LayoutRebuilder::ForceRebuildLayoutImmediate(lrt);

  EXPECT_FLOAT_EQ(lrt.rect().height, 5 + 20 + 4 + 30 + 4 + 40 + 5);
  // From the list's top at 600, the padding of 5 gives 595, the first row and gap (20 + 4) give
  // 571, and the second (30 + 4) give 537.
  const float tops[] = {595, 571, 537};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Corner(*rows[i], 1), Vector2(10, tops[i])) << i;
    EXPECT_FLOAT_EQ(rows[i]->rect().width, 280) << i;
    EXPECT_FLOAT_EQ(rows[i]->rect().height, 20.0f + 10 * i) << i;
  }
}

TEST_F(UITest, HorizontalLayoutSharesTheSurplusByFlexibleSize) {
  GameObject& bar = Element("Bar", {400, 300}, {400, 50});
  HorizontalLayoutGroup& group = bar.AddComponent<HorizontalLayoutGroup>();
  group.childForceExpandWidth = false;
  group.spacing = 10;
  std::vector<RectTransform*> cells;
  const float flexible[] = {0, 1, 3};
  for (int i = 0; i < 3; ++i) {
    GameObject& cell = engine.CreateGameObject("Cell" + std::to_string(i), &bar.transform());
    cells.push_back(&EnsureRectTransform(cell));
    LayoutElement& e = cell.AddComponent<LayoutElement>();
    e.preferredWidth = 60;
    e.flexibleWidth = flexible[i];
  }
  Frame();
  // 400 - 2 * 10 spacing - 3 * 60 preferred = 200 surplus, shared 0 : 1 : 3.
  EXPECT_FLOAT_EQ(cells[0]->rect().width, 60);
  // 60 + 200 * 1/4 = 110 and 60 + 200 * 3/4 = 210; with the two gaps the cells fill the bar's 400
  // px exactly.
  EXPECT_FLOAT_EQ(cells[1]->rect().width, 110);
  EXPECT_FLOAT_EQ(cells[2]->rect().width, 210);
  EXPECT_EQ(Corner(*cells[2], 0), Vector2(200 + 60 + 10 + 110 + 10, 275));
}

// ---------------------------------------------------------------- rich text

TEST(RichTextTest, TagsStyleRunsAndBrokenTagsStayVisible) {
  const std::vector<TextRun> runs = ParseRichText("<b>Rex</b> <color=#FF0000>bit</color> <size=20><i>you</i></size>");
  // The spaces between the tagged words are runs of their own at 1 and 3, so the styled words sit
  // at 0, 2 and 4.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "Rex");
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[2].text, "bit");
  EXPECT_EQ(runs[2].color, Color::red);
  EXPECT_FALSE(runs[2].bold);
  EXPECT_EQ(runs[4].text, "you");
  EXPECT_TRUE(runs[4].italic);
  EXPECT_EQ(runs[4].size, 20.0f);

  struct Case {
    const char* markup;
    const char* plain;
  };
  // A tag that is malformed or has no partner stays in the text. In the crossed case the bold end
  // tag closes the bold one past the still open italic tag, which leaves both italic tags without
  // partners, so both show. A bad colour or a negative size keeps its end tag visible as well.
  const Case cases[] = {
      {"<color=green>ok</color>", "ok"},
      {"<b>open", "<b>open"},
      {"close</b>", "close</b>"},
      {"<b><i>x</b></i>", "<i>x</i>"},
      {"<color=#zz>x</color>", "<color=#zz>x</color>"},
      {"<size=-3>x</size>", "<size=-3>x</size>"},
      {"a < b > c", "a < b > c"},
      {"&lt;b&gt; &amp;", "<b> &"},
      {"🦖 <b>Rex</b>", "🦖 Rex"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripRichText(c.markup), c.plain) << c.markup;
}

TEST(RichTextTest, EscapedTextShowsExactlyAsTyped) {
  const std::string typed = "<color=red>hack</color> & <b>";
  const std::string escaped = EscapeRichText(typed);
  // Stripping has to undo escaping exactly, the typed ampersand included.
  EXPECT_EQ(StripRichText(escaped), typed);
  const auto runs = ParseRichText("<color=#00FF00>" + escaped + "</color>");
  // A single run means that the escaped tags neither split the text nor override the outer green.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].color, Color::green);
  // The emoji needs a surrogate pair in UTF-16: 1 + 2 + 1 = 4 units for 3 code points.
  EXPECT_EQ(Utf16Length("a🦖ñ"), 4u);
  EXPECT_EQ(CodepointCount("a🦖ñ"), 3u);
}

TEST_F(UITest, TextPlainTextAndPreferredSize) {
  GameObject& g = Element("Label", {400, 300}, {60, 20});
  Text& t = g.AddComponent<Text>();
  t.fontSize = 10;
  t.text = "<b>one two</b> three";
  EXPECT_EQ(t.plainText(), "one two three");
  // Preferred width is measured on one line without the tags: 13 characters at 5 px, although the
  // label is 60 px wide.
  EXPECT_FLOAT_EQ(t.preferredWidth(), 13 * 5);
  // Wrapped at 60 px (12 characters): "one two" / "three".
  EXPECT_FLOAT_EQ(t.preferredHeight(), 2 * 11.5f);
  t.supportRichText = false;
  EXPECT_EQ(t.plainText(), t.text);
}

TEST_F(UITest, ImageFillAmountIsClamped) {
  Image& image = Element("Bar", {400, 300}, {100, 10}).AddComponent<Image>();
  struct Case {
    float set, read;
  };
  // NaN compares false with both limits, so a plain clamp could let it through; it has to read
  // back as 0.
  const Case cases[] = {{0.4f, 0.4f}, {1.5f, 1}, {-2, 0}, {std::nanf(""), 0}};
  for (const Case& c : cases) {
    image.SetFillAmount(c.set);
    EXPECT_FLOAT_EQ(image.fillAmount(), c.read) << c.set;
  }
}

}  // namespace
}  // namespace vel::test
