#pragma once

#include <optional>

#include "platform/json/json_value.h"
#include "platform/math/color.h"

namespace vel {

// A colour in asset data: "#RRGGBB[AA]" or [r, g, b] / [r, g, b, a] with components 0..1.
// Anything else is no colour.
inline std::optional<Color> ReadColor(const JsonValue& j) {
  if (j.is_string()) return HexToColor(j.get<std::string>());
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (auto& c : j)
      if (!c.is_number()) return std::nullopt;
    return Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
  }
  return std::nullopt;
}

}  // namespace vel
