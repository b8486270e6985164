#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"

namespace vel {

class Resources;

// Stable 32-bit name hash (FNV-1a) of the state records; Animator::StringToHash.
int AnimatorNameHash(std::string_view text);

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// If / IfNot test a bool or trigger; Greater / Less an int or float; Equals / NotEqual an int
// (or a float, compared exactly).
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
  int parameterIndex = -1;  // set by Prepare
};

// A way from one state (or from any state) to another. It fires when all its conditions hold
// and, with `hasExitTime`, when the source state's normalised time passes `exitTime` (below 1:
// in every cycle; 1 or more: once, at that time). Triggers named in its conditions are used up
// when it fires.
//
// `duration` is in seconds when `hasFixedDuration` (the default), else a fraction of the source
// state's length. During it both states play and the pose blends from source to destination;
// a duration of 0 switches at once. `offset` is the normalised time the destination starts at.
struct AnimatorStateTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0.75f;
  float duration = 0.25f;
  bool hasFixedDuration = true;
  float offset = 0;
  // Any-state transitions only: whether it may restart the state it leads to.
  bool canTransitionToSelf = false;
  int destinationIndex = -1;  // set by Prepare

  AnimatorStateTransition& When(std::string parameter, AnimatorConditionMode mode, float threshold = 0) {
    conditions.push_back({mode, std::move(parameter), threshold});
    return *this;
  }
  AnimatorStateTransition& ExitTime(float normalized) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
  }
  AnimatorStateTransition& Duration(float value, bool fixed = true) {
    duration = value;
    hasFixedDuration = fixed;
    return *this;
  }
};

struct AnimatorState {
  std::string name;                           // as the game names it: "Rex|Walk"
  std::shared_ptr<const AnimationClip> clip;  // none: a state that only holds time (length 1 s)
  float speed = 1;
  std::string speedParameter;  // a float parameter multiplying `speed`, when named
  std::string tag;
  std::vector<AnimatorStateTransition> transitions;
  int speedParameterIndex = -1;  // set by Prepare
  // Set by Prepare for the animator's state records: "<layer>.<name>" and the hashes of the name,
  // that path and the tag.
  std::string fullPath;
  int nameHash = 0, fullPathHash = 0, tagHash = 0;

  // Seconds of one cycle: the clip's length, or 1 without a clip (or with a zero length).
  float length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
  bool loop() const { return clip ? clip->loop : false; }
};

struct AnimatorControllerLayer {
  std::string name = "Base Layer";
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;  // checked before the state's own
  std::string defaultState;                                  // empty: the first state
  float defaultWeight = 1;                                   // layers above the first override the bones they animate
  int defaultStateIndex = -1;                                // set by Prepare
};

// The state machine an Animator runs: parameters, and per layer its states and transitions.
// Built in code or loaded from "Animators/<name>.json"; `Prepare` checks it and resolves the
// names (an Animator prepares a copy of an unprepared controller itself).
class AnimatorController {
public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;

  // Building in code. The references returned stay valid until the next Add to the same list.
  AnimatorControllerParameter& AddParameter(std::string parameterName, AnimatorControllerParameterType type);
  AnimatorState& AddState(std::string stateName, float length, bool loop, int layer = 0);
  AnimatorState& AddState(std::string stateName, std::shared_ptr<const AnimationClip> clip, int layer = 0);
  AnimatorStateTransition& AddTransition(std::string_view from, std::string to, int layer = 0);
  AnimatorStateTransition& AddAnyStateTransition(std::string to, int layer = 0);

  // Checks names, types and values and resolves the indexes; on failure `error` names the
  // layer, state, transition or parameter at fault and the controller stays unprepared.
  bool Prepare(std::string* error = nullptr);
  bool prepared() const { return prepared_; }

  int FindParameter(std::string_view parameterName) const;
  int FindState(int layer, std::string_view stateName) const;
  // The first layer holding the state, or -1.
  int FindLayerOfState(std::string_view stateName) const;

private:
  AnimatorControllerLayer& Layer(int index);
  bool prepared_ = false;
  std::vector<std::string> buildErrors_;
  AnimatorStateTransition discarded_;
};

// Parses controller JSON (see the file format in animator_controller.cpp) and prepares it.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, const std::string& fileName,
                                                            std::string* error);
// Loads "Animators/<path>.json" under the asset root; null and one error line per path when it
// is missing or wrong.
std::shared_ptr<const AnimatorController> LoadAnimatorController(Resources& resources, std::string_view path);

}  // namespace vel
