#pragma once

// Records <-> JSON by field name.
//
// A record lists its fields once, in order:
//
//   struct UserData {
//     int id = -1;
//     std::string nickname;
//     template <class V> void Visit(V& v) { v("id", id); v("nickname", nickname); }
//   };
//
// Field types: bool, integers (int, int64_t, ...), float, double, std::string, nested records,
// std::vector<T> and std::optional<T> of any of these.
//
// Writing: members in visiting order, compact (no spaces), integers in decimal, floats and
// doubles in the shortest text that reads back to the same value, strings escaped per the JSON
// standard (invalid UTF-8 is replaced by U+FFFD), an empty optional as null, a non-finite number
// as null.
//
// Reading: members map to fields by name; unknown members are ignored; an absent member keeps the
// field as it was. null gives nullopt for an optional and keeps any other field as it was (a null
// array element reads as the element type's default). A member of the wrong kind keeps its field
// and is reported; so is an integer out of the field's range or with a fraction (3.0 reads as 3,
// 3.5 is an error), and a number too large for a float. A vector is replaced only when all of its
// elements could be read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vel {

namespace json_detail {

// JSON text output.
void AppendString(std::string& out, std::string_view text);
void AppendInteger(std::string& out, std::int64_t value);
void AppendUnsigned(std::string& out, std::uint64_t value);
void AppendNumber(std::string& out, double value);
void AppendNumber(std::string& out, float value);

enum class Kind { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

// A read-only view of one value of a parsed Document; valid while the Document lives.
class Node {
public:
  Node() = default;
  bool exists() const { return value_ != nullptr; }
  Kind kind() const;
  bool AsBool() const;
  std::int64_t AsInteger() const;
  std::uint64_t AsUnsigned() const;
  double AsDouble() const;  // any number kind
  const std::string& AsString() const;
  Node Member(std::string_view name) const;  // !exists() when absent
  std::size_t size() const;                  // array length
  Node Element(std::size_t index) const;

private:
  friend class Document;
  explicit Node(const void* value) : value_(value) {}
  const void* value_ = nullptr;
};

class Document {
public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  // False with a description in *error when the text is not one well-formed JSON value.
  bool Parse(std::string_view text, std::string* error);
  Node root() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

const char* KindName(Kind kind);

struct ReadContext {
  std::string path;  // of the value being read: "data[0].oro"
  std::vector<std::string> errors;
  void Fail(std::string_view what);
  void Mismatch(const char* expected, Kind found);
  bool Finish(std::string* error) const;  // joins the errors into *error
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class>
inline constexpr bool kUnsupported = false;

struct ProbeVisitor {
  template <class F>
  void operator()(std::string_view, F&) {}
};

template <class T>
concept Record = std::is_class_v<T> && requires(T& record, ProbeVisitor& visitor) {
  record.Visit(visitor);
};

template <class T>
inline constexpr bool kIsInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, char8_t> &&
    !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>;

// The integer in node when it holds one that fits T.
template <class T>
std::optional<T> IntegerIn(const Node& node) {
  switch (node.kind()) {
    case Kind::Integer: {
      std::int64_t v = node.AsInteger();
      if (std::in_range<T>(v)) return static_cast<T>(v);
      return std::nullopt;
    }
    case Kind::Unsigned: {
      std::uint64_t v = node.AsUnsigned();
      if (std::in_range<T>(v)) return static_cast<T>(v);
      return std::nullopt;
    }
    case Kind::Float: {
      double d = node.AsDouble();
      // Below 2^63 in magnitude (exact as a double), and whole.
      constexpr double kLimit = 9223372036854775808.0;
      if (!(d >= -kLimit && d < kLimit) || static_cast<double>(static_cast<std::int64_t>(d)) != d) {
        return std::nullopt;
      }
      std::int64_t v = static_cast<std::int64_t>(d);
      if (std::in_range<T>(v)) return static_cast<T>(v);
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

template <class T>
void WriteValue(std::string& out, const T& value);

struct RecordWriter {
  std::string& out;
  bool first = true;
  template <class F>
  void operator()(std::string_view name, F& field) {
    if (!first) out += ',';
    first = false;
    AppendString(out, name);
    out += ':';
    WriteValue(out, std::as_const(field));
  }
};

template <class T>
void WriteValue(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (kIsInteger<T>) {
    if constexpr (std::is_signed_v<T>) {
      AppendInteger(out, value);
    } else {
      AppendUnsigned(out, value);
    }
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    AppendNumber(out, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    AppendString(out, value);
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      WriteValue(out, *value);
    } else {
      out += "null";
    }
  } else if constexpr (IsVector<T>::value) {
    out += '[';
    bool first = true;
    for (const typename T::value_type& element : value) {
      if (!first) out += ',';
      first = false;
      WriteValue(out, element);
    }
    out += ']';
  } else if constexpr (Record<T>) {
    out += '{';
    RecordWriter writer{out};
    // Visit is declared non-const by records; the writer only reads the fields.
    const_cast<T&>(value).Visit(writer);
    out += '}';
  } else {
    static_assert(kUnsupported<T>, "field type has no JSON form");
  }
}

// Reads node into out. Returns false (out untouched, the reason in ctx) when node holds a value
// of another kind. Member-level problems inside a record are recorded but do not fail the record.
template <class T>
bool ReadValue(const Node& node, T& out, ReadContext& ctx);

struct RecordReader {
  const Node& object;
  ReadContext& ctx;
  template <class F>
  void operator()(std::string_view name, F& field) {
    Node member = object.Member(name);
    if (!member.exists()) return;
    std::size_t mark = ctx.path.size();
    if (!ctx.path.empty()) ctx.path += '.';
    ctx.path += name;
    ReadValue(member, field, ctx);
    ctx.path.resize(mark);
  }
};

template <class T>
bool ReadValue(const Node& node, T& out, ReadContext& ctx) {
  if (node.kind() == Kind::Null) {
    if constexpr (IsOptional<T>::value) out.reset();
    return true;
  }
  if constexpr (std::is_same_v<T, bool>) {
    if (node.kind() != Kind::Bool) {
      ctx.Mismatch("a boolean", node.kind());
      return false;
    }
    out = node.AsBool();
    return true;
  } else if constexpr (kIsInteger<T>) {
    std::optional<T> v = IntegerIn<T>(node);
    if (!v) {
      Kind k = node.kind();
      if (k == Kind::Integer || k == Kind::Unsigned || k == Kind::Float) {
        ctx.Fail("number is not a whole number in the field's range");
      } else {
        ctx.Mismatch("an integer", k);
      }
      return false;
    }
    out = *v;
    return true;
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    Kind k = node.kind();
    if (k != Kind::Integer && k != Kind::Unsigned && k != Kind::Float) {
      ctx.Mismatch("a number", k);
      return false;
    }
    double d = node.AsDouble();
    if constexpr (std::is_same_v<T, float>) {
      // Halfway between the largest float and the next power of two: from here on it is infinite.
      constexpr double kFloatLimit = 0x1.ffffffp+127;
      if (d >= kFloatLimit || d <= -kFloatLimit) {
        ctx.Fail("number is too large for a float");
        return false;
      }
    }
    out = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (node.kind() != Kind::String) {
      ctx.Mismatch("a string", node.kind());
      return false;
    }
    out = node.AsString();
    return true;
  } else if constexpr (IsOptional<T>::value) {
    typename T::value_type value = out ? *out : typename T::value_type{};
    if (!ReadValue(node, value, ctx)) return false;
    out = std::move(value);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (node.kind() != Kind::Array) {
      ctx.Mismatch("an array", node.kind());
      return false;
    }
    T values;
    std::size_t count = node.size();
    values.reserve(count);
    std::size_t mark = ctx.path.size();
    bool ok = true;
    for (std::size_t i = 0; i < count && ok; ++i) {
      ctx.path += '[';
      ctx.path += std::to_string(i);
      ctx.path += ']';
      typename T::value_type element{};
      ok = ReadValue(node.Element(i), element, ctx);
      values.push_back(std::move(element));
      ctx.path.resize(mark);
    }
    if (!ok) return false;
    out = std::move(values);
    return true;
  } else if constexpr (Record<T>) {
    if (node.kind() != Kind::Object) {
      ctx.Mismatch("an object", node.kind());
      return false;
    }
    RecordReader reader{node, ctx};
    out.Visit(reader);
    return true;
  } else {
    static_assert(kUnsupported<T>, "field type has no JSON form");
  }
}

template <class T>
struct ArrayWrapper {
  std::vector<T> Items;
  template <class V>
  void Visit(V& v) {
    v("Items", Items);
  }
};

}  // namespace json_detail

// The record as one compact JSON object.
template <json_detail::Record T>
std::string ToJson(const T& record) {
  std::string out;
  json_detail::WriteValue(out, record);
  return out;
}

// The records as one compact JSON array.
template <class T>
std::string ToJsonArray(const std::vector<T>& records) {
  std::string out;
  json_detail::WriteValue(out, records);
  return out;
}

// Reads a JSON object into record (see the rules at the top). False, with the reasons in *error,
// when the text is not JSON, is not an object, or a member could not be read; the members that
// could be read are applied either way. Without error the reasons are logged as a warning. They
// name members and kinds, never values.
template <json_detail::Record T>
bool FromJson(std::string_view text, T& record, std::string* error = nullptr) {
  json_detail::Document document;
  if (!document.Parse(text, error)) return false;
  json_detail::Node root = document.root();
  json_detail::ReadContext ctx;
  if (root.kind() != json_detail::Kind::Object) {
    ctx.Mismatch("an object", root.kind());
  } else {
    json_detail::ReadValue(root, record, ctx);
  }
  return ctx.Finish(error);
}

// The text `{"Items":` + json + `}`: a JSON array answer made the member "Items" of an object.
std::string WrapArrayJson(std::string_view json);

// Reads a JSON array of records, as the REST interface answers them, by wrapping it with
// WrapArrayJson and reading the member "Items". "[]" and "null" give no records; an empty or
// malformed text is an error. out receives the records read (empty when the array could not be
// read); false, with the reasons in *error, on any error.
template <class T>
bool FromJsonArray(std::string_view text, std::vector<T>& out, std::string* error = nullptr) {
  json_detail::ArrayWrapper<T> wrapper;
  bool ok = FromJson(WrapArrayJson(text), wrapper, error);
  out = std::move(wrapper.Items);
  return ok;
}

}  // namespace vel
