#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/animation/animator_param.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace vel {

// AlwaysAnimate: always advances and poses. CullUpdateTransforms: advances, but writes no pose
// while no renderer of its object hierarchy is visible. CullCompletely: does not advance at
// all while none is visible (isVisible is that of the last rendered frame, so an animator
// whose renderers were never drawn, or that has none, stands still).
enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

// A state as the animator sees it now. An empty record (no state) matches no name.
struct AnimatorStateInfo {
  std::string name;      // "Rex|Walk"
  std::string fullPath;  // "Base Layer.Rex|Walk"
  int shortNameHash = 0;
  int fullPathHash = 0;
  int tagHash = 0;
  // 0 on entry, +1 per cycle; it keeps growing for a state that does not loop.
  float normalizedTime = 0;
  float length = 0;  // seconds of one cycle (the clip's length, 1 without a clip)
  float speed = 1;
  float speedMultiplier = 1;
  bool loop = false;

  // Exact, case-sensitive: the state's name or its full path.
  bool IsName(std::string_view text) const { return !name.empty() && (text == name || text == fullPath); }
  bool IsTag(std::string_view tag) const;
};

struct AnimatorTransitionInfo {
  float normalizedTime = 0;  // 0..1 progress; 0 without a transition
  float duration = 0;        // seconds
  bool anyState = false;
  std::string destination;
};

struct AnimatorClipInfo {
  std::string clipName;
  float length = 0;
  float weight = 0;
};

// Runs an AnimatorController on an object. Each frame the animation module advances it by
// deltaTime * speed (after the update pass, before the late update), lets transitions fire,
// and rewrites the pose of its bones: every bone is set to the pose of the playing clip(s), or
// to the rest pose captured when the animator bound its bones where a clip has no curve for
// it. So changes a late update makes to bones last one frame and never accumulate.
//
// Bones: the transforms named by the controller's curves (paths below this object), and the
// skeletons of the SkinnedMeshRenderers below it (their `bones`, or without a list the
// `rootBone` and everything under it). Positions are rewritten only for bones that some clip
// moves. Binding happens when the animator is enabled with a controller, when a controller is
// set, and on Rebind.
//
// Parameters: a name the controller does not have, or a call of the wrong type, logs one
// warning per animator and name and is ignored; reads then give 0 / false.
class Animator : public Component {
public:
  // Loaded with the scene. A controller written here directly is taken up by the next change
  // call (Set*, Play, CrossFade) or update; reads keep the current one until then, so a const
  // query never rebinds. SetController takes effect at once.
  Asset<AnimatorController> controller;
  float speed = 1;
  AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;

  // A controller that is not prepared is copied and prepared; one that fails leaves the
  // animator without a controller (and an error line).
  void SetController(std::shared_ptr<const AnimatorController> c);
  const AnimatorController* runtimeController() const { return ctrl_.get(); }

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool HasParameter(std::string_view name) const;
  // The same calls through a handle: the name is looked up once per controller, not per call.
  void SetFloat(const AnimatorParam& p, float value);
  float GetFloat(const AnimatorParam& p) const;
  void SetInteger(const AnimatorParam& p, int value);
  int GetInteger(const AnimatorParam& p) const;
  void SetBool(const AnimatorParam& p, bool value);
  bool GetBool(const AnimatorParam& p) const;

  int layerCount() const { return static_cast<int>(layers_.size()); }
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // Only while a transition runs; otherwise an empty record.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
  // One entry when the state has a clip; during a transition the weights are 1 - t and t.
  std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
  // Empty unless a transition runs.
  std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layer) const;

  // Jumps to a state at once (any transition is dropped). layer -1: the first layer that has
  // it. normalizedTime -infinity: from the start, or where it is when it is the current state.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = Mathf::NegativeInfinity);
  // Starts a transition to the state, lasting a fraction of the current state's length
  // (CrossFade) or seconds (CrossFadeInFixedTime).
  void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                 float normalizedTimeOffset = Mathf::NegativeInfinity);
  void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1,
                            float normalizedTimeOffset = Mathf::NegativeInfinity);
  // Puts the bones back to their rest pose, finds them again and captures the rest pose anew;
  // parameters and states go back to their defaults.
  void Rebind();
  // Advances by `deltaTime` seconds (times `speed`) and, when asked, writes the pose. The
  // animation module calls this each frame; tests may call it directly.
  void Evaluate(float deltaTime, bool writePose = true);

  // Whether some renderer of this object or its active descendants was visible in the last
  // rendered frame.
  bool AnyRendererVisible() const;
  bool isBound() const { return bound_; }
  int boneCount() const { return static_cast<int>(bones_.size()); }

  // Stable 32-bit name hash (FNV-1a) used by the state records.
  static int StringToHash(std::string_view text);

  void Visit(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct LayerRuntime {
    int current = -1;
    float currentTime = 0;  // seconds of state time (speed applied)
    int next = -1;
    float nextTime = 0;
    float transitionElapsed = 0;
    float transitionDuration = 0;
    bool anyState = false;
    float weight = 1;
  };
  struct Bone {
    Ref<Transform> transform;
    Quaternion restRotation;
    Vector3 restPosition;
    bool writesPosition = false;
  };

  void Initialize(std::shared_ptr<const AnimatorController> c);
  void SyncController();
  void Bind();
  void RestoreRestPose();
  const AnimatorState* State(int layer, int index) const;
  int ParameterIndex(std::string_view name, AnimatorControllerParameterType wanted, const char* call) const;
  int ParameterIndex(const AnimatorParam& p, AnimatorControllerParameterType wanted, const char* call) const;
  // Checks the controller's index `i` of parameter `name` (-1: absent) against the call's type.
  int CheckParameter(int i, std::string_view name, AnimatorControllerParameterType wanted, const char* call) const;
  float StateSpeed(int layer, int state) const;
  bool ConditionsHold(const AnimatorStateTransition& t) const;
  static bool ExitTimeReached(float previous, float now, float exitTime);
  void AdvanceLayer(int layer, float dt);
  void StartTransition(int layer, const AnimatorStateTransition& t, bool anyState);
  void BeginCrossFade(std::string_view stateName, float seconds, bool normalized, int layer, float offset);
  int ResolveLayer(std::string_view stateName, int layer, int* stateIndex, const char* call) const;
  bool CheckLayer(int layer, const char* call) const;
  AnimatorStateInfo MakeInfo(int layer, int state, float seconds) const;
  // A state's clip as the pose samples it: its curve of each bone and the clip time.
  struct Playing {
    const AnimationClip* clip = nullptr;  // none: the state moves no bone
    const int* curveOf = nullptr;         // by bone: index of its curve in the clip, or -1
    float time = 0;
  };
  struct LayerPlaying {
    Playing current, next;
    float blend = 1;  // progress of the transition to `next`
  };
  Playing PlayingOf(int layer, int state, float seconds) const;
  // Whether, with playing_ set, no layer moves a bone: then each bone takes its rest pose (the
  // common case, as most states only hold time) and the sampling per bone and layer is skipped.
  bool AllBonesAtRest() const;
  void WritePose();

  std::shared_ptr<const AnimatorController> ctrl_;
  std::vector<Value> values_;
  std::vector<LayerRuntime> layers_;
  std::vector<Bone> bones_;
  // [layer][state]: the state's row in curveRows_, or -1 when its clip moves none of the bones.
  std::vector<std::vector<int>> curveRowOf_;
  // Rows of bones_.size() entries: index of the bone's curve in the state's clip, or -1.
  std::vector<int> curveRows_;
  bool bound_ = false;
  std::vector<LayerPlaying> playing_;  // WritePose's, kept to save an allocation per pose
  // By AnimatorParam id: the controller's index of that name (-1: absent), or kUnresolved.
  // Cleared whenever the controller changes.
  static constexpr int kUnresolved = -2;
  mutable std::vector<int> paramIndex_;
};

}  // namespace vel
