#pragma once

#include <optional>
#include <string_view>

namespace vel {

// Physical keys and mouse buttons. Mouse0..Mouse6 mirror the mouse buttons, so
// GetKey(KeyCode::Mouse0) reads the same state as GetMouseButton(0).
// One list feeds both the enumeration and its name table. The list's parameter must not be
// the name of a key: a key of that name would be replaced by the caller's macro.
// clang-format off
#define VEL_KEY_CODES(KEY) \
  KEY(None) KEY(Backspace) KEY(Tab) KEY(Clear) KEY(Return) KEY(Pause) KEY(Escape) KEY(Space) KEY(Delete) KEY(Alpha0) \
  KEY(Alpha1) KEY(Alpha2) KEY(Alpha3) KEY(Alpha4) KEY(Alpha5) KEY(Alpha6) KEY(Alpha7) KEY(Alpha8) KEY(Alpha9) KEY(A) \
  KEY(B) KEY(C) KEY(D) KEY(E) KEY(F) KEY(G) KEY(H) KEY(I) KEY(J) KEY(K) KEY(L) KEY(M) KEY(N) KEY(O) KEY(P) KEY(Q) \
  KEY(R) KEY(S) KEY(T) KEY(U) KEY(V) KEY(W) KEY(X) KEY(Y) KEY(Z) KEY(Keypad0) KEY(Keypad1) KEY(Keypad2) KEY(Keypad3) \
  KEY(Keypad4) KEY(Keypad5) KEY(Keypad6) KEY(Keypad7) KEY(Keypad8) KEY(Keypad9) KEY(KeypadPeriod) KEY(KeypadDivide) \
  KEY(KeypadMultiply) KEY(KeypadMinus) KEY(KeypadPlus) KEY(KeypadEnter) KEY(KeypadEquals) KEY(UpArrow) \
  KEY(DownArrow) KEY(RightArrow) KEY(LeftArrow) KEY(Insert) KEY(Home) KEY(End) KEY(PageUp) KEY(PageDown) KEY(F1) \
  KEY(F2) KEY(F3) KEY(F4) KEY(F5) KEY(F6) KEY(F7) KEY(F8) KEY(F9) KEY(F10) KEY(F11) KEY(F12) KEY(F13) KEY(F14) \
  KEY(F15) KEY(Minus) KEY(Equals) KEY(LeftBracket) KEY(RightBracket) KEY(Backslash) KEY(Semicolon) KEY(Quote) \
  KEY(BackQuote) KEY(Comma) KEY(Period) KEY(Slash) KEY(CapsLock) KEY(ScrollLock) KEY(Numlock) KEY(Print) \
  KEY(RightShift) KEY(LeftShift) KEY(RightControl) KEY(LeftControl) KEY(RightAlt) KEY(LeftAlt) KEY(RightCommand) \
  KEY(LeftCommand) KEY(Menu) KEY(Mouse0) KEY(Mouse1) KEY(Mouse2) KEY(Mouse3) KEY(Mouse4) KEY(Mouse5) KEY(Mouse6)
// clang-format on

enum class KeyCode : int {
#define VEL_KEY_ENUMERATOR(name) name,
  VEL_KEY_CODES(VEL_KEY_ENUMERATOR)
#undef VEL_KEY_ENUMERATOR
      Count  // not a key: the size of per-key tables
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// "W", "Space", "LeftShift", "F1", "Alpha3", "Mouse0" (the enumerator's name).
std::string_view KeyCodeName(KeyCode key);
// Accepts the enumerator names in any letter case ("w", "LEFTSHIFT") and the usual
// descriptive names: "left shift", "right ctrl", "up", "enter", "page down", "[3]" (keypad 3),
// "3" (the 3 key), "mouse 0". Nothing for an unknown name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

// Mouse button 0..6 as its key, or nothing.
std::optional<KeyCode> MouseButtonKey(int button);

}  // namespace vel
