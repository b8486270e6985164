/*
 * Plays a controller's state machine and writes the resulting pose into the transforms below the
 * object. A new controller passes through SetController, which resets the runtime state in
 * Initialize and then finds bones and curves in Bind. Each Evaluate takes up a changed controller,
 * advances every layer's clock and transitions, and then blends the layers bone by bone. Parameter
 * values, layer records and curve rows are held by index in parallel with the controller's own
 * lists, so they have to be rebuilt whenever the controller changes. The rest pose has to be put
 * back before Bind runs, since Bind records whatever pose the transforms have at that moment.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animation_module.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace vel {

namespace {
const char* TypeName(AnimatorControllerParameterType t) {
  switch (t) {
    case AnimatorControllerParameterType::Float: return "Float";
    case AnimatorControllerParameterType::Int: return "Int";
    case AnimatorControllerParameterType::Bool: return "Bool";
    case AnimatorControllerParameterType::Trigger: return "Trigger";
  }
  return "?";
}
// Minus infinity is the default argument of Play and the cross fades and stands for "no time
// given"; plus infinity does not match.
bool IsMinusInfinity(float v) { return std::isinf(v) && v < 0; }
}  // namespace

// The name test keeps an empty record, whose tagHash is just the initial 0, from matching a tag
// that happens to hash to 0.
bool AnimatorStateInfo::IsTag(std::string_view tag) const {
  return !name.empty() && tagHash == Animator::StringToHash(tag);
}

// Bytes are read as unsigned char so that values above 127 do not sign-extend into the hash. The
// multiplication wraps modulo 2^32, and the final cast makes about half of all hashes negative, so
// compare them for equality only.
int Animator::StringToHash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// ------------------------------------------------------------------ controller and binding

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  // The controller is shared and const, so an unprepared one is prepared in a private copy and its
  // other holders see no change.
  if (c && !c->prepared()) {
    auto copy = std::make_shared<AnimatorController>(*c);
    std::string error;
    if (copy->Prepare(&error)) {
      c = std::move(copy);
    } else {
      Debug::LogError(Format("Animator on '{0}': {1}", gameObject().name(), error));
      c = nullptr;
    }
  }
  // The public field and ctrl_ have to end up with the same pointer, including the prepared copy
  // or null after a failure. Otherwise SyncController would see a difference on each call and set
  // the controller again, losing all states and parameters.
  controller.ptr = c;
  Initialize(std::move(c));
  if (ctrl_) Bind();
}

// Resets everything that depends on the controller and leaves the animator unbound; the caller
// binds afterwards. The old pose is undone first because that needs the old bones_, and
// paramIndex_ is emptied because its indexes belong to the previous controller.
void Animator::Initialize(std::shared_ptr<const AnimatorController> c) {
  RestoreRestPose();
  bones_.clear();
  curveRowOf_.clear();
  curveRows_.clear();
  bound_ = false;
  ctrl_ = std::move(c);
  paramIndex_.clear();
  values_.clear();
  layers_.clear();
  if (!ctrl_) return;
  for (const auto& p : ctrl_->parameters) values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
  for (size_t l = 0; l < ctrl_->layers.size(); ++l) {
    LayerRuntime r;
    r.current = ctrl_->layers[l].defaultStateIndex;
    // The first layer is the base the others blend onto, so its own defaultWeight is ignored.
    r.weight = l == 0 ? 1.0f : ctrl_->layers[l].defaultWeight;
    layers_.push_back(r);
  }
}

// Collects the bones, records their current local pose as the rest pose, and then maps each
// state's curves to bones. Indexes in curveRows_ refer to positions in bones_, so the bone list
// must be complete before the rows are built.
void Animator::Bind() {
  bones_.clear();
  curveRowOf_.clear();
  curveRows_.clear();
  bound_ = false;
  if (!ctrl_) return;
  Transform& self = transform();
  // Builds the path by walking up to this object: a Hand below Arm below this object gives
  // "Arm/Hand". This object itself has an empty path and gives nothing, as does a transform
  // outside the hierarchy.
  auto pathOf = [&](Transform* t) -> std::optional<std::string> {
    std::string path;
    for (Transform* p = t; p; p = p->parent()) {
      if (p == &self) return path.empty() ? std::nullopt : std::optional<std::string>(path);
      path = path.empty() ? p->gameObject().name() : p->gameObject().name() + "/" + path;
    }
    return std::nullopt;  // not below this object
  };
  std::vector<std::string> paths;  // of bones_, only needed to match the curves
  // A transform reached twice is kept once, with the path it was first added under. bones_ and
  // paths grow together, so one index serves both.
  auto add = [&](Transform* t, std::string path) {
    for (const Bone& b : bones_)
      if (b.transform.get() == t) return;
    bones_.push_back({Ref<Transform>(t), t->localRotation(), t->localPosition(), false});
    paths.push_back(std::move(path));
  };

  // Curves go before the skeletons so that a bone keeps the path exactly as a curve spells it; the
  // matching below compares these strings.
  for (const auto& layer : ctrl_->layers)
    for (const auto& state : layer.states) {
      if (!state.clip) continue;
      for (const BoneCurve& curve : state.clip->curves) {
        Transform* t = self.Find(curve.path);
        if (!t) {
          // The path is part of the key, so each missing bone is reported once even when many
          // states animate it.
          Debug::LogWarningOnce(this, "bone:" + curve.path,
                                Format("Animator on '{0}': bone '{1}' not found", gameObject().name(), curve.path));
          continue;
        }
        add(t, curve.path);
      }
    }
  for (SkinnedMeshRenderer* skin : gameObject().GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
    if (!skin->bones.empty()) {
      // Bones outside this object's hierarchy have no path and are left out, so this animator does
      // not write them.
      for (const Ref<Transform>& b : skin->bones)
        if (b)
          if (auto p = pathOf(b.get())) add(b.get(), *p);
    } else if (skin->rootBone) {
      // Depth-first walk with an explicit stack. Children are pushed in reverse, so for children A
      // and B the stack pops A first and bones are added in hierarchy order, parents before
      // children.
      std::vector<Transform*> stack{skin->rootBone.get()};
      while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (auto p = pathOf(t)) add(t, *p);
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
      }
    }
  }

  curveRowOf_.resize(ctrl_->layers.size());
  std::vector<int> row;
  for (size_t l = 0; l < ctrl_->layers.size(); ++l) {
    const auto& states = ctrl_->layers[l].states;
    // States without a clip, or whose clip matches no bone, keep -1 and store no row.
    curveRowOf_[l].assign(states.size(), -1);
    for (size_t s = 0; s < states.size(); ++s) {
      if (!states[s].clip) continue;
      const auto& curves = states[s].clip->curves;
      row.assign(bones_.size(), -1);
      bool movesSome = false;
      for (size_t b = 0; b < bones_.size(); ++b)
        for (size_t c = 0; c < curves.size(); ++c)
          if (curves[c].path == paths[b]) {
            row[b] = static_cast<int>(c);
            movesSome = true;
            // One clip with positions is enough to mark the bone for all states. A state without
            // them then writes the rest position, so no offset of an earlier clip remains.
            if (!curves[c].positions.empty()) bones_[b].writesPosition = true;
            break;
          }
      if (!movesSome) continue;
      // The row number is taken before the row is appended: with 3 bones and 6 entries already
      // stored, the new row is 6 / 3 = 2 and starts at entry 6.
      curveRowOf_[l][s] = static_cast<int>(curveRows_.size() / std::max<size_t>(bones_.size(), 1));
      curveRows_.insert(curveRows_.end(), row.begin(), row.end());
    }
  }
  // Bound once and kept: no spare capacity.
  bones_.shrink_to_fit();
  curveRows_.shrink_to_fit();
  bound_ = true;
}

// Positions are put back only where WritePose may have changed them, so a position set by other
// code on the remaining bones survives. Bones whose reference gives no transform are skipped.
void Animator::RestoreRestPose() {
  for (const Bone& b : bones_)
    if (Transform* t = b.transform.get()) {
      t->SetLocalRotation(b.restRotation);
      if (b.writesPosition) t->SetLocalPosition(b.restPosition);
    }
}

// Compares pointers only, so a controller edited in place is not noticed. When nothing changed
// this costs a single comparison, which is why each setter can afford it.
void Animator::SyncController() {
  if (controller.ptr != ctrl_) SetController(controller.ptr);
}

void Animator::Rebind() {
  // Setting a waiting controller already resets and binds, so doing it again below would be wasted
  // work.
  if (controller.ptr != ctrl_) {
    SetController(controller.ptr);
    return;
  }
  // Initialize puts the bones back to rest before Bind captures them; without that the animated
  // pose would become the new rest pose.
  Initialize(ctrl_);
  if (ctrl_) Bind();
}

// ------------------------------------------------------------------ parameters

int Animator::ParameterIndex(std::string_view name, AnimatorControllerParameterType wanted, const char* call) const {
  // Gives the index into ctrl_->parameters and values_, or -1 after a warning. Callers must test
  // for -1 before they index.
  if (!ctrl_) {
    Debug::LogWarningOnce(this, "no-controller", Format("Animator on '{0}' has no controller", gameObject().name()));
    return -1;
  }
  return CheckParameter(ctrl_->FindParameter(name), name, wanted, call);
}

int Animator::ParameterIndex(const AnimatorParam& p, AnimatorControllerParameterType wanted, const char* call) const {
  // Goes through the named form only for its warning and -1; nothing is cached without a
  // controller.
  if (!ctrl_) return ParameterIndex(p.name(), wanted, call);
  const auto id = static_cast<size_t>(p.id());
  // The cache grows to fit the largest id used: id 5 on an empty cache makes six entries, all
  // unresolved but the one looked up next.
  if (id >= paramIndex_.size()) paramIndex_.resize(id + 1, kUnresolved);
  // A missing name is stored as -1, which differs from kUnresolved (-2), so absent parameters are
  // not searched for again either.
  if (paramIndex_[id] == kUnresolved) paramIndex_[id] = ctrl_->FindParameter(p.name());
  return CheckParameter(paramIndex_[id], p.name(), wanted, call);
}

int Animator::CheckParameter(int i, std::string_view name, AnimatorControllerParameterType wanted,
                             const char* call) const {
  if (i < 0) {
    Debug::LogWarningOnce(this, "param:" + std::string(name),
                          Format("Animator on '{0}': parameter '{1}' does not exist", gameObject().name(), name));
    return -1;
  }
  const auto type = ctrl_->parameters[i].type;
  auto boolish = [](AnimatorControllerParameterType t) {
    return t == AnimatorControllerParameterType::Bool || t == AnimatorControllerParameterType::Trigger;
  };
  // Bool and Trigger share the field b and may stand in for each other, so SetBool on a trigger
  // works. Float and Int use separate fields and must match exactly.
  if (type != wanted && !(boolish(type) && boolish(wanted))) {
    Debug::LogWarningOnce(this, "type:" + std::string(name),
                          Format("Animator on '{0}': {1} used on parameter '{2}', which is of type {3}",
                                 gameObject().name(), call, name, TypeName(type)));
    return -1;
  }
  return i;
}

void Animator::SetFloat(std::string_view name, float value) {
  // Syncing comes before the lookup, as it may replace values_ and the index has to belong to the
  // new controller.
  SyncController();
  const int i = ParameterIndex(name, AnimatorControllerParameterType::Float, "SetFloat");
  if (i >= 0) values_[i].f = value;
}
float Animator::GetFloat(std::string_view name) const {
  const int i = ParameterIndex(name, AnimatorControllerParameterType::Float, "GetFloat");
  return i >= 0 ? values_[i].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
  SyncController();
  const int i = ParameterIndex(name, AnimatorControllerParameterType::Int, "SetInteger");
  if (i >= 0) values_[i].i = value;
}
int Animator::GetInteger(std::string_view name) const {
  const int i = ParameterIndex(name, AnimatorControllerParameterType::Int, "GetInteger");
  return i >= 0 ? values_[i].i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  SyncController();
  const int i = ParameterIndex(name, AnimatorControllerParameterType::Bool, "SetBool");
  if (i >= 0) values_[i].b = value;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = ParameterIndex(name, AnimatorControllerParameterType::Bool, "GetBool");
  return i >= 0 && values_[i].b;
}
void Animator::SetTrigger(std::string_view name) {
  SyncController();
  const int i = ParameterIndex(name, AnimatorControllerParameterType::Trigger, "SetTrigger");
  // The flag stays set until a transition that tests it starts or ResetTrigger clears it, so a
  // trigger set too early waits for its moment.
  if (i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  SyncController();
  const int i = ParameterIndex(name, AnimatorControllerParameterType::Trigger, "ResetTrigger");
  if (i >= 0) values_[i].b = false;
}
// Asks about the name alone, whatever its type, and logs nothing, which makes it fit for probing.
bool Animator::HasParameter(std::string_view name) const { return ctrl_ && ctrl_->FindParameter(name) >= 0; }

// The handle forms mirror the named ones above: same syncing, same warnings, same results.
void Animator::SetFloat(const AnimatorParam& p, float value) {
  SyncController();
  const int i = ParameterIndex(p, AnimatorControllerParameterType::Float, "SetFloat");
  if (i >= 0) values_[i].f = value;
}
float Animator::GetFloat(const AnimatorParam& p) const {
  const int i = ParameterIndex(p, AnimatorControllerParameterType::Float, "GetFloat");
  return i >= 0 ? values_[i].f : 0.0f;
}
void Animator::SetInteger(const AnimatorParam& p, int value) {
  SyncController();
  const int i = ParameterIndex(p, AnimatorControllerParameterType::Int, "SetInteger");
  if (i >= 0) values_[i].i = value;
}
int Animator::GetInteger(const AnimatorParam& p) const {
  const int i = ParameterIndex(p, AnimatorControllerParameterType::Int, "GetInteger");
  return i >= 0 ? values_[i].i : 0;
}
void Animator::SetBool(const AnimatorParam& p, bool value) {
  SyncController();
  const int i = ParameterIndex(p, AnimatorControllerParameterType::Bool, "SetBool");
  if (i >= 0) values_[i].b = value;
}
bool Animator::GetBool(const AnimatorParam& p) const {
  const int i = ParameterIndex(p, AnimatorControllerParameterType::Bool, "GetBool");
  return i >= 0 && values_[i].b;
}

// ------------------------------------------------------------------ layers and records

bool Animator::CheckLayer(int layer, const char* call) const {
  if (!ctrl_) {
    Debug::LogWarningOnce(this, "no-controller", Format("Animator on '{0}' has no controller", gameObject().name()));
    return false;
  }
  if (layer < 0 || layer >= layerCount()) {
    Debug::LogWarningOnce(
        this, "layer:" + std::to_string(layer),
        Format("Animator on '{0}': {1} asked for layer {2}, which does not exist", gameObject().name(), call, layer));
    return false;
  }
  return true;
}

float Animator::GetLayerWeight(int layer) const {
  return CheckLayer(layer, "GetLayerWeight") ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  SyncController();
  // The first layer always counts fully.
  if (CheckLayer(layer, "SetLayerWeight") && layer > 0) layers_[layer].weight = Mathf::Clamp01(weight);
}

// Gives null for any index out of range without a warning. Callers rely on this for next = -1,
// which means that no transition runs.
const AnimatorState* Animator::State(int layer, int index) const {
  if (!ctrl_ || layer < 0 || layer >= static_cast<int>(ctrl_->layers.size())) return nullptr;
  const auto& states = ctrl_->layers[layer].states;
  return index >= 0 && index < static_cast<int>(states.size()) ? &states[index] : nullptr;
}

float Animator::StateSpeed(int layer, int state) const {
  const AnimatorState* s = State(layer, state);
  if (!s) return 0;
  // The parameter is read on each advance, so a change acts from the next one: speed 2 with a
  // parameter of 0.5 gives 1. A product of 0 holds the state still and a negative one runs it
  // backwards.
  return s->speed * (s->speedParameterIndex >= 0 ? values_[s->speedParameterIndex].f : 1.0f);
}

AnimatorStateInfo Animator::MakeInfo(int layer, int state, float seconds) const {
  AnimatorStateInfo info;
  const AnimatorState* s = State(layer, state);
  if (!s) return info;
  info.name = s->name;
  info.fullPath = ctrl_->layers[layer].name + "." + s->name;
  info.shortNameHash = StringToHash(info.name);
  info.fullPathHash = StringToHash(info.fullPath);
  info.tagHash = StringToHash(s->tag);
  info.length = s->length();
  // Whole cycles are the integer part: 2.5 seconds in a state of 2 seconds gives 1.25, a quarter
  // into the second cycle.
  info.normalizedTime = seconds / info.length;
  info.speed = s->speed;
  info.speedMultiplier = s->speedParameterIndex >= 0 ? values_[s->speedParameterIndex].f : 1.0f;
  info.loop = s->loop();
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!CheckLayer(layer, "GetCurrentAnimatorStateInfo")) return {};
  return MakeInfo(layer, layers_[layer].current, layers_[layer].currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!CheckLayer(layer, "GetNextAnimatorStateInfo") || layers_[layer].next < 0) return {};
  return MakeInfo(layer, layers_[layer].next, layers_[layer].nextTime);
}

bool Animator::IsInTransition(int layer) const {
  return CheckLayer(layer, "IsInTransition") && layers_[layer].next >= 0;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
  AnimatorTransitionInfo info;
  if (!CheckLayer(layer, "GetAnimatorTransitionInfo")) return info;
  const LayerRuntime& r = layers_[layer];
  if (r.next < 0) return info;
  info.duration = r.transitionDuration;
  // For example, 0.1 seconds into a transition of 0.4 seconds gives 0.25.
  info.normalizedTime = r.transitionDuration > 0 ? Mathf::Clamp01(r.transitionElapsed / r.transitionDuration) : 1.0f;
  info.anyState = r.anyState;
  info.destination = State(layer, r.next)->name;
  return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
  if (!CheckLayer(layer, "GetCurrentAnimatorClipInfo")) return {};
  const LayerRuntime& r = layers_[layer];
  const AnimatorState* s = State(layer, r.current);
  if (!s || !s->clip) return {};
  // At a progress of 0.25 the current clip reports 0.75 and the next one 0.25. The layer's own
  // weight is not included.
  const float w = r.next >= 0 ? 1.0f - GetAnimatorTransitionInfo(layer).normalizedTime : 1.0f;
  return {{s->clip->name, s->clip->length, w}};
}

std::vector<AnimatorClipInfo> Animator::GetNextAnimatorClipInfo(int layer) const {
  if (!CheckLayer(layer, "GetNextAnimatorClipInfo")) return {};
  const LayerRuntime& r = layers_[layer];
  const AnimatorState* s = State(layer, r.next);
  if (!s || !s->clip) return {};
  return {{s->clip->name, s->clip->length, GetAnimatorTransitionInfo(layer).normalizedTime}};
}

// ------------------------------------------------------------------ playing

int Animator::ResolveLayer(std::string_view stateName, int layer, int* stateIndex, const char* call) const {
  if (!ctrl_) {
    Debug::LogWarningOnce(this, "no-controller", Format("Animator on '{0}' has no controller", gameObject().name()));
    return -1;
  }
  if (layer >= layerCount()) {
    // Called for its warning only; the layer is already known to be too high.
    CheckLayer(layer, call);
    return -1;
  }
  // Any negative layer, not just -1, means a search through the layers.
  const int l = layer < 0 ? ctrl_->FindLayerOfState(stateName) : layer;
  *stateIndex = ctrl_->FindState(l, stateName);
  if (*stateIndex < 0) {
    Debug::LogWarningOnce(
        this, "state:" + std::string(stateName),
        Format("Animator on '{0}': {1}: state '{2}' could not be found", gameObject().name(), call, stateName));
    return -1;
  }
  return l;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  SyncController();
  int s = -1;
  const int l = ResolveLayer(stateName, layer, &s, "Play");
  if (l < 0) return;
  LayerRuntime& r = layers_[l];
  // Has to be read before the transition is dropped below. During a transition it is false, so
  // playing the current state then starts it from 0 unless a time is given.
  const bool same = r.current == s && r.next < 0;
  r.next = -1;
  r.transitionElapsed = r.transitionDuration = 0;
  if (!IsMinusInfinity(normalizedTime))
    r.currentTime = normalizedTime * State(l, s)->length();
  else if (!same)
    r.currentTime = 0;
  r.current = s;
}

void Animator::BeginCrossFade(std::string_view stateName, float value, bool normalized, int layer, float offset) {
  SyncController();
  int s = -1;
  const int l = ResolveLayer(stateName, layer, &s, normalized ? "CrossFade" : "CrossFadeInFixedTime");
  if (l < 0) return;
  LayerRuntime& r = layers_[l];
  // The old target becomes the current state at the time it had reached, even if it was only
  // partly blended in.
  if (r.next >= 0) {  // a running transition is finished first
    r.current = r.next;
    r.currentTime = r.nextTime;
    r.next = -1;
  }
  // Worked out after the step above, so the fraction refers to the state now current: 0.25 of a 2
  // second state is 0.5 seconds. The offset is a fraction of the target's length instead.
  const float seconds = normalized ? value * State(l, r.current)->length() : value;
  const float start = (IsMinusInfinity(offset) || !std::isfinite(offset) ? 0.0f : offset) * State(l, s)->length();
  // Written as a negation so that NaN, like zero and negative durations, switches at once instead
  // of starting a transition that could not finish.
  if (!(seconds > 0)) {
    r.current = s;
    r.currentTime = start;
    return;
  }
  r.next = s;
  r.nextTime = start;
  r.transitionElapsed = 0;
  r.transitionDuration = seconds;
  r.anyState = false;
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float offset) {
  BeginCrossFade(stateName, normalizedDuration, true, layer, offset);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer, float offset) {
  BeginCrossFade(stateName, seconds, false, layer, offset);
}

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
  // All conditions must hold. An empty list holds too, which lets a transition depend on its exit
  // time alone.
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[c.parameterIndex];
    const auto type = ctrl_->parameters[c.parameterIndex].type;
    const bool isInt = type == AnimatorControllerParameterType::Int;
    const float x = isInt ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.b; break;
      case AnimatorConditionMode::IfNot: ok = !v.b; break;
      case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
      case AnimatorConditionMode::Less: ok = x < c.threshold; break;
      case AnimatorConditionMode::Equals:
        // Integers compare with the rounded threshold, so 2.6 means 3; floats must match exactly.
        ok = isInt ? v.i == static_cast<int>(std::lround(c.threshold)) : x == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        ok = isInt ? v.i != static_cast<int>(std::lround(c.threshold)) : x != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(float previous, float now, float exitTime) {
  // Time that stands still or runs backwards reaches no exit point.
  if (!(now > previous)) return false;
  // From 1 upwards the exit point is passed once per stay in the state: with 2, a step from 1.9 to
  // 2.05 fires. If the conditions fail in that step, later forward steps do not retry it.
  if (exitTime >= 1) return previous < exitTime && exitTime <= now;
  // Below 1 the exit point recurs in every cycle: the first one after `previous`.
  const float cycle = std::floor(previous - exitTime) + 1;
  return cycle + exitTime <= now;
}

void Animator::StartTransition(int layer, const AnimatorStateTransition& t, bool anyState) {
  // Triggers are used up here, when the transition really starts, and not while conditions are
  // tested; one whose transition is still held back by its exit time remains set.
  for (const AnimatorCondition& c : t.conditions)
    if (ctrl_->parameters[c.parameterIndex].type == AnimatorControllerParameterType::Trigger)
      values_[c.parameterIndex].b = false;
  LayerRuntime& r = layers_[layer];
  const AnimatorState* from = State(layer, r.current);
  const AnimatorState* to = State(layer, t.destinationIndex);
  // The target starts at its offset alone; time by which this frame overshot the exit point is not
  // carried over.
  const float start = t.offset * to->length();
  const float seconds = t.hasFixedDuration ? t.duration : t.duration * from->length();
  if (!(seconds > 0)) {
    r.current = t.destinationIndex;
    r.currentTime = start;
    r.next = -1;
    return;
  }
  r.next = t.destinationIndex;
  r.nextTime = start;
  r.transitionElapsed = 0;
  r.transitionDuration = seconds;
  r.anyState = anyState;
}

void Animator::AdvanceLayer(int layer, float dt) {
  LayerRuntime& r = layers_[layer];
  const AnimatorState* cur = State(layer, r.current);
  if (!cur) return;
  // While a transition runs, no other is tested, not even in the frame that ends it. Conditions
  // therefore cannot interrupt it, and triggers set meanwhile stay set.
  if (r.next >= 0) {
    r.currentTime += dt * StateSpeed(layer, r.current);
    r.nextTime += dt * StateSpeed(layer, r.next);
    // The absolute value lets a transition finish when the animator runs backwards. State speeds
    // do not affect its duration.
    r.transitionElapsed += Mathf::Abs(dt);
    if (r.transitionElapsed >= r.transitionDuration) {
      r.current = r.next;
      r.currentTime = r.nextTime;
      r.next = -1;
      r.transitionElapsed = r.transitionDuration = 0;
    }
    return;
  }
  const float length = cur->length();
  // Exit times are measured in cycles, so the position before and after the step is kept in that
  // unit.
  const float before = r.currentTime / length;
  r.currentTime += dt * StateSpeed(layer, r.current);
  const float now = r.currentTime / length;
  auto fires = [&](const AnimatorStateTransition& t) {
    return ConditionsHold(t) && (!t.hasExitTime || ExitTimeReached(before, now, t.exitTime));
  };
  // Transitions from any state go before the state's own, and within a list the first that fires
  // wins. At most one starts per layer and call.
  for (const AnimatorStateTransition& t : ctrl_->layers[layer].anyStateTransitions) {
    // Without this, a condition that stays true would restart the state on each advance.
    if (t.destinationIndex == r.current && !t.canTransitionToSelf) continue;
    if (fires(t)) {
      StartTransition(layer, t, true);
      return;
    }
  }
  for (const AnimatorStateTransition& t : cur->transitions)
    if (fires(t)) {
      StartTransition(layer, t, false);
      return;
    }
}

void Animator::Evaluate(float deltaTime, bool writePose) {
  SyncController();
  if (!ctrl_) return;
  if (!bound_) Bind();
  const float dt = deltaTime * speed;
  // Layers advance in order, so a trigger used up by one layer is already cleared for the layers
  // after it in the same call.
  for (int l = 0; l < layerCount(); ++l) AdvanceLayer(l, dt);
  // Skipping the pose loses nothing lasting: the next one is built from the rest pose and the
  // current times, not from the previous pose.
  if (writePose) WritePose();
}

Animator::Playing Animator::PlayingOf(int layer, int state, float seconds) const {
  const AnimatorState* s = State(layer, state);
  if (!s || !s->clip) return {};
  const int row = curveRowOf_[layer][state];
  if (row < 0) return {};  // moves no bone: as if it had no clip
  // The returned pointer leads into curveRows_ and is valid only until the next Bind, so WritePose
  // fetches it anew for each pose.
  return {s->clip.get(), &curveRows_[static_cast<size_t>(row) * bones_.size()], s->clip->LocalTime(seconds)};
}

bool Animator::AllBonesAtRest() const {
  // A transition between clipless states counts on the first layer only, because higher layers
  // write nothing to a bone for which they have no curve.
  for (int l = 0; l < layerCount(); ++l) {
    const LayerPlaying& p = playing_[l];
    if (p.current.clip || p.next.clip) return false;
    // The first layer's blend of two rest poses is not bit for bit the rest pose.
    if (l == 0 && layers_[l].next >= 0) return false;
  }
  return true;
}

void Animator::WritePose() {
  // What each layer plays, found once per pose rather than once per bone.
  playing_.resize(layers_.size());
  for (int l = 0; l < layerCount(); ++l) {
    const LayerRuntime& r = layers_[l];
    LayerPlaying& p = playing_[l];
    p.current = PlayingOf(l, r.current, r.currentTime);
    p.next = r.next >= 0 ? PlayingOf(l, r.next, r.nextTime) : Playing{};
    p.blend = r.transitionDuration > 0 ? Mathf::Clamp01(r.transitionElapsed / r.transitionDuration) : 1.0f;
  }
  if (AllBonesAtRest()) {
    // The rest pose is written on each call, even when nothing plays, to undo changes made to the
    // bones since the last pose.
    for (const Bone& bone : bones_) {
      Transform* t = bone.transform.get();
      if (!t) continue;
      t->SetLocalRotation(bone.restRotation);
      if (bone.writesPosition) t->SetLocalPosition(bone.restPosition);
    }
    return;
  }
  for (size_t b = 0; b < bones_.size(); ++b) {
    Bone& bone = bones_[b];
    Transform* t = bone.transform.get();
    if (!t) continue;
    Quaternion rot = bone.restRotation;
    Vector3 pos = bone.restPosition;
    for (int l = 0; l < layerCount(); ++l) {
      const LayerRuntime& r = layers_[l];
      const LayerPlaying& p = playing_[l];
      // The first layer falls back to the rest pose, a higher one to the result of the layers
      // below it. A bone with a curve on only one side of a transition thus blends from or to that
      // base.
      const Quaternion baseRot = l == 0 ? bone.restRotation : rot;
      const Vector3 basePos = l == 0 ? bone.restPosition : pos;
      bool animated = false;
      auto sample = [&](const Playing& playing, Quaternion& outRot, Vector3& outPos) {
        outRot = baseRot;
        outPos = basePos;
        const int c = playing.clip ? playing.curveOf[b] : -1;
        if (c < 0) return;
        // Set when either side of the transition has a curve for this bone; otherwise a higher
        // layer leaves the bone alone.
        animated = true;
        const BoneCurve& curve = playing.clip->curves[c];
        // A curve may give a rotation without a position or the reverse; the part it lacks keeps
        // the base value.
        if (auto q = curve.SampleRotation(playing.time)) outRot = *q;
        if (auto v = curve.SamplePosition(playing.time)) outPos = *v;
      };
      Quaternion layerRot;
      Vector3 layerPos;
      sample(p.current, layerRot, layerPos);
      if (r.next >= 0) {
        Quaternion nextRot;
        Vector3 nextPos;
        sample(p.next, nextRot, nextPos);
        layerRot = Quaternion::Slerp(layerRot, nextRot, p.blend);
        layerPos = Vector3::Lerp(layerPos, nextPos, p.blend);
      }
      if (l == 0) {
        rot = layerRot;
        pos = layerPos;
      } else if (animated) {
        // The weight is how far the bone moves from the lower result to this layer's: with x at 2
        // below and 4 here, a weight of 0.5 gives 3. A later layer thus covers earlier ones.
        rot = Quaternion::Slerp(rot, layerRot, r.weight);
        pos = Vector3::Lerp(pos, layerPos, r.weight);
      }
    }
    t->SetLocalRotation(rot);
    if (bone.writesPosition) t->SetLocalPosition(pos);
  }
}

// Stops at the first visible renderer; an object without renderers gives false.
bool Animator::AnyRendererVisible() const {
  for (Renderer* r : gameObject().GetComponentsInChildren<Renderer>())
    if (r->isActiveAndEnabled() && r->isVisible()) return true;
  return false;
}

// ------------------------------------------------------------------ component

void Animator::Visit(FieldVisitor& v) {
  // Only the settings are visited. Parameter values, current states and bones are runtime data,
  // rebuilt from the controller.
  v("controller", controller);
  v("speed", speed);
  v("cullingMode", cullingMode);
}

void Animator::OnEnable() {
  if (auto* m = engine().GetModule<AnimationModule>())
    m->Add(*this);
  else
    Debug::LogWarningOnce(&engine(), "animation:no-module",
                          "Animators need the animation module; call RegisterAnimation");
  // An animator enabled again with the same controller skips both branches and continues with its
  // old states, parameters and rest pose.
  if (controller.ptr != ctrl_)
    SetController(controller.ptr);
  else if (ctrl_ && !bound_)
    Bind();
}

void Animator::OnDisable() {
  // Only stops the updates: the bones keep their last pose and the runtime state is kept. The
  // module is looked up again because there may be none.
  if (auto* m = engine().GetModule<AnimationModule>()) m->Remove(*this);
}

// One-time warnings are recorded under this object's address, so they are dropped before another
// object can reuse it.
void Animator::OnDestroy() { Debug::ForgetOnce(this); }

}  // namespace vel
