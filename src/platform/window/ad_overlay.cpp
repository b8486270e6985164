/*
 * Lays the running ad over the whole screen by adding a shade, a centred panel and up to two lines
 * of text to a draw list. Every size comes from the screen passed in, so nothing is kept between
 * calls.
 */
#include "platform/window/ad_overlay.h"

#include <cmath>
#include <string>

#include "platform/ads/rewarded_ad_service.h"
#include "platform/window/draw_list_2d.h"
#include "platform/window/text_layout.h"

namespace vel {

namespace {

constexpr Color kShade{0.04f, 0.04f, 0.06f, 0.94f};
constexpr Color kPanel{0.96f, 0.72f, 0.18f, 1};
constexpr Color kInk{0.12f, 0.08f, 0.02f, 1};
constexpr const char* kSource = "#ad";

void Label(const std::string& text, float size, const Rect& box, const FontMetrics& font, const Rect& clip,
           DrawList2D& out) {
  // The layout gets only the box's size, so its pieces come back relative to the box's corner and
  // are shifted by its position below.
  TextLayoutInput in;
  TextRun run;
  run.text = text;
  in.runs = {run};
  in.fontSize = size;
  in.color = kInk;
  in.bold = true;
  in.box = box.size();
  in.alignment = TextAnchor::MiddleCenter;
  in.wrap = false;
  in.truncate = false;
  for (PlacedText p : LayoutText(in, font).pieces) {
    p.position = p.position + box.position();
    out.AddText(std::move(p), clip, kSource);
  }
}

}  // namespace

void PaintAdOverlay(const RewardedAdService& ads, const FontMetrics& font, Vector2 screen, DrawList2D& out) {
  if (!ads.adOnScreen()) return;
  const Rect all{0, 0, screen.x, screen.y};
  out.AddRect(all, kShade, all, kSource);
  const Rect panel{screen.x * 0.25f, screen.y * 0.2f, screen.x * 0.5f, screen.y * 0.6f};
  out.AddRect(panel, kPanel, all, kSource);
  // On a 1000-pixel-high screen the panel is 600 and the unit 60: the heading fills units 0.5 to
  // 3, the countdown 3.5 to 8.5.
  const float unit = panel.height / 10;
  Label("Ad", unit * 1.6f, {panel.x, panel.y + unit * 0.5f, panel.width, unit * 2.5f}, font, all, out);
  if (const std::optional<double> left = ads.secondsLeftOnScreen()) {
    // Rounding up shows 5 for 4.2 seconds left, and 0 only once the time is up.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0, *left)));
    Label(std::to_string(seconds), unit * 4, {panel.x, panel.y + unit * 3.5f, panel.width, unit * 5}, font, all, out);
  }
}

}  // namespace vel
