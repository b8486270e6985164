#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/input/input_backend.h"
#include "platform/math/vector2.h"

namespace vel {

class Engine;
class GameObject;

// Keyboard stand-ins for the on-screen controls, for playing at a desk: the stick keys
// (W A S D and the arrows) hold a finger on the scene's joystick (an object with a component
// registered as "Joystick") pushed toward their direction, and the action keys hold a finger
// on the on-screen button whose name holds the action's word:
//   Space Jump, F Attack, R Roar, E Eat, Q Drink, C Crouch, Z Sleep, Left Shift Run, B Dash,
//   V Precise.
// The fingers are ordinary touches, so the controls react exactly as to a player's touch.
class KeyControls {
public:
  static constexpr int kStickFinger = 20;
  static constexpr int kFirstButtonFinger = 21;

  struct Binding {
    KeyCode key;
    std::string word;  // matched against object names, ignoring case
  };
  static const std::vector<Binding>& bindings();

  // Reads the key events of this poll (others are ignored) and queues the touches they cause.
  // Call once per frame, with or without events.
  void Process(Engine& engine, const std::vector<InputEvent>& events, InputQueue& queue);

  // The screen point (pixels from the bottom-left) a finger on the joystick is pushed to for a
  // direction of -1..1 on each axis, and where the finger on a button goes.
  static std::optional<Vector2> StickPoint(const GameObject& joystick, Vector2 direction);
  static std::optional<Vector2> ButtonPoint(const GameObject& button);
  // The first active on-screen joystick / button for the word; null when none.
  static GameObject* FindJoystick(Engine& engine);
  static GameObject* FindButton(Engine& engine, const std::string& word);

private:
  struct Held {
    KeyCode key;
    Ref<GameObject> target;
    Vector2 at;
    int finger;
  };
  Vector2 StickDirection() const;
  bool IsHeld(KeyCode key) const;

  std::vector<KeyCode> keys_;  // stick and action keys held now
  bool stickDown_ = false;
  bool movePending_ = false;
  Ref<GameObject> stick_;
  Vector2 stickAt_;
  std::vector<Held> buttons_;
};

}  // namespace vel
