#pragma once

#include "platform/math/vector2.h"

namespace vel {

class RewardedAdService;
class FontMetrics;
struct DrawList2D;

// The rewarded video on screen, drawn over the game and its interface: the screen darkened,
// the ad's panel in the middle and, when the ad has one, its countdown in whole seconds.
// Nothing while no ad plays.
void PaintAdOverlay(const RewardedAdService& ads, const FontMetrics& font, Vector2 screen, DrawList2D& out);

}  // namespace vel
