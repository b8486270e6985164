/*
 * Translates between key codes and text in both directions. The name table is expanded from the
 * same list as the enumeration, so a code's value is its index in the table. Going from text to
 * code, the input is lower-cased and tried against the enumerator names, then the aliases, then
 * the digit, keypad and mouse patterns; the first match wins.
 */
#include "platform/input/key_code.h"

#include <array>
#include <cctype>
#include <string>

namespace vel {

namespace {

constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
#define VEL_KEY_NAME(name) #name,
    VEL_KEY_CODES(VEL_KEY_NAME)
#undef VEL_KEY_NAME
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, and bytes of non-ASCII names are
  // negative where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Alias {
  std::string_view name;
  KeyCode key;
};

// Descriptive names, lower case.
constexpr Alias kAliases[] = {
    {"left shift", KeyCode::LeftShift},
    {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl},
    {"right ctrl", KeyCode::RightControl},
    {"left alt", KeyCode::LeftAlt},
    {"right alt", KeyCode::RightAlt},
    {"left cmd", KeyCode::LeftCommand},
    {"right cmd", KeyCode::RightCommand},
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},
    {"enter", KeyCode::KeypadEnter},
    {"page up", KeyCode::PageUp},
    {"page down", KeyCode::PageDown},
    {"caps lock", KeyCode::CapsLock},
    {"scroll lock", KeyCode::ScrollLock},
    {"numlock", KeyCode::Numlock},
    {"-", KeyCode::Minus},
    {"=", KeyCode::Equals},
    {"[", KeyCode::LeftBracket},
    {"]", KeyCode::RightBracket},
    {"\\", KeyCode::Backslash},
    {";", KeyCode::Semicolon},
    {"'", KeyCode::Quote},
    {"`", KeyCode::BackQuote},
    {",", KeyCode::Comma},
    {".", KeyCode::Period},
    {"/", KeyCode::Slash},
    {"[.]", KeyCode::KeypadPeriod},
    {"[/]", KeyCode::KeypadDivide},
    {"[*]", KeyCode::KeypadMultiply},
    {"[-]", KeyCode::KeypadMinus},
    {"[+]", KeyCode::KeypadPlus},
    {"[=]", KeyCode::KeypadEquals},
    {"escape", KeyCode::Escape},
};

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  const int i = static_cast<int>(key);
  // Count, or an integer cast from outside the list, would index past the table.
  if (i < 0 || i >= kKeyCodeCount) return "None";
  return kNames[i];
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string lower = Lower(name);
  // "Return" matches here, while "enter" falls through to the aliases and gives KeypadEnter.
  // "None" is a known name too: it yields KeyCode::None, not an empty result.
  for (int i = 0; i < kKeyCodeCount; ++i)
    if (Lower(kNames[i]) == lower) return static_cast<KeyCode>(i);
  for (const Alias& a : kAliases)
    if (a.name == lower) return a.key;
  // "3" is the 3 key, "[3]" keypad 3, "mouse 3" a mouse button.
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (lower[0] - '0'));
  // "[3]" gives Keypad0 + 3, so the ten keypad digits, like Alpha0 to Alpha9 above, must stay
  // consecutive in VEL_KEY_CODES.
  if (lower.size() == 3 && lower[0] == '[' && lower[2] == ']' && lower[1] >= '0' && lower[1] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (lower[1] - '0'));
  if (lower.size() == 7 && lower.starts_with("mouse ") && lower[6] >= '0' && lower[6] <= '6')
    return MouseButtonKey(lower[6] - '0');
  return std::nullopt;
}

std::optional<KeyCode> MouseButtonKey(int button) {
  if (button < 0 || button > 6) return std::nullopt;
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

}  // namespace vel
