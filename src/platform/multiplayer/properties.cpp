/*
 * Applies change sets to property maps and reads values out of them, choosing by the type each
 * variant holds.
 */
#include "platform/multiplayer/properties.h"

#include <charconv>

namespace vel {

void MergeProperties(Properties& target, const Properties& changes) {
  for (const auto& [key, value] : changes) {
    if (std::holds_alternative<std::monostate>(value)) {
      // A null for a missing key does nothing, so merging never stores a null: {a:1, b:2} changed
      // by {a:null, c:3} becomes {b:2, c:3}.
      if (auto it = target.find(key); it != target.end()) target.erase(it);
    } else {
      target.insert_or_assign(key, value);
    }
  }
}

std::string PropertyText(const PropertyValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const {
      char buffer[32];
      // Writes no terminating zero, so the string is cut at `end`; 0.5f gives "0.5".
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
      return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value);
}

std::optional<std::string> FindTextProperty(const Properties& properties, std::string_view key) {
  auto it = properties.find(key);
  if (it == properties.end()) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  return std::nullopt;
}

}  // namespace vel
