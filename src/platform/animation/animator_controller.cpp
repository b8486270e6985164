/*
 * Builds animator controllers in code or from JSON and turns their names into indexes and hashes.
 * Both routes end in Prepare, which checks the whole controller and sets the prepared flag only
 * after the last check has passed. The Add methods clear that flag again, so Prepare must run
 * after the last of them. JSON travels from text or a resource into FromJson, which reads
 * parameters, then shared clips, then layers that may refer to those clips, and finally calls
 * Prepare. Reading errors are thrown inside the helpers and leave the public functions as a null
 * result with a message.
 */
#include "platform/animation/animator_controller.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/resources.h"
#include "platform/json/json_text.h"
#include "platform/log/log.h"

// Controller file format ("Animators/<name>.json"):
//
// { "name": "Rex",
//   "parameters": [ { "name": "Move", "type": "Int", "default": 0 },    // Int, Float, Bool, Trigger
//                   { "name": "Attack", "type": "Bool" } ],
//   "clips": [ { "name": "Rex|Walk", "length": 1.2, "loop": true,          // shared by states
//                "curves": [ { "path": "Rex/Spine0",
//                              "keys": [ { "time": 0, "rotation": [0, 10, 0],      // Euler or x,y,z,w
//                                          "position": [0, 1, 0] } ] } ] } ],  // position optional
//   "layers": [ { "name": "Base Layer", "weight": 1, "defaultState": "Rex|Idle",
//                 "states": [ { "name": "Rex|Idle", "length": 2, "loop": true,   // own clip, named as the state
//                               "clip": "Rex|Walk" (or an inline clip object),  // instead of length/loop
//                               "speed": 1, "speedParameter": "", "tag": "",
//                               "transitions": [ TRANSITION, ... ] } ],
//                 "anyState": [ TRANSITION, ... ] } ] }
//
// A file with one layer may put "states", "anyState" and "defaultState" at the top instead.
// TRANSITION: { "to": "Rex|Walk", "conditions": [ { "parameter": "Move", "mode": "Equals",
//               "threshold": 1 } or [ "Move", "Equals", 1 ] ], "hasExitTime": false,
//               "exitTime": 0.75, "duration": 0.25, "fixedDuration": true, "offset": 0,
//               "canTransitionToSelf": false }
// Condition modes: If, IfNot, Greater, Less, Equals, NotEqual. Unknown keys are errors.

namespace vel {

using nlohmann::json;

// Creates layers up to the requested index, so callers may name a layer that does not exist yet.
// Index 2 on an empty controller creates "Base Layer", "Layer 1" and "Layer 2"; any of them left
// without states makes Prepare fail. A negative index means layer 0.
AnimatorControllerLayer& AnimatorController::Layer(int index) {
  if (index < 0) index = 0;
  while (static_cast<int>(layers.size()) <= index) {
    layers.emplace_back();
    // The size already counts the new layer, hence the minus one. The first layer keeps the
    // default name from the struct.
    if (layers.size() > 1) layers.back().name = "Layer " + std::to_string(layers.size() - 1);
  }
  // The caller gets a mutable layer, so indexes resolved earlier can no longer be relied on.
  prepared_ = false;
  return layers[index];
}

// The default value stays zero or false; callers set it through the returned reference, which a
// later AddParameter may invalidate when the vector grows.
AnimatorControllerParameter& AnimatorController::AddParameter(std::string parameterName,
                                                              AnimatorControllerParameterType type) {
  prepared_ = false;
  parameters.push_back({std::move(parameterName), type});
  return parameters.back();
}

// Gives the state a clip of its own that has timing but no curves, then hands over to the overload
// taking a clip.
AnimatorState& AnimatorController::AddState(std::string stateName, float length, bool loop, int layer) {
  auto clip = std::make_shared<AnimationClip>();
  // Copied, not moved: stateName is still needed for the state itself in the return line.
  clip->name = stateName;
  clip->length = length;
  clip->loop = loop;
  return AddState(std::move(stateName), std::move(clip), layer);
}

// A null clip is accepted; the state then lasts 1 s per cycle and does not loop. Empty or repeated
// names are not refused here but later in Prepare.
AnimatorState& AnimatorController::AddState(std::string stateName, std::shared_ptr<const AnimationClip> clip,
                                            int layer) {
  AnimatorControllerLayer& l = Layer(layer);
  AnimatorState s;
  s.name = std::move(stateName);
  s.clip = std::move(clip);
  l.states.push_back(std::move(s));
  return l.states.back();
}

// The source state must already exist in this layer, because it is looked up now. The destination
// is only stored as a name and resolved in Prepare, so it may be added later.
AnimatorStateTransition& AnimatorController::AddTransition(std::string_view from, std::string to, int layer) {
  AnimatorControllerLayer& l = Layer(layer);
  for (AnimatorState& s : l.states)
    if (s.name == from) {
      s.transitions.emplace_back();
      s.transitions.back().destination = std::move(to);
      return s.transitions.back();
    }
  // Unknown source: Prepare reports it; the caller's edits go to a discarded transition.
  buildErrors_.push_back("layer '" + l.name + "': a transition leaves state '" + std::string(from) +
                         "', which does not exist");
  // Reset on each miss so that edits made through an earlier discarded reference do not show up in
  // this one. The recorded build error stays in the list, so Prepare keeps failing on this
  // controller.
  discarded_ = AnimatorStateTransition{};
  return discarded_;
}

AnimatorStateTransition& AnimatorController::AddAnyStateTransition(std::string to, int layer) {
  AnimatorControllerLayer& l = Layer(layer);
  l.anyStateTransitions.emplace_back();
  l.anyStateTransitions.back().destination = std::move(to);
  return l.anyStateTransitions.back();
}

// Each byte is XORed in before the multiplication, which wraps modulo 2^32. Empty text returns the
// starting value, -2128831035 as an int, so a state without a tag does not get a tag hash of 0.
int AnimatorNameHash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  // Unsigned bytes matter: a signed char above 127 would be sign-extended and change the upper
  // bits of the hash for non-ASCII names.
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// Linear search with exact, case-sensitive comparison. The index is a position in the public list,
// so reordering or removing parameters makes stored indexes stale until Prepare runs again.
int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  return -1;
}

// A layer index out of range gives -1, the same answer as an unknown state, so callers need only
// one test.
int AnimatorController::FindState(int layer, std::string_view stateName) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[layer].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindLayerOfState(std::string_view stateName) const {
  for (size_t l = 0; l < layers.size(); ++l)
    if (FindState(static_cast<int>(l), stateName) >= 0) return static_cast<int>(l);
  return -1;
}

namespace {

bool IsNumeric(AnimatorControllerParameterType t) {
  return t == AnimatorControllerParameterType::Int || t == AnimatorControllerParameterType::Float;
}

// Resolves one transition in place and checks its values. On failure it writes the complete
// message itself, which is why `where` already carries the controller and layer names and Prepare
// just returns false.
bool PrepareTransition(AnimatorController& c, int layer, AnimatorStateTransition& t, const std::string& where,
                       std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = where + ": " + why;
    return false;
  };
  // Only the transition's own layer is searched, so a transition cannot lead into another layer
  // even if the state name exists there.
  t.destinationIndex = c.FindState(layer, t.destination);
  if (t.destinationIndex < 0) return fail("destination state '" + t.destination + "' does not exist");
  // With neither a condition nor an exit time, nothing would say when the transition should fire.
  if (t.conditions.empty() && !t.hasExitTime) return fail("has neither conditions nor an exit time");
  // The finite test comes along because NaN < 0 is false, so the range test alone would let NaN
  // through.
  if (!std::isfinite(t.duration) || t.duration < 0) return fail("duration must be 0 or more");
  if (!std::isfinite(t.exitTime) || t.exitTime < 0) return fail("exit time must be 0 or more");
  if (!std::isfinite(t.offset)) return fail("offset must be a number");
  for (AnimatorCondition& cond : t.conditions) {
    cond.parameterIndex = c.FindParameter(cond.parameter);
    if (cond.parameterIndex < 0) return fail("condition parameter '" + cond.parameter + "' does not exist");
    const auto type = c.parameters[cond.parameterIndex].type;
    const bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
    const bool isBool =
        type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
    // The mode and the parameter must be of the same family. If on an Int gives boolMode true and
    // isBool false, so it fails; Greater on a Float gives false and false, and the numeric type
    // passes.
    if (boolMode != isBool || (!boolMode && !IsNumeric(type)))
      return fail("condition on '" + cond.parameter + "' uses a mode that does not fit its type");
  }
  return true;
}

}  // namespace

// Can be run again after edits, since the indexes and hashes are recomputed each time. A failure
// may leave some of them updated, so they count only while prepared() is true. Direct edits to the
// public lists do not clear the flag; call Prepare again after making them.
bool AnimatorController::Prepare(std::string* error) {
  prepared_ = false;
  auto fail = [&](const std::string& why) {
    if (error) *error = "controller '" + name + "': " + why;
    return false;
  };
  // Only the first build error is reported, before anything else is checked.
  if (!buildErrors_.empty()) return fail(buildErrors_.front());
  // Duplicates are refused before any lookup by name, because FindParameter returns the first
  // match and a second parameter of that name could never be reached.
  std::set<std::string, std::less<>> seen;
  for (auto& p : parameters) {
    if (p.name.empty()) return fail("a parameter has no name");
    if (!seen.insert(p.name).second) return fail("parameter '" + p.name + "' is declared twice");
  }
  if (layers.empty()) return fail("has no layers");
  for (size_t l = 0; l < layers.size(); ++l) {
    AnimatorControllerLayer& layer = layers[l];
    const std::string lw = "layer '" + layer.name + "'";
    if (layer.states.empty()) return fail(lw + " has no states");
    std::set<std::string, std::less<>> names;
    for (AnimatorState& s : layer.states) {
      if (s.name.empty()) return fail(lw + ": a state has no name");
      if (!names.insert(s.name).second) return fail(lw + ": state '" + s.name + "' is declared twice");
      // Written as a negated >= so that NaN, for which every ordered comparison is false, is
      // refused as well. Zero passes, and length() treats it as 1 s.
      if (s.clip && !(s.clip->length >= 0)) return fail(lw + ": state '" + s.name + "' has a negative clip length");
      if (!std::isfinite(s.speed)) return fail(lw + ": state '" + s.name + "' has a speed that is not a number");
      // Layer "Base Layer" with state "Rex|Walk" gives "Base Layer.Rex|Walk". The path must be
      // built before it is hashed below.
      s.fullPath = layer.name + "." + s.name;
      s.nameHash = AnimatorNameHash(s.name);
      s.fullPathHash = AnimatorNameHash(s.fullPath);
      s.tagHash = AnimatorNameHash(s.tag);
      // Clears an index left by an earlier Prepare; -1 means that no parameter scales the speed.
      s.speedParameterIndex = -1;
      if (!s.speedParameter.empty()) {
        s.speedParameterIndex = FindParameter(s.speedParameter);
        if (s.speedParameterIndex < 0 ||
            parameters[s.speedParameterIndex].type != AnimatorControllerParameterType::Float)
          return fail(lw + ": state '" + s.name + "': speed parameter '" + s.speedParameter +
                      "' is not a float parameter");
      }
    }
    // Falling back to index 0 is valid because a layer without states was refused above.
    layer.defaultStateIndex = layer.defaultState.empty() ? 0 : FindState(static_cast<int>(l), layer.defaultState);
    if (layer.defaultStateIndex < 0) return fail(lw + ": default state '" + layer.defaultState + "' does not exist");
    // A second pass over the states, so that duplicate names in the whole layer are ruled out
    // before destinations are resolved by name.
    for (AnimatorState& s : layer.states)
      for (AnimatorStateTransition& t : s.transitions)
        if (!PrepareTransition(
                *this, static_cast<int>(l), t,
                "controller '" + name + "' " + lw + ": transition '" + s.name + "' -> '" + t.destination + "'", error))
          return false;
    for (AnimatorStateTransition& t : layer.anyStateTransitions)
      if (!PrepareTransition(
              *this, static_cast<int>(l), t,
              "controller '" + name + "' " + lw + ": transition from any state -> '" + t.destination + "'", error))
        return false;
  }
  // Clips are shared and const: sorting their keys is the loader's (or builder's) job, checked here.
  for (auto& layer : layers)
    for (auto& s : layer.states)
      if (s.clip)
        for (const BoneCurve& curve : s.clip->curves) {
          // Strict comparison, so two keys with the same time still count as sorted.
          auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
          if (!std::is_sorted(curve.rotations.begin(), curve.rotations.end(), byTime) ||
              !std::is_sorted(curve.positions.begin(), curve.positions.end(), byTime))
            return fail("clip '" + s.clip->name + "': keys of '" + curve.path + "' are not in time order");
        }
  // Set only here, after the last check; each early return above leaves it false.
  prepared_ = true;
  return true;
}

// ------------------------------------------------------------------ JSON

namespace {

// Carries a finished message, location included, from any depth of the readers up to FromJson,
// which catches it. It must not be thrown outside that try block.
struct ParseError {
  std::string message;
};

// Refuses misspelt keys, which would otherwise silently leave a default in place. It also proves
// that the value is an object, which the later find and value calls rely on, so it has to run
// first.
void CheckKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where) {
  if (!j.is_object()) throw ParseError{where + ": expected an object"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
      throw ParseError{where + ": unknown key '" + it.key() + "'"};
}

// The fallback applies only when the key is absent. A key that is present but of an unusable type,
// including an explicit null, is an error.
template <class T>
T Get(const json& j, const char* key, T fallback, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  try {
    return it->get<T>();
  } catch (const json::exception&) {
    throw ParseError{where + ": '" + key + "' has the wrong type"};
  }
}

// An element that is not a number throws a json::exception rather than a ParseError; FromJson
// catches that too, but its message then names only the file.
Vector3 ReadVector3(const json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 3) throw ParseError{where + ": expected three numbers"};
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The array length selects the form: three numbers are Euler angles, four are x, y, z, w. The four
// are normalised so that values rounded by hand still give a unit rotation.
Quaternion ReadRotation(const json& j, const std::string& where) {
  if (j.is_array() && j.size() == 3) return Quaternion::Euler(ReadVector3(j, where));
  if (j.is_array() && j.size() == 4)
    return Quaternion(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()).normalized();
  throw ParseError{where + ": a rotation is three Euler angles or four quaternion numbers"};
}

// Reads both the shared clips and those written inline in a state. Without "length" and "loop" a
// clip lasts 1 s and loops; without "curves" it only provides timing.
std::shared_ptr<AnimationClip> ReadClip(const json& j, const std::string& where) {
  CheckKeys(j, {"name", "length", "loop", "curves"}, where);
  auto clip = std::make_shared<AnimationClip>();
  clip->name = Get<std::string>(j, "name", "", where);
  if (clip->name.empty()) throw ParseError{where + ": a clip needs a name"};
  clip->length = Get<float>(j, "length", 1.0f, where);
  clip->loop = Get<bool>(j, "loop", true, where);
  if (!(clip->length >= 0)) throw ParseError{where + ": clip '" + clip->name + "' has a negative length"};
  if (auto it = j.find("curves"); it != j.end()) {
    for (const json& c : *it) {
      const std::string cw = where + " clip '" + clip->name + "'";
      CheckKeys(c, {"path", "keys"}, cw);
      BoneCurve curve;
      curve.path = Get<std::string>(c, "path", "", cw);
      if (curve.path.empty()) throw ParseError{cw + ": a curve needs a bone path"};
      for (const json& k : c.value("keys", json::array())) {
        const std::string kw = cw + " curve '" + curve.path + "'";
        CheckKeys(k, {"time", "rotation", "position"}, kw);
        const float t = Get<float>(k, "time", 0.0f, kw);
        // Rotation and position go to separate lists, so a key may carry either one and the two
        // lists may differ in length.
        if (k.contains("rotation")) curve.rotations.push_back({t, ReadRotation(k["rotation"], kw)});
        if (k.contains("position")) curve.positions.push_back({t, ReadVector3(k["position"], kw)});
      }
      auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
      // Prepare refuses unsorted keys, so they are ordered here. Being stable, the sort keeps file
      // order at equal times: keys at 1, 0, 1 become 0, 1, 1 with the two at 1 in the order
      // written.
      std::stable_sort(curve.rotations.begin(), curve.rotations.end(), byTime);
      std::stable_sort(curve.positions.begin(), curve.positions.end(), byTime);
      clip->curves.push_back(std::move(curve));
    }
  }
  return clip;
}

// The match is exact and case-sensitive. An absent "mode" arrives as empty text and is refused
// here as unknown.
AnimatorConditionMode ReadMode(const std::string& text, const std::string& where) {
  static const std::pair<const char*, AnimatorConditionMode> modes[] = {
      {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
      {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
      {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
  for (auto& [name, mode] : modes)
    if (text == name) return mode;
  throw ParseError{where + ": unknown condition mode '" + text + "'"};
}

// Checks only the shape of the transition. Whether the destination and parameters exist, and
// whether the ranges and modes fit, is left to Prepare, since states further down the file have
// not been read yet.
AnimatorStateTransition ReadTransition(const json& j, const std::string& where) {
  CheckKeys(
      j, {"to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration", "offset", "canTransitionToSelf"},
      where);
  AnimatorStateTransition t;
  t.destination = Get<std::string>(j, "to", "", where);
  if (t.destination.empty()) throw ParseError{where + ": a transition needs 'to'"};
  const std::string tw = where + " -> '" + t.destination + "'";
  t.hasExitTime = Get<bool>(j, "hasExitTime", false, tw);
  t.exitTime = Get<float>(j, "exitTime", 0.75f, tw);
  t.duration = Get<float>(j, "duration", 0.25f, tw);
  t.hasFixedDuration = Get<bool>(j, "fixedDuration", true, tw);
  t.offset = Get<float>(j, "offset", 0.0f, tw);
  t.canTransitionToSelf = Get<bool>(j, "canTransitionToSelf", false, tw);
  for (const json& c : j.value("conditions", json::array())) {
    AnimatorCondition cond;
    if (c.is_array()) {
      // The element types are tested before they are read so that a bad list gets this message
      // instead of a general JSON error. [ "Attack", "If" ] is valid and gets threshold 0.
      if (c.size() < 2 || c.size() > 3 || !c[0].is_string() || !c[1].is_string() ||
          (c.size() == 3 && !c[2].is_number()))
        throw ParseError{tw + ": a condition list is [parameter, mode, threshold]"};
      cond.parameter = c[0].get<std::string>();
      cond.mode = ReadMode(c[1].get<std::string>(), tw);
      cond.threshold = c.size() == 3 ? c[2].get<float>() : 0.0f;
    } else {
      CheckKeys(c, {"parameter", "mode", "threshold"}, tw);
      cond.parameter = Get<std::string>(c, "parameter", "", tw);
      cond.mode = ReadMode(Get<std::string>(c, "mode", "", tw), tw);
      cond.threshold = Get<float>(c, "threshold", 0.0f, tw);
    }
    t.conditions.push_back(std::move(cond));
  }
  return t;
}

// Appends states and any-state transitions to a layer whose name is already set, as the name goes
// into each message. The caller must have run CheckKeys on `j`, because the allowed keys differ
// between a file's top level and a "layers" entry.
void ReadLayer(const json& j, AnimatorControllerLayer& layer, const std::vector<std::shared_ptr<AnimationClip>>& clips,
               const std::string& where) {
  const std::string lw = where + " layer '" + layer.name + "'";
  layer.defaultState = Get<std::string>(j, "defaultState", "", lw);
  for (const json& s : j.value("states", json::array())) {
    CheckKeys(s, {"name", "clip", "length", "loop", "speed", "speedParameter", "tag", "transitions"}, lw);
    AnimatorState state;
    state.name = Get<std::string>(s, "name", "", lw);
    if (state.name.empty()) throw ParseError{lw + ": a state needs a name"};
    const std::string sw = lw + " state '" + state.name + "'";
    // A state has three forms: "clip" as a name or an inline object, "length"/"loop" for a clip of
    // its own, or none of these, which leaves the clip null.
    if (auto c = s.find("clip"); c != s.end()) {
      if (s.contains("length") || s.contains("loop")) throw ParseError{sw + ": give either 'clip' or 'length'/'loop'"};
      if (c->is_string()) {
        const std::string clipName = c->get<std::string>();
        auto found = std::find_if(clips.begin(), clips.end(), [&](auto& k) { return k->name == clipName; });
        if (found == clips.end()) throw ParseError{sw + ": clip '" + clipName + "' is not in 'clips'"};
        // Shares the clip object instead of copying it, so states naming the same clip point to
        // the same keys.
        state.clip = *found;
      } else {
        state.clip = ReadClip(*c, sw);
      }
    } else if (s.contains("length") || s.contains("loop")) {
      auto clip = std::make_shared<AnimationClip>();
      clip->name = state.name;
      clip->length = Get<float>(s, "length", 1.0f, sw);
      clip->loop = Get<bool>(s, "loop", true, sw);
      state.clip = clip;
    }
    state.speed = Get<float>(s, "speed", 1.0f, sw);
    state.speedParameter = Get<std::string>(s, "speedParameter", "", sw);
    state.tag = Get<std::string>(s, "tag", "", sw);
    for (const json& t : s.value("transitions", json::array())) state.transitions.push_back(ReadTransition(t, sw));
    layer.states.push_back(std::move(state));
  }
  for (const json& t : j.value("anyState", json::array()))
    layer.anyStateTransitions.push_back(ReadTransition(t, lw + " any state"));
}

// The only place where reading errors are caught. The controller is returned only once prepared;
// on failure the partly built one is released and the result is null.
std::shared_ptr<AnimatorController> FromJson(const json& j, const std::string& fileName, std::string* error) {
  try {
    CheckKeys(j, {"name", "parameters", "clips", "layers", "states", "anyState", "defaultState"}, fileName);
    auto c = std::make_shared<AnimatorController>();
    // Without a "name" the controller takes the file name minus its folder and extension, so
    // "Animators/Rex.json" gives "Rex".
    c->name = Get<std::string>(j, "name", std::filesystem::path(fileName).stem().string(), fileName);
    for (const json& p : j.value("parameters", json::array())) {
      CheckKeys(p, {"name", "type", "default"}, fileName);
      AnimatorControllerParameter param;
      param.name = Get<std::string>(p, "name", "", fileName);
      const std::string pw = fileName + " parameter '" + param.name + "'";
      const std::string type = Get<std::string>(p, "type", "", pw);
      if (type == "Int") {
        param.type = AnimatorControllerParameterType::Int;
        param.defaultInt = Get<int>(p, "default", 0, pw);
      } else if (type == "Float") {
        param.type = AnimatorControllerParameterType::Float;
        param.defaultFloat = Get<float>(p, "default", 0.0f, pw);
      } else if (type == "Bool") {
        param.type = AnimatorControllerParameterType::Bool;
        param.defaultBool = Get<bool>(p, "default", false, pw);
      } else if (type == "Trigger") {
        param.type = AnimatorControllerParameterType::Trigger;
        if (p.contains("default")) throw ParseError{pw + ": a trigger has no default"};
      } else {
        throw ParseError{pw + ": type must be Int, Float, Bool or Trigger"};
      }
      c->parameters.push_back(std::move(param));
    }
    // Read before the layers, since states look clips up by name in this list. Inline clips are
    // not added to it, so other states cannot refer to them.
    std::vector<std::shared_ptr<AnimationClip>> clips;
    for (const json& k : j.value("clips", json::array())) {
      clips.push_back(ReadClip(k, fileName));
      // Compares the newest clip with those before it. Writing i + 1 < size leaves the loop empty
      // for the first clip.
      for (size_t i = 0; i + 1 < clips.size(); ++i)
        if (clips[i]->name == clips.back()->name)
          throw ParseError{fileName + ": clip '" + clips.back()->name + "' is declared twice"};
    }
    const bool topLevel = j.contains("states") || j.contains("anyState") || j.contains("defaultState");
    if (topLevel && j.contains("layers"))
      throw ParseError{fileName + ": give 'layers' or top-level 'states', not both"};
    if (topLevel) {
      // This layer keeps the struct's defaults, "Base Layer" and weight 1. A top-level "weight" is
      // not among the allowed keys, so setting one needs the "layers" form.
      c->layers.emplace_back();
      ReadLayer(j, c->layers.back(), clips, fileName);
    } else {
      for (const json& l : j.value("layers", json::array())) {
        CheckKeys(l, {"name", "weight", "defaultState", "states", "anyState"}, fileName);
        AnimatorControllerLayer& layer = c->layers.emplace_back();
        // The size already includes this layer, so unnamed layers become "Base Layer", "Layer 1"
        // and so on, the same names that Layer() gives.
        layer.name = Get<std::string>(
            l, "name", c->layers.size() == 1 ? "Base Layer" : "Layer " + std::to_string(c->layers.size() - 1),
            fileName);
        layer.defaultWeight = Get<float>(l, "weight", 1.0f, fileName);
        ReadLayer(l, layer, clips, fileName);
      }
    }
    std::string why;
    // Also catches a file with neither "layers" nor top-level states, which arrives here with an
    // empty layer list.
    if (!c->Prepare(&why)) throw ParseError{fileName + ": " + why};
    return c;
  } catch (const ParseError& e) {
    if (error) *error = e.message;
  } catch (const json::exception& e) {
    if (error) *error = fileName + ": " + e.what();
  }
  return nullptr;
}

}  // namespace

// Malformed text is reported here, before FromJson runs, and content errors are reported there.
// `fileName` is not opened; it serves for messages and as the fallback controller name.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, const std::string& fileName,
                                                            std::string* error) {
  json j;
  try {
    j = ParseJsonText(text, /*ignoreComments=*/true);
  } catch (const json::exception& e) {
    if (error) *error = fileName + ": " + e.what();
    return nullptr;
  }
  return FromJson(j, fileName, error);
}

// Every failure goes through `fail`, which logs under a key made from the path and returns null.
// Success converts to a pointer to const, so holders must copy the controller to change it.
std::shared_ptr<const AnimatorController> LoadAnimatorController(Resources& resources, std::string_view path) {
  const std::string p(path);
  auto fail = [&](const std::string& why) -> std::shared_ptr<const AnimatorController> {
    Debug::LogErrorOnce(&resources, "controller:" + p, "Animator controller '" + p + "' could not be loaded: " + why);
    return nullptr;
  };
  // The empty test must come first, because front() on an empty string is undefined. A leading
  // slash is refused since joining an absolute path would replace "Animators" altogether.
  // Subfolders are allowed: "Pets/Rex" becomes "Animators/Pets/Rex.json".
  if (p.empty() || p.find("..") != std::string::npos || p.front() == '/') return fail("not a store path");
  const std::filesystem::path rel = std::filesystem::path("Animators") / (p + ".json");
  std::string error;
  auto j = resources.ReadJson(rel, &error);
  if (!j) return fail(error);
  auto c = FromJson(*j, (resources.root() / rel).string(), &error);
  if (!c) return fail(error);
  return c;
}

}  // namespace vel
