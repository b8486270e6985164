/*
 * Writes JSON text piece by piece and gives read access to parsed JSON, keeping the nlohmann
 * library out of the header's templates. A Document owns the parsed tree, and a Node is a bare
 * pointer into it, cast back to the library's type on use. Parse comes first, then root(), from
 * which Member and Element walk down. Read problems gather in a ReadContext until Finish joins
 * them into one message.
 */
#include "platform/json/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/http/internal_log.h"
#include "platform/json/json_text.h"

namespace vel {

namespace json_detail {

namespace {

// p must point at a nlohmann::json. A default Node holds null, so exists() has to be checked
// before any call that lands here.
const nlohmann::json& Value(const void* p) { return *static_cast<const nlohmann::json*>(p); }

// Length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  std::size_t left = text.size() - i;
  auto continuation = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
  if (b0 < 0x80) return 1;
  // 0x80 to 0xBF are stray continuation bytes, and 0xC0 and 0xC1 could only start overlong forms,
  // so they all fall through to 0. Testing left first keeps a sequence cut off at the end from
  // being read past.
  if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && continuation(i + 1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3 || !continuation(i + 1) || !continuation(i + 2)) return 0;
    unsigned char b1 = byte(i + 1);
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate halves
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4 || !continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return 0;
    unsigned char b1 = byte(i + 1);
    if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// The shortest text that reads back as the same number (to_chars round-trips floats and doubles).
template <class T>
void AppendChars(std::string& out, T value) {
  // Room for the longest results: 20 characters for the smallest int64 and 24 for a double such as
  // -1.7976931348623157e+308.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// JSON has no infinities or NaN: they are written as null.
template <class T>
void AppendFinite(std::string& out, T value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  AppendChars(out, value);
}

}  // namespace

void AppendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t n = Utf8SequenceLength(text, i);
      if (n == 0) {
        // Only one byte is skipped, so decoding resumes at the very next one: the surrogate bytes
        // ED A0 80 come out as three replacement characters.
        out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

void AppendInteger(std::string& out, std::int64_t value) { AppendChars(out, value); }
void AppendUnsigned(std::string& out, std::uint64_t value) { AppendChars(out, value); }
void AppendNumber(std::string& out, double value) { AppendFinite(out, value); }
// Separate from the double overload so that 0.1f is written as 0.1; widened to double first, it
// would come out as 0.10000000149011612.
void AppendNumber(std::string& out, float value) { AppendFinite(out, value); }

Kind Node::kind() const {
  switch (Value(value_).type()) {
    case nlohmann::json::value_t::boolean: return Kind::Bool;
    // nlohmann's parser types 5 as unsigned, -5 as integer and 5.0 as float, so a reader of whole
    // numbers has to accept all three kinds.
    case nlohmann::json::value_t::number_integer: return Kind::Integer;
    case nlohmann::json::value_t::number_unsigned: return Kind::Unsigned;
    case nlohmann::json::value_t::number_float: return Kind::Float;
    case nlohmann::json::value_t::string: return Kind::String;
    case nlohmann::json::value_t::array: return Kind::Array;
    case nlohmann::json::value_t::object: return Kind::Object;
    default: return Kind::Null;
  }
}

bool Node::AsBool() const { return Value(value_).get<bool>(); }
std::int64_t Node::AsInteger() const { return Value(value_).get<std::int64_t>(); }
std::uint64_t Node::AsUnsigned() const { return Value(value_).get<std::uint64_t>(); }
double Node::AsDouble() const { return Value(value_).get<double>(); }
// Refers into the Document's tree, not to a copy; the library throws type_error when the value is
// not a string.
const std::string& Node::AsString() const { return Value(value_).get_ref<const std::string&>(); }

Node Node::Member(std::string_view name) const {
  const nlohmann::json& object = Value(value_);
  // find returns end() for anything but an object, so asking a number or an array for a member
  // gives a Node that does not exist.
  auto it = object.find(name);
  if (it == object.end()) return Node();
  return Node(&*it);
}

std::size_t Node::size() const { return Value(value_).size(); }
Node Node::Element(std::size_t index) const { return Node(&Value(value_)[index]); }

struct Document::Impl {
  nlohmann::json value;
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Document::~Document() = default;

namespace {

// The library's message without its "[json.exception...] " tag and without the "last read" quote
// of the input, which may hold anything the text held (a password hash in a row answer).
std::string DescribeParseError(std::string_view what) {
  if (auto close = what.find("] "); what.starts_with('[') && close != std::string_view::npos) {
    what.remove_prefix(close + 2);
  }
  std::string message = "not valid JSON: ";
  std::size_t quote = what.find("; last read: '");
  if (quote == std::string_view::npos) {
    message.append(what);
    return message;
  }
  message.append(what.substr(0, quote));
  // Searched from the end, since the quoted input may itself contain this marker. Adding 1 drops
  // the closing quote and keeps the "; expected ..." part.
  std::size_t expected = what.rfind("'; expected ");
  if (expected != std::string_view::npos && expected >= quote) message.append(what.substr(expected + 1));
  return message;
}

}  // namespace

bool Document::Parse(std::string_view text, std::string* error) {
  try {
    impl_->value = ParseJsonText(text, /*ignoreComments=*/false);
    return true;
  } catch (const nlohmann::json::exception& e) {
    std::string message = DescribeParseError(e.what());
    if (error) {
      *error = std::move(message);
    } else {
      internal::LogWarning("JSON " + message);
    }
    // After a failure root() is a null value, not what an earlier Parse left.
    impl_->value = nullptr;
    return false;
  }
}

Node Document::root() const { return Node(&impl_->value); }

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Integer:
    case Kind::Unsigned:
    case Kind::Float: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
  }
  return "a value";
}

void ReadContext::Fail(std::string_view what) {
  std::string line = path.empty() ? std::string("(root)") : path;
  line += ": ";
  line += what;
  errors.push_back(std::move(line));
}

void ReadContext::Mismatch(const char* expected, Kind found) {
  std::string what = "expected ";
  what += expected;
  what += ", found ";
  what += KindName(found);
  Fail(what);
}

bool ReadContext::Finish(std::string* error) const {
  // Success leaves *error untouched. One recorded problem is enough for false, as in "data[0].id:
  // expected an integer, found a string", even though other members were already applied.
  if (errors.empty()) return true;
  std::string joined;
  for (const std::string& line : errors) {
    if (!joined.empty()) joined += "; ";
    joined += line;
  }
  if (error) {
    *error = std::move(joined);
  } else {
    internal::LogWarning("JSON members not read: " + joined);
  }
  return false;
}

}  // namespace json_detail

std::string WrapArrayJson(std::string_view json) {
  // The text goes in unchecked: "null" becomes {"Items":null}, which leaves the vector empty,
  // while an empty text becomes {"Items":}, which does not parse.
  std::string wrapped = "{\"Items\":";
  wrapped.append(json);
  wrapped += '}';
  return wrapped;
}

}  // namespace vel
