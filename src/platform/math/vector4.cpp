/*
 * Gives Vector4 its text form; the plain overload and the stream operator both end in the one that
 * takes a format.
 */
#include "platform/math/vector4.h"

#include <ostream>

#include "platform/math/format.h"

namespace vel {

std::string ToString(const Vector4& v) { return ToString(v, "F2"); }
std::string ToString(const Vector4& v, std::string_view format) {
  const float values[] = {v.x, v.y, v.z, v.w};
  return math_format::Tuple(values, 4, math_format::DecimalsFromFormat(format));
}
std::ostream& operator<<(std::ostream& os, const Vector4& v) { return os << ToString(v); }

}  // namespace vel
