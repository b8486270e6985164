#pragma once

#include <optional>
#include <string_view>

namespace vel {

// Physical keys and mouse buttons. Mouse0..Mouse6 mirror the mouse buttons, so
// GetKey(KeyCode::Mouse0) reads the same state as GetMouseButton(0).
// One list feeds both the enumeration and its name table.
#define VEL_KEY_CODES(X) \
  X(None) X(Backspace) X(Tab) X(Clear) X(Return) X(Pause) X(Escape) X(Space) X(Delete) X(Alpha0) \
  X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9) X(A) \
  X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) X(T) \
  X(U) X(V) X(W) X(X) X(Y) X(Z) X(Keypad0) X(Keypad1) X(Keypad2) X(Keypad3) X(Keypad4) X(Keypad5) \
  X(Keypad6) X(Keypad7) X(Keypad8) X(Keypad9) X(KeypadPeriod) X(KeypadDivide) X(KeypadMultiply) \
  X(KeypadMinus) X(KeypadPlus) X(KeypadEnter) X(KeypadEquals) X(UpArrow) X(DownArrow) X(RightArrow) \
  X(LeftArrow) X(Insert) X(Home) X(End) X(PageUp) X(PageDown) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) \
  X(F7) X(F8) X(F9) X(F10) X(F11) X(F12) X(F13) X(F14) X(F15) X(Minus) X(Equals) X(LeftBracket) \
  X(RightBracket) X(Backslash) X(Semicolon) X(Quote) X(BackQuote) X(Comma) X(Period) X(Slash) \
  X(CapsLock) X(ScrollLock) X(Numlock) X(Print) X(RightShift) X(LeftShift) X(RightControl) \
  X(LeftControl) X(RightAlt) X(LeftAlt) X(RightCommand) X(LeftCommand) X(Menu) X(Mouse0) X(Mouse1) \
  X(Mouse2) X(Mouse3) X(Mouse4) X(Mouse5) X(Mouse6)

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
