#pragma once
// Composite formatting: "{index[,alignment][:specifier]}" items filled from a list of arguments.
//
//   Format("Vida: {0:F1} ({1:P0})", health, fraction)  ->  "Vida: 12.5 (63%)"
//
// Output never depends on the host locale: '.' is the decimal point, ',' groups thousands,
// percentages are written "62.5%" (no blank), booleans "True"/"False", NaN "NaN",
// infinities "Infinity"/"-Infinity".
//
// Numeric specs (letters are case-insensitive unless noted; n is 0..99):
//   (none), G, R   floats: shortest text that reads back to the same value ("0.1", "1E-05",
//                  "1E+17"); a float argument uses float precision, a double double precision.
//   Gn             n significant digits, scientific "E+XX" when the exponent calls for it.
//   Fn  Nn  Pn     n decimals (default 2); N groups thousands; P multiplies by 100, groups,
//                  and appends "%".
//   En             scientific, n decimals (default 6), exponent "E+000"; 'e' gives "e+000".
//   Dn             integers only: at least n digits, zero padded ("{0:D2}" of 7 is "07").
//   Xn  xn         integers only: hexadecimal (upper / lower case) of the value's own width.
//   anything else  a custom pattern: 0 # . , % ‰ E0 E+0 E-0 'quoted' "quoted" \c and up to
//                  three sections "positive;negative;zero" ("+0;-0;0" writes +5, -3, 0).
//
// Rounding. F N P E and custom patterns first take 15 significant digits of a double (7 of a
// float) and then round half away from zero on those digits, so "{0:F2}" and "{0:0.00}" of 0.125
// give "0.13", "{0:F1}" of 12.25 gives "12.3" and "{0:F2}" of 2.675f gives "2.68". Gn rounds the
// exact binary value to n digits, ties to even. A negative value that rounds to zero keeps its
// sign under F N P E ("-0.0") and loses it under a custom pattern. Integers round half away from
// zero.
//
// Strings, booleans and characters ignore the format specifier. Any other type formats through an
// ADL-found `ToString(const T&, std::string_view specifier)` or `ToString(const T&)`; an enum
// without a ToString formats as its integer, and any enum writes its integer for D and X.
//
// A faulty item (index out of range, unclosed brace, stray '}', a specifier that does not apply
// to the argument) never throws: it is copied to the output as written and a warning naming
// the format string is logged once per distinct format string.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vel {

// Shortest round-trip text of a float / double ("1.5", "0.1", "100", "1E-05").
std::string ToString(float value);
std::string ToString(double value);
// The value with one numeric specifier ("F1", "P0", "0.00", ...). A specifier that cannot be used
// returns the shortest text and logs a warning once per format specifier.
std::string ToString(float value, std::string_view specifier);
std::string ToString(double value, std::string_view specifier);

namespace format_detail {
// Integer formatting shared by the templates below; `bits` is the type's width for hex.
std::string FormatSigned(std::int64_t value, int bits, std::string_view specifier);
std::string FormatUnsigned(std::uint64_t value, int bits, std::string_view specifier);

template <class T>
concept PlainInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
    !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;
}  // namespace format_detail

template <format_detail::PlainInteger T>
std::string ToString(T value, std::string_view specifier) {
  if constexpr (std::is_signed_v<T>)
    return format_detail::FormatSigned(static_cast<std::int64_t>(value), int(sizeof(T) * 8), specifier);
  else
    return format_detail::FormatUnsigned(static_cast<std::uint64_t>(value), int(sizeof(T) * 8), specifier);
}
template <format_detail::PlainInteger T>
std::string ToString(T value) {
  return ToString(value, std::string_view{});
}
// Exactly bool (no pointer or integer conversions): "True" / "False".
template <std::same_as<bool> B>
std::string ToString(B value) {
  return value ? "True" : "False";
}

namespace format_detail {
template <class T>
concept HasToStringSpec = requires(const T& v, std::string_view s) {
  { ToString(v, s) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasToString = requires(const T& v) {
  { ToString(v) } -> std::convertible_to<std::string>;
};
template <class T>
concept TextLike = std::is_convertible_v<const T&, std::string_view> ||
    (std::is_array_v<T>&& std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>);
template <class T>
concept CharLike = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;
}  // namespace format_detail

// A type the formatter can print.
template <class T>
concept Formattable = std::is_arithmetic_v<T> || std::is_enum_v<T> || format_detail::TextLike<T> ||
    format_detail::HasToStringSpec<T> || format_detail::HasToString<T>;

// One argument of a Format call. It refers to (does not copy) text and objects, so it lives
// only for the duration of the call that it is built for.
class FormatArg {
public:
  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, FormatArg> && Formattable<std::remove_cvref_t<T>>)
      FormatArg(const T& value) {  // NOLINT: implicit on purpose
    Init(value);
  }

  // Appends the argument's text for `specifier`; false (nothing appended) when the format specifier does not
  // apply to this kind of value.
  bool AppendTo(std::string& out, std::string_view specifier) const;

private:
  using CustomFn = std::string (*)(const void* object, std::string_view specifier);
  enum class Kind : std::uint8_t { Bool, Signed, Unsigned, Char, Float, Double, Text, Custom };

  template <class T>
  void Init(const T& value) {
    using namespace format_detail;
    if constexpr (std::is_same_v<T, bool>) {
      kind_ = Kind::Bool;
      v_.b = value;
    } else if constexpr (CharLike<T>) {
      kind_ = Kind::Char;
      v_.c = static_cast<char32_t>(static_cast<std::make_unsigned_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
      bits_ = std::uint8_t(sizeof(T) * 8);
      if constexpr (std::is_signed_v<T>) {
        kind_ = Kind::Signed;
        v_.i = value;
      } else {
        kind_ = Kind::Unsigned;
        v_.u = value;
      }
    } else if constexpr (std::is_same_v<T, float>) {
      kind_ = Kind::Float;
      v_.f = value;
    } else if constexpr (std::is_floating_point_v<T>) {
      kind_ = Kind::Double;
      v_.d = static_cast<double>(value);
    } else if constexpr (std::is_enum_v<T>) {
      if constexpr (HasToStringSpec<T> || HasToString<T>) {
        SetCustom(value);
      } else {
        using U = std::underlying_type_t<T>;
        bits_ = std::uint8_t(sizeof(U) * 8);
        if constexpr (std::is_signed_v<U>) {
          kind_ = Kind::Signed;
          v_.i = static_cast<U>(value);
        } else {
          kind_ = Kind::Unsigned;
          v_.u = static_cast<U>(value);
        }
      }
    } else if constexpr (std::is_array_v<T>) {
      std::string_view s(value);  // a char array: up to its terminating zero
      kind_ = Kind::Text;
      v_.s = {s.data(), s.size()};
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      if constexpr (std::is_pointer_v<T>) {
        if (value == nullptr) {  // a null C string prints as nothing
          kind_ = Kind::Text;
          v_.s = {"", 0};
          return;
        }
      }
      std::string_view s(value);
      kind_ = Kind::Text;
      v_.s = {s.data(), s.size()};
    } else {
      SetCustom(value);
    }
  }

  template <class T>
  void SetCustom(const T& value) {
    kind_ = Kind::Custom;
    v_.custom.object = &value;
    v_.custom.fn = [](const void* object, std::string_view specifier) -> std::string {
      const T& v = *static_cast<const T*>(object);
      if constexpr (std::is_enum_v<T>) {  // a named enum still writes its number for D and X
        if (!specifier.empty() &&
            (specifier[0] == 'D' || specifier[0] == 'd' || specifier[0] == 'X' || specifier[0] == 'x')) {
          using U = std::underlying_type_t<T>;
          if constexpr (std::is_signed_v<U>)
            return format_detail::FormatSigned(std::int64_t(U(v)), int(sizeof(U) * 8), specifier);
          else
            return format_detail::FormatUnsigned(std::uint64_t(U(v)), int(sizeof(U) * 8), specifier);
        }
      }
      if constexpr (format_detail::HasToStringSpec<T>) {
        return std::string(ToString(v, specifier));
      } else {
        (void)specifier;
        return std::string(ToString(v));
      }
    };
  }

  Kind kind_ = Kind::Text;
  std::uint8_t bits_ = 64;
  union {
    bool b;
    std::int64_t i;
    std::uint64_t u;
    char32_t c;
    float f;
    double d;
    struct {
      const char* data;
      std::size_t size;
    } s;
    struct {
      const void* object;
      CustomFn fn;
    } custom;
  } v_{};
};

// Fills the items of `format` from `args`.
std::string Format(std::string_view format, std::span<const FormatArg> args);
inline std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}
template <class... A>
requires(Formattable<std::remove_cvref_t<A>>&&...) std::string Format(std::string_view format, const A&... args) {
  return Format(format, std::initializer_list<FormatArg>{FormatArg(args)...});
}

}  // namespace vel
