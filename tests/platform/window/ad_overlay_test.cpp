// The playing ad over the game, as the window draws it.
#include "platform/window/ad_overlay.h"

#include <gtest/gtest.h>

#include "fake_font.h"
#include "platform/ads/simulated_ad_provider.h"
#include "platform/window/draw_list_2d.h"

namespace vel {
namespace {

// Keeps only the text commands, in draw order, so the shapes around them do not affect the
// comparison.
std::vector<std::string> Texts(const DrawList2D& list) {
  std::vector<std::string> out;
  for (const DrawCommand2D& c : list.commands)
    if (c.kind == DrawCommand2D::Kind::Text) out.push_back(c.text.text);
  return out;
}

TEST(AdOverlay, ShowsThePlayingAdWithItsCountdownAndNothingOtherwise) {
  double now = 0;
  SimulatedAdOptions options;
  // The provider reads the time through this reference, so assigning to now moves its clock and no
  // real time passes.
  options.clock = [&] { return now; };
  SimulatedAdProvider ads(options);
  test::FakeFont font;
  DrawList2D idle;
  PaintAdOverlay(ads, font, {800, 600}, idle);
  EXPECT_TRUE(idle.commands.empty()) << "no ad, no overlay";

  std::shared_ptr<RewardedAd> ad;
  ads.Load("unit", [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
  now = 1;
  // The load callback must have filled ad by the end of this call, at time 1.
  ads.Service();
  ASSERT_NE(ad, nullptr);
  ad->Show([](const Reward&) {});
  ads.Service();  // opened: five seconds to go
  // The ad opened at time 1, so 5 - (2.4 - 1) = 3.6 seconds remain.
  now = 2.4;
  ads.Service();

  DrawList2D list;
  PaintAdOverlay(ads, font, {800, 600}, list);
  ASSERT_GE(list.commands.size(), 2u);
  const DrawCommand2D& shade = list.commands[0];
  EXPECT_EQ(shade.kind, DrawCommand2D::Kind::Triangles);
  // The range starts inside out, so the first vertex sets all four limits.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const Vertex2D& v : shade.vertices) {
    minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
    minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
  }
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(minY, 0);
  EXPECT_EQ(maxX, 800) << "the whole screen is covered";
  EXPECT_EQ(maxY, 600);
  EXPECT_GT(shade.vertices[0].color.a, 0.9f);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Ad", "4"})) << "3.6 seconds left show as 4";

  // That is 5.5 seconds after opening, past the five of the countdown. A fresh list keeps the
  // earlier paint's commands out of the check.
  now = 6.5;
  ads.Service();
  DrawList2D after;
  PaintAdOverlay(ads, font, {800, 600}, after);
  EXPECT_TRUE(after.commands.empty()) << "gone once the ad closes";
}

}  // namespace
}  // namespace vel
