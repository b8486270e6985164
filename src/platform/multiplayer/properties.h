#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace vel {

// A player property value. The empty alternative (null) deletes the key when
// it appears in a change set.
using PropertyValue = std::variant<std::monostate, bool, std::int32_t, float, std::string>;
using Properties = std::map<std::string, PropertyValue, std::less<>>;

// Merges `changes` into `target`; null values remove their key.
void MergeProperties(Properties& target, const Properties& changes);

// The value as text: strings as they are, booleans "True"/"False", numbers in
// their shortest round-trip form, null as "".
std::string PropertyText(const PropertyValue& value);

// The text of a string property, or none when the key is missing or holds another type.
std::optional<std::string> FindTextProperty(const Properties& properties, std::string_view key);

}  // namespace vel
