/*
 * Translates SDL keyboard, text, mouse and touch events into entries of an InputQueue. Translate
 * switches on the event type, maps keys through KeyFromSdl and converts positions from SDL's
 * top-left origin to drawable pixels counted from the bottom left. That conversion uses the sizes
 * last given to SetSizes, so they must be set before positions mean anything and again after a
 * resize. Between events the translator remembers whether the left button is down and which number
 * each finger on the screen has, so that touches begin, move and end under one id.
 */
#include "platform/window/sdl_events.h"

#include <SDL.h>

namespace vel {

// Runs of keys are mapped by their offset from the first one, which relies on KeyCode listing the
// same keys consecutively in the same order. Keys without such a run go through the switch.
std::optional<KeyCode> KeyFromSdl(std::int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) {
    // SDLK_c is two past SDLK_a, so it becomes KeyCode::A + 2.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  }
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  // A range of its own because SDL's codes for F13 and up do not follow on from F12.
  if (k >= SDLK_F13 && k <= SDLK_F15) return static_cast<KeyCode>(static_cast<int>(KeyCode::F13) + (k - SDLK_F13));
  // SDL puts keypad 0 after keypad 9, so 0 cannot join this range and is handled in the switch.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_CLEAR: return KeyCode::Clear;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_QUOTE: return KeyCode::Quote;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_CAPSLOCK: return KeyCode::CapsLock;
    case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
    case SDLK_NUMLOCKCLEAR: return KeyCode::Numlock;
    case SDLK_PRINTSCREEN: return KeyCode::Print;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RGUI: return KeyCode::RightCommand;
    case SDLK_LGUI: return KeyCode::LeftCommand;
    case SDLK_MENU:
    case SDLK_APPLICATION: return KeyCode::Menu;
    // Translate queues nothing for such a key but still reports the event as input.
    default: return std::nullopt;
  }
}

// Sizes of zero or less become 1, which keeps the division by the window size in ToPixels and in
// relative motion valid.
void SdlEventTranslator::SetSizes(Vector2 window, Vector2 drawable) {
  window_ = {window.x > 0 ? window.x : 1, window.y > 0 ? window.y : 1};
  drawable_ = {drawable.x > 0 ? drawable.x : 1, drawable.y > 0 ? drawable.y : 1};
}

// Scales from window to drawable units and flips y. With an 800x600 window and a 1600x1200
// drawable, (100, 50) becomes (200, 1100).
Vector2 SdlEventTranslator::ToPixels(float x, float y) const {
  const float sx = drawable_.x / window_.x, sy = drawable_.y / window_.y;
  return {x * sx, drawable_.y - y * sy};
}

// The result tells whether the event was of an input kind, not whether something was queued:
// repeats, unknown buttons and emulated mouse events return true with no entry.
bool SdlEventTranslator::Translate(const SDL_Event& e, InputQueue& queue) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key makes SDL send further key-downs; dropping them leaves one down entry per
      // press.
      if (e.key.repeat) return true;
      if (auto key = KeyFromSdl(e.key.keysym.sym)) queue.QueueKey(*key, e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_TEXTINPUT: queue.QueueText(e.text.text); return true;
    case SDL_MOUSEMOTION: {
      // SDL also reports touches as mouse events under this id. The finger events below handle
      // them, so taking these as well would count a touch twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      const float sx = drawable_.x / window_.x, sy = drawable_.y / window_.y;
      if (relativeMouse) {
        // A difference needs the scale and the sign change but no offset by the drawable height.
        queue.QueueMouseDelta({static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy});
        return true;
      }
      const Vector2 p = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      queue.QueueMouseMove(p);
      // The mouse acts as a finger only while the left button is held; plain hovering sends no
      // touch.
      if (leftHeld_) queue.QueueTouch(kMouseFinger, TouchPhase::Moved, p);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      int button = -1;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: button = 0; break;
        case SDL_BUTTON_RIGHT: button = 1; break;
        case SDL_BUTTON_MIDDLE: button = 2; break;
        case SDL_BUTTON_X1: button = 3; break;
        case SDL_BUTTON_X2: button = 4; break;
        default: break;
      }
      if (button < 0) return true;
      const Vector2 p = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // Queued before the button so that the click is read at its own position. A locked cursor
      // has no position to report.
      if (!relativeMouse) queue.QueueMouseMove(p);
      queue.QueueMouseButton(button, down);
      // Comparing with the remembered state keeps Began and Ended paired: a release whose press
      // was not seen here produces no touch.
      if (button == 0 && down != leftHeld_) {
        leftHeld_ = down;
        queue.QueueTouch(kMouseFinger, down ? TouchPhase::Began : TouchPhase::Ended, p);
      }
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // SDL reports flipped scrolling with opposite signs, so this brings both settings to one
      // direction.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      queue.QueueScroll({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window, so the drawable size alone converts
      // them. On 1600x1200, (0.25, 0.25) becomes (400, 900).
      const Vector2 p{e.tfinger.x * drawable_.x, drawable_.y - e.tfinger.y * drawable_.y};
      auto it = fingers_.find(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        if (it == fingers_.end()) {
          auto used = [&](int id) {
            for (const auto& [sdl, ours] : fingers_)
              if (ours == id) return true;
            return false;
          };
          // Takes the lowest free number: with 1 and 3 in use the next finger gets 2. Starting at
          // 1 leaves 0 to the mouse.
          int id = 1;
          while (used(id)) ++id;
          it = fingers_.emplace(e.tfinger.fingerId, id).first;
        }
        queue.QueueTouch(it->second, TouchPhase::Began, p);
      } else if (it != fingers_.end()) {
        // The number is released after the Ended entry is queued, since that entry still needs it.
        // Motion or release of an untracked finger is ignored.
        queue.QueueTouch(it->second, e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, p);
        if (e.type == SDL_FINGERUP) fingers_.erase(it);
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace vel
