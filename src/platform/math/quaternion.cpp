/*
 * Builds unit quaternions from angles, axes and directions, blends between them and reads angles
 * back out. LookRotation goes through an orthonormal basis and falls back on FromToRotation, which
 * in turn uses AngleAxis for opposite directions. Most of the trigonometry runs in double and is
 * narrowed to float at the end. Blending and angle measurement treat q and -q as the same rotation
 * and expect unit inputs, while the conversions to angles normalise first. Input without a usable
 * length generally yields identity.
 */
#include "platform/math/quaternion.h"

#include <cmath>
#include <ostream>

#include "platform/math/format.h"

namespace vel {
namespace {

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

struct Basis {
  double m[3][3];  // m[row][column]; columns are the rotated x, y, z axes
};

// Orthonormal basis to quaternion, picking the best-conditioned formula.
Quaternion FromBasis(const Basis& b) {
  const auto& m = b.m;
  // For a rotation the trace equals 4w² - 1, so a positive trace means |w| > 0.5 and a divisor s
  // above 2. The other branches pick the largest diagonal entry for the same reason. A half turn
  // about x has diagonal (1, -1, -1): the trace formula would divide by 0, whereas the x branch
  // gets s = 4 and x = 1.
  const double trace = m[0][0] + m[1][1] + m[2][2];
  double x, y, z, w;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    w = 0.25 * s;
    x = (m[2][1] - m[1][2]) / s;
    y = (m[0][2] - m[2][0]) / s;
    z = (m[1][0] - m[0][1]) / s;
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
    w = (m[2][1] - m[1][2]) / s;
    x = 0.25 * s;
    y = (m[0][1] + m[1][0]) / s;
    z = (m[0][2] + m[2][0]) / s;
  } else if (m[1][1] > m[2][2]) {
    const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
    w = (m[0][2] - m[2][0]) / s;
    x = (m[0][1] + m[1][0]) / s;
    y = 0.25 * s;
    z = (m[1][2] + m[2][1]) / s;
  } else {
    const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
    w = (m[1][0] - m[0][1]) / s;
    x = (m[0][2] + m[2][0]) / s;
    y = (m[1][2] + m[2][1]) / s;
    z = 0.25 * s;
  }
  // Removes the small length error left by a basis built from rounded float vectors.
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  return Quaternion(static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
                    static_cast<float>(w / n));
}

// Degrees into [0, 360), also after rounding to float.
float Wrap360(double degrees) {
  double r = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input, so -90 arrives here as -90 and becomes 270.
  if (r < 0) r += 360.0;
  float f = static_cast<float>(r);
  // A tiny negative angle such as -1E-9 becomes just under 360 in double, then rounds up to 360 as
  // a float.
  if (f >= 360.0f) f = 0.0f;
  return f;
}

// Same rotation, opposite sign; the blends use it to take the shorter way round.
Quaternion Negated(Quaternion q) { return {-q.x, -q.y, -q.z, -q.w}; }

// Most bone bends turn about one or two axes, so a zero half angle is common: sin(+-0) is +-0
// and cos(+-0) is 1 exactly, as the library gives them, without the call.
void SinCos(double h, double& s, double& c) {
  if (h == 0) {
    s = h;
    c = 1;
    return;
  }
  s = std::sin(h);
  c = std::cos(h);
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  // Quaternions hold half angles. The product order applies z first, then x, then y.
  const double hx = x * kDeg2Rad * 0.5, hy = y * kDeg2Rad * 0.5, hz = z * kDeg2Rad * 0.5;
  double sx, cx, sy, cy, sz, cz;
  SinCos(hx, sx, cx);
  SinCos(hy, sy, cy);
  SinCos(hz, sz, cz);
  // qy * qx * qz expanded.
  const double qx = cy * sx * cz + sy * cx * sz;
  const double qy = sy * cx * cz - cy * sx * sz;
  const double qz = cy * cx * sz - sy * sx * cz;
  const double qw = cy * cx * cz + sy * sx * sz;
  return {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
  const double length = std::sqrt(static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                                  static_cast<double>(axis.z) * axis.z);
  if (length < 1E-12) return identity;
  const double half = angle * kDeg2Rad * 0.5;
  // Dividing by length here normalises the axis, so its scale does not matter. Axis (0, 2, 0) with
  // 180 degrees gives s = 0.5 and y = 1.
  const double s = std::sin(half) / length;
  return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
          static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f == Vector3::zero) return identity;
  const Vector3 u = up.normalized();
  Vector3 r = Vector3::Cross(u, f);
  const float rLength = r.magnitude();
  // With up missing or parallel to forward the cross product has no usable direction. The shortest
  // turn onto f is used instead, and up has no say in the roll.
  if (u == Vector3::zero || rLength < 1E-06f) return FromToRotation(Vector3::forward, f);
  // r is shorter than 1 unless up is perpendicular to f. Once it is unit length, Cross(f, r) is
  // too, and the three columns form the orthonormal basis FromBasis needs.
  r /= rLength;
  const Vector3 trueUp = Vector3::Cross(f, r);
  Basis b{};
  const Vector3 columns[3] = {r, trueUp, f};
  for (int c = 0; c < 3; ++c) {
    b.m[0][c] = columns[c].x;
    b.m[1][c] = columns[c].y;
    b.m[2][c] = columns[c].z;
  }
  return FromBasis(b);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a == Vector3::zero || b == Vector3::zero) return identity;
  const double d = Vector3::Dot(a, b);
  // For nearly opposite vectors both the cross product and 1 + d approach zero, leaving no
  // reliable axis. A half turn about some perpendicular does the job.
  if (d < -0.999999) return AngleAxis(180.0f, Vector3::Perpendicular(a));
  const Vector3 c = Vector3::Cross(a, b);
  // (cross, 1 + dot) points along the half-angle quaternion, so normalising it avoids
  // trigonometric calls. Perpendicular inputs give a cross length of 1 and w = 1, both 0.7071
  // after dividing: 90 degrees.
  const double w = 1.0 + d;
  const double n = std::sqrt(static_cast<double>(c.x) * c.x + static_cast<double>(c.y) * c.y +
                             static_cast<double>(c.z) * c.z + w * w);
  return {static_cast<float>(c.x / n), static_cast<float>(c.y / n), static_cast<float>(c.z / n),
          static_cast<float>(w / n)};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  double d = Dot(a, b);
  if (d < 0) {
    b = Negated(b);
    d = -d;
  }
  double wa, wb;
  // As theta nears 0 the division by sin(theta) becomes unstable, so linear weights take over; the
  // final Normalize restores unit length.
  if (d > 0.9995) {
    wa = 1.0 - t;
    wb = t;
  } else {
    const double theta = std::acos(d);
    const double s = std::sin(theta);
    wa = std::sin((1.0 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Normalize({static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                    static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  // Same short-way rule as SlerpUnclamped. The weights are linear, so the turning speed varies
  // slightly along the way.
  if (Dot(a, b) < 0.0f) b = Negated(b);
  const float s = 1.0f - t;
  return Normalize({s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value makes q and -q count as equal, and the cap keeps a dot rounded above 1 from
  // turning acos into NaN.
  const float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
  // Differences below roughly 0.16 degrees read as 0, which makes RotateTowards snap to its
  // target.
  if (d > 0.999999f) return 0.0f;
  return static_cast<float>(std::acos(static_cast<double>(d)) * 2.0 * kRad2Deg);
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  // Prevents overshoot and a division by zero below. With 90 degrees to go and a step of 30, t is
  // 1/3; a negative step turns away from the target.
  if (angle == 0.0f || maxDegreesDelta >= angle) return to;
  return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Quaternion Quaternion::Inverse(Quaternion q) {
  const float n = Dot(q, q);
  if (!(n > 0.0f)) return identity;
  // Dividing by the squared length inverts non-unit input too: (0, 0, 0, 2) gives w = 2 / 4 = 0.5.
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
  const double n = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                             static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w);
  // The negated test sends NaN to identity along with near-zero lengths.
  if (!(n > 1E-12)) return identity;
  return {static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n),
          static_cast<float>(q.w / n)};
}

Vector3 Quaternion::eulerAngles() const {
  // Expanding qy * qx * qz with half angles (p, y, r) / 2 and pitch in [-90, 90] gives
  //   (w + x, y - z) = (cos + sin)(p/2) * (cos, sin)((y - r) / 2)
  //   (w - x, y + z) = (cos - sin)(p/2) * (cos, sin)((y + r) / 2)
  // Both factors are non-negative, so their lengths give the pitch and their directions give
  // yaw -/+ roll. Unlike matrix-element formulas this stays exact next to the poles: an angle
  // that becomes ill-defined there is multiplied by a vanishing length in the rotation too.
  const Quaternion q = normalized();
  const double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
  const double plus = std::sqrt((qw + qx) * (qw + qx) + (qy - qz) * (qy - qz));
  const double minus = std::sqrt((qw - qx) * (qw - qx) + (qy + qz) * (qy + qz));
  // The difference is 2 sin(p/2) and the sum 2 cos(p/2), so atan2 yields half the pitch. At 90
  // degrees plus is 1.4142 and minus 0, giving 45, doubled to 90.
  const double pitch = 2.0 * std::atan2(plus - minus, plus + minus);
  const double halfDifference = std::atan2(qy - qz, qw + qx);
  const double halfSum = std::atan2(qy + qz, qw - qx);
  double yaw, roll;
  if (minus < 1E-6) {
    // Straight down: only yaw - roll is defined; give it all to yaw.
    yaw = 2.0 * halfDifference;
    roll = 0.0;
  } else if (plus < 1E-6) {
    // Straight up: only yaw + roll is defined.
    yaw = 2.0 * halfSum;
    roll = 0.0;
  } else {
    // The half sum and half difference of yaw and roll add up to yaw and subtract to roll.
    yaw = halfSum + halfDifference;
    roll = halfSum - halfDifference;
  }
  // Wrapping means a pitch of -30 is returned as 330.
  return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  const Quaternion q = normalized();
  const double s =
      std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y + static_cast<double>(q.z) * q.z);
  // Without a vector part there is no axis to recover, so a fixed one is paired with angle 0.
  if (s < 1E-7) {
    angle = 0.0f;
    axis = Vector3::right;
    return;
  }
  // s is not negative, so the angle lies in 0 to 360. A negative w gives more than a half turn: s
  // = 0.7071 with w = -0.7071 yields 270.
  angle = static_cast<float>(2.0 * std::atan2(s, static_cast<double>(q.w)) * kRad2Deg);
  axis = {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
}

std::string ToString(const Quaternion& q) { return ToString(q, "F2"); }
std::string ToString(const Quaternion& q, std::string_view format) {
  const float values[] = {q.x, q.y, q.z, q.w};
  return math_format::Tuple(values, 4, math_format::DecimalsFromFormat(format));
}
std::ostream& operator<<(std::ostream& os, const Quaternion& q) { return os << ToString(q); }

}  // namespace vel
