#pragma once
// The data that tells one species from another. Every species controller runs the same frame
// (species_controller.h); what differs is a SpeciesTable: the names of its bone and clip fields,
// the constants it hands to the creature core, the rows that turn its animation states into
// pushes, phase flags and frame-timed sounds, its sound rows, its bone bends, and the settings
// its creature template is generated from.

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "creature/creature.h"
#include "platform/math/vector3.h"

namespace vel {

struct Range {
  float min = 0, max = 0;
};

// How a medium is handled in the physics step. Land: drag, surface hold or gravity. Swimming
// and flying media come with their groups; a species whose medium is not built runs the rest
// of the frame and says so once.
// Amphibious: land handling out of the water; submerged, the species swims by the "Move"
// parameter along its Root bone (SpeciesTable::swim) with a body pitch that follows "Pitch".
enum class Medium { Land, Swim, Air, Amphibious };

// When RotateBone aims the head at a look target: always, never, or only while on the ground.
enum class LookAt { Always, Never, OnGround };

// Where a state row pushes, taken fresh from the body every step.
enum class Push {
  None,  // no Move call
  Zero,  // Move with the zero vector: the body still turns and its drag eases
  Forward,
  Backward,
  Right,
  Left,
  WorldUp,
  IdleStop,  // Zero for species that stop in their idles (SpeciesTable::stopInIdles), else None
  Dir,       // the heading on the ground, `dir` (jumping species)
  HalfDir,   // half of `dir`
  // Swimmers: minus the body axis, reversed while swimming inverted.
  SwimAxis,
  // Fliers (FlightConstants): along the forward axis with the row's force, gated by stamina;
  // along world up with the row's force once lifting, gated; the flight, hover and insect air
  // pushes of the air states.
  Run,
  Lift,
  Flight,
  Hover,
  InsectAir,
};

// Which values of the "Move" parameter (set by the input or the behaviour machine) let a push act.
enum class WhenMove { Any, NotStanding, Walking, Running, WalkingOrRunning };

// A further push of a state row, after its main one.
struct PushCall {
  Push push = Push::None;
  float force = 0;
  WhenMove when = WhenMove::Any;
  // A velocity change instead of an acceleration (a jump's lift). Its size is given per physics
  // step of 0.02 s and scaled to the step actually taken, so a lift held over a stretch of a
  // state gives the same climb whatever the step rate.
  bool lift = false;
};
inline constexpr float kLiftStep = 0.02f;

// Phase flags and other effects of a state row.
namespace RowFlag {
inline constexpr unsigned OnReset = 1u << 0;
inline constexpr unsigned Constrained = 1u << 1;    // isConstrained: pinned (eating, sleeping)
inline constexpr unsigned Attack = 1u << 2;         // onAttack: the bite counts this step
inline constexpr unsigned Revive = 1u << 3;         // isDead := false every step of the state
inline constexpr unsigned EaseRoll = 1u << 4;       // roll eased toward spineX before the push
inline constexpr unsigned DeathCry = 1u << 5;       // sounds only until the death thud has sounded
inline constexpr unsigned Jump = 1u << 6;           // onJump := true (a take-off is under way)
inline constexpr unsigned Land = 1u << 7;           // onJump := false and the vertical velocity := 0
inline constexpr unsigned NoFall = 1u << 8;         // the vertical velocity never goes below 0
inline constexpr unsigned TailAttack = 1u << 9;     // onTailAttack: a tail swing is under way
inline constexpr unsigned Levitate = 1u << 10;      // isOnLevitation: flying clear of the ground
inline constexpr unsigned InWater = 1u << 11;       // the row holds only while submerged
inline constexpr unsigned Fall = 1u << 12;          // a fall: lands on water, cries early in the state
inline constexpr unsigned GroundLift = 1u << 13;    // on the ground, a lift along world up with 50
inline constexpr unsigned ClearsInvert = 1u << 14;  // onInvert := false (before the revival)
}  // namespace RowFlag

// A window on the state's normalised time, both bounds exclusive. Normalised time counts
// completed cycles in its integer part, so a window lies in the state's first cycle.
struct Window {
  float above = -std::numeric_limits<float>::infinity();
  float below = std::numeric_limits<float>::infinity();
  bool Holds(float t) const { return t > above && t < below; }
};
inline constexpr Window kAlways{};
inline constexpr Window Above(float t) { return {t, std::numeric_limits<float>::infinity()}; }
inline constexpr Window Below(float t) { return {-std::numeric_limits<float>::infinity(), t}; }
inline constexpr Window Between(float a, float b) { return {a, b}; }
// Up to and including `t`.
inline Window UpTo(float t) { return Below(std::nextafter(t, std::numeric_limits<float>::infinity())); }

// A frame-timed sound request: PlaySound(sound, frame).
struct Cue {
  std::string_view sound;
  int frame = 0;
};
// A cue at this frame asks at the current frame of the cycle, so it matches every frame.
inline constexpr int kEveryFrame = -1;

// One entry of a state dispatch. Entries are tested in order against the current state's name
// (without the species prefix) and its window; the first that holds acts and the rest are skipped.
struct StateRow {
  std::vector<std::string_view> states;
  Window window;
  Push push = Push::None;
  float force = 0;
  unsigned flags = 0;
  std::vector<Cue> sounds;
  std::vector<PushCall> more = {};  // further pushes, in order, after the main one
  // Degrees the root turns about its own vertical axis each step (a tail swing); the wanted
  // heading "Turn" follows it so that steering does not turn the body back.
  float swing = 0;
};

// How a sound row picks its clip (clip field names of the species).
struct ClipRule {
  enum class Kind {
    OneOf,     // one of the named clips, equal chances
    ByMedium,  // clips[0] in water, else clips[1] on the water surface, else clips[2] on ground,
               // each only when set (an unset one falls through to the next)
    InMedium,  // the same by medium alone: an unset clip for the medium plays nothing
    WetOrDry,  // clips[0] in or on water, else clips[1]
    OnWater,   // clips[0] on the water surface when set, else nothing
    // Swimming: on the water surface clips[0] (the splash) when also on ground, else clips[1]
    // (the flush); on dry ground clips[2] (the slither or step); submerged nothing.
    SwimByMedium,
    InWaterOr,  // clips[0] in water, else clips[1]
  };
  Kind kind = Kind::OneOf;
  std::vector<std::string_view> clips;  // "" in a OneOf is a draw that plays nothing
  std::vector<Range> volumes;           // per clip, in place of the row's volume (optional)
};
inline ClipRule OneOf(std::vector<std::string_view> clips) { return {ClipRule::Kind::OneOf, std::move(clips), {}}; }
inline ClipRule ByMedium(std::string_view inWater, std::string_view onWater, std::string_view onGround) {
  return {ClipRule::Kind::ByMedium, {inWater, onWater, onGround}, {}};
}
inline ClipRule WetOrDry(std::string_view wet, std::string_view dry) {
  return {ClipRule::Kind::WetOrDry, {wet, dry}, {}};
}
inline ClipRule SwimByMedium(std::string_view splash, std::string_view flush, std::string_view dry,
                             std::vector<Range> volumes = {}) {
  return {ClipRule::Kind::SwimByMedium, {splash, flush, dry}, std::move(volumes)};
}
inline ClipRule InWaterOr(std::string_view wet, std::string_view dry, std::vector<Range> volumes = {}) {
  return {ClipRule::Kind::InWaterOr, {wet, dry}, std::move(volumes)};
}
inline ClipRule InMedium(std::string_view inWater, std::string_view onWater, std::string_view onGround) {
  return {ClipRule::Kind::InMedium, {inWater, onWater, onGround}, {}};
}
inline ClipRule OnWater(std::string_view clip) { return {ClipRule::Kind::OnWater, {clip}, {}}; }

// One name PlaySound knows.
struct SoundRow {
  std::string_view name;
  bool needsTwoSources = false;  // plays only on a creature with at least two audio sources
  Range pitch;
  Range volume;
  ClipRule clip;
  int source = 0;
  bool marksDead = false;       // "Die": the creature is marked dead
  bool usesFirstPitch = false;  // takes the pitch drawn before the name is looked up ("Step")
};

// Values a bone bend reads, taken once at the start of the bone pass.
struct BendInput {
  float headX = 0, headY = 0, spineX = 0, spineY = 0, roll = 0, lastHit = 0, pitch = 0;
  // headX × headY / yaw_Max and spineY × spineX / yaw_Max; 0 while yaw_Max is 0.
  float headTwist = 0, spineTwist = 0;
};

// One step of the bone pass: each named bone, in order, turns on top of its animated pose.
// "Head" names the creature's head bone; a trailing ">" names the bone's first child.
struct BendStep {
  enum class Turn {
    Euler,   // rotation × Euler(x, y, z) (z, then x, then y about the bone's own axes)
    ZThenX,  // rotation × (z about the bone's forward axis) × (x about its right axis)
  };
  std::vector<std::string_view> bones;
  Turn turn = Turn::Euler;
  Vector3 (*angles)(const BendInput&) = nullptr;
  bool usesYawMax = false;  // reads headTwist or spineTwist (reported once while yaw_Max is 0)
};

// The swimming medium of a swimmer.
struct SwimConstants {
  std::string_view axisBone;  // its up axis is the body axis a; empty: no swimming medium
  // Swim pushes by "Move": -1 along a, 1 along -a, 10 and -10 along Head's right axis and its
  // opposite, any other value but 0 along -a.
  float back = 0, forward = 0, side = 0, fast = 0;
  float airDrag = 1;                         // at the surface and in the air
  bool inverts = false;                      // hunting, feeding or fighting, it swims inverted
  bool alwaysLeavesGround = false;           // "OnGround" false off the ground, alive or dead
  std::vector<std::string_view> holdStates;  // submerged, it holds still in these
};

// The flight model of a flier.
struct FlightConstants {
  bool insect = false;    // the insect's air pushes and take-off
  float k1 = 0, k0 = 0;   // flight push: |Pitch| × k1 + k0 along minus Root's x axis
  float hoverLift = 0;    // hover: along world up with -hoverLift × Pitch
  float hoverMove = 100;  // hover: along the "Move" direction
  // Stamina gate: flies only while stamina is above it.
  bool gated = false;
  float gate = 5;
  float gatedK1 = 0, gatedK0 = 0;  // a gated run aloft flies with this push
  std::string_view alarm;          // the exhausted flier's cry
  bool wind = false;               // the wind loop on source 2
  bool rushingAir = false;         // the Sniff2 loop on source 1 while the wind blows
  std::string_view fallCry;        // played on every step early in "Fall"
  float fallCryBelow = 0.1f;
};

// Abilities of the creature template.
namespace Ability {
inline constexpr unsigned Herbivorous = 1u << 0;
inline constexpr unsigned Attack = 1u << 1;
inline constexpr unsigned HeadAttack = 1u << 2;
inline constexpr unsigned TailAttack = 1u << 3;
inline constexpr unsigned Walk = 1u << 4;
inline constexpr unsigned Jump = 1u << 5;
inline constexpr unsigned Fly = 1u << 6;
inline constexpr unsigned Swim = 1u << 7;
inline constexpr unsigned LowAltitude = 1u << 8;
inline constexpr unsigned InvertBody = 1u << 9;
}  // namespace Ability

// What the creature template of a species is generated from. Lengths in metres at size 1.
struct SpeciesBody {
  std::string_view family;  // animator family: assets/Animators/Families/<family>.json
  unsigned abilities = 0;
  float baseMass = 1;
  float height = 1;  // root (feet) to the first bone
  float length = 2;  // snout to tail tip
  float width = 0.6f;
  float yawMax = 45, pitchMax = 25, crouchMax = 0;
  int audioSources = 2;
  bool aquatic = false;  // placed on water spawn points
};

struct SpeciesTable {
  // ---- Identity ----
  std::string_view className;  // the registered controller type, "RexLP"
  std::string_view prefix;     // first child of the template and first half of its state names
  std::string_view group;      // the species group ("large bipeds")

  // ---- Fields, in declaration order: bones, then clips ----
  std::vector<std::string> bones;
  std::vector<std::string> clips;
  bool keepsDir = false;  // the heading on the ground, `dir` (jumping species)

  // ---- Constants handed to the core ----
  Creature::IkType ikType = Creature::IkType::None;
  std::array<int, 7> idles{};  // idle1-idle4, eat, drink, sleep
  int rise = 0;
  struct {
    float maxX = 0, maxY = 0;
    LookAt lookAt = LookAt::Always;
    float t = 0.5f;
  } rotateBone;
  // Leg rig bones for GetGroundPos: right hip, knee, foot, left hip, knee, foot, then the right
  // and left front limbs (empty for bipeds and legless bodies).
  std::array<std::string, 12> legs{};
  float feetK = 0;  // GetGroundPos feet offset = size × feetK

  // ---- Physics step ----
  Medium medium = Medium::Land;
  float gravity = 1;             // ApplyGravity multiplier in the air
  bool writesOnGround = true;    // the land medium writes the "OnGround" parameter
  bool clearsAttack = true;      // onAttack is cleared with the other phase flags
  bool deadClearsAttack = true;  // a dead creature gets "Attack" false
  bool stopInIdles = false;      // Push::IdleStop rows stop the body with a zero push
  bool writesDelta = false;      // "Delta" := the heading error `delta`, truncated toward zero
  struct {
    float gain = 0, rate = 0, limit = 0;  // roll += (spineX × gain - roll) × rate, then ±limit
    bool byAngT = false;                  // the rate is the creature's ang_T (clamped to 0..1)
  } roll;
  std::vector<StateRow> dispatch;
  bool dispatchBuilt = false;  // false: the species' own states are not built yet
  SwimConstants swimming;
  FlightConstants flight;

  // Amphibious medium: the push while submerged by the "Move" parameter, along the right axis
  // of the Root bone (negated for a negative force) or the up axis of the head.
  struct SwimPush {
    int move = 0;
    enum class Along { None, Root, HeadUp } along = Along::None;
    float force = 0;
  };
  struct {
    std::vector<SwimPush> byMove;
    SwimPush otherwise;
    std::string_view keepsPitchIn;  // the state in which the body pitch is not eased
  } swim;

  // ---- Sounds ----
  std::vector<SoundRow> sounds;
  // PlaySound picks clip and source itself: no test of the number of audio sources first.
  bool directSounds = false;
  std::vector<std::string> painVoices;  // drawn for every contact
  bool logsAttackContacts = false;      // "COLISIÓN ATAQUE: ..." while attacking
  enum class AttackLog {
    Own,        // while this creature attacks
    OwnOrTail,  // while it attacks or swings its tail, both flags in the line
    Others,     // while the creature it touches attacks
  } attackLog = AttackLog::Own;

  // ---- Bone pass ----
  std::vector<BendStep> bends;
  Vector3 (*jaw)(const BendInput&) = nullptr;  // the first child of Head, unless dead
  int headPosDepth = 2;                        // headPos: Head's first child, then its first child
  bool senseWritesOnGround = false;            // "OnGround" := isOnGround after the ground is sensed

  // ---- Template ----
  SpeciesBody body;

  // Index of a field, or -1.
  int BoneIndex(std::string_view name) const;
  int ClipIndex(std::string_view name) const;
  const SoundRow* FindSound(std::string_view name) const;
  // What is wrong with the table, one readable line each: names it uses but does not declare
  // (sounds of rows, clips of sounds, bones of bends and legs, voices), fields declared twice,
  // frames outside 0-15. Empty for a sound table.
  std::vector<std::string> Problems() const;
};

// Field lists written compactly: "Spine0-2 Neck0 Tail2-6" gives Spine0, Spine1, Spine2, Neck0,
// Tail2 ... Tail6.
std::vector<std::string> ExpandNames(std::string_view specifier);

// Every species, in the order of the species groups.
const std::vector<const SpeciesTable*>& AllSpecies();
// The species with this controller class name ("RexLP") or prefix ("Rex"), or null.
const SpeciesTable* FindSpecies(std::string_view classOrPrefix);

}  // namespace vel
