// The compact table of all 41 species: identity, body plan, abilities, template settings, the
// constants handed to the creature core, and the bone and clip fields. Each group's own file
// (species_groups.h) adds the state dispatch, sounds and bends of its species.
#include <deque>

#include "species/species_groups.h"
#include "species/species_table.h"

namespace vel {

namespace {

using Ik = Creature::IkType;
namespace A = Ability;

// Switches of the physics step that differ between species.
constexpr unsigned kNoOnGround = 1u << 0;       // the land medium leaves "OnGround" alone
constexpr unsigned kKeepsAttack = 1u << 1;      // onAttack is not cleared with the phase flags
constexpr unsigned kDeadKeepsAttack = 1u << 2;  // a dead creature's "Attack" is left as it was
constexpr unsigned kKeepsDir = 1u << 3;         // the heading on the ground, for jumps
constexpr unsigned kLogsAttack = 1u << 4;       // writes the attack contact line

constexpr unsigned kMeat = A::Attack | A::Walk;
constexpr unsigned kPlant = A::Herbivorous | A::Walk;

struct RosterRow {
  std::string_view className, prefix, group, family;
  Ik ik;
  Medium medium;
  unsigned abilities;
  int sources;
  bool aquatic;
  // Template body: mass, first-bone height, length, width; head limits and crouch. The surface
  // hold lets a body sag about 0.2 m below the ground it senses (one step of gravity), and the
  // ground is sensed from the first bone down: no first bone sits lower than 0.4 m.
  float mass, height, length, width, yawMax, pitchMax, crouchMax;
  // Core constants.
  std::array<int, 7> idles;
  int rise;
  float maxX, maxY;
  bool lookAt;
  float t, feetK, gravity;
  unsigned frame;
  // Fields in declaration order, and the voices drawn as pain for contacts.
  std::string_view bones, clips, pain;
};

constexpr std::string_view kHits = "Waterflush Hit_jaw Hit_head Hit_tail";
constexpr std::string_view kLargeBipedBones =
    "Spine0-2 Neck0-2 Tail2-6 Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot0 Right_Foot0";
constexpr std::string_view kSmallBipedBones =
    "Spine0-5 Neck0-3 Tail0-11 Arm1 Arm2 Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot0 Right_Foot0";
// clang-format off
const RosterRow kRoster[] = {
  // ---- large bipeds
  {"RexLP", "Rex", "large bipeds", "LongPlan", Ik::LgBiped, Medium::Land, kMeat, 2, false,
   8000, 3.2f, 12, 2.0f, 45, 25, 0.4f, {1, 2, 3, 4, 5, 6, 7}, 0, 65, 0, true, 0.5f, 0, 1, kLogsAttack,
   kLargeBipedBones, "Bigstep Largesplash Largestep Idlecarn Bite Swallow Sniff1 Rex1-5", "Rex2 Rex3 Rex4"},
  {"BaryLP", "Bary", "large bipeds", "LongPlan", Ik::LgBiped, Medium::Land, kMeat | A::Swim, 2, false,
   2000, 2.6f, 9.5f, 1.6f, 45, 25, 0.35f, {1, 2, 3, 4, 5, 6, 7}, 0, 65, 0, true, 0.5f, 0, 1, kLogsAttack,
   kLargeBipedBones, "Bigstep Largesplash Largestep Idlecarn Bite Swallow Sniff1 Bary1-4", "Bary1-4"},
  {"CarnLP", "Carn", "large bipeds", "LongPlan", Ik::LgBiped, Medium::Land, kMeat, 2, false,
   1500, 2.4f, 8, 1.5f, 45, 25, 0.3f, {1, 2, 3, 4, 5, 6, 7}, 0, 65, 0, true, 0.5f, 0, 1, kLogsAttack,
   kLargeBipedBones, "Bigstep Largesplash Largestep Idlecarn Bite Swallow Sniff1 Carn1-4", "Carn1 Carn3 Carn4"},
  {"SpinoLP", "Spino", "large bipeds", "LongPlan", Ik::LgBiped, Medium::Land, kMeat | A::Swim, 2, false,
   7000, 3.0f, 14, 1.8f, 45, 25, 0.4f, {1, 2, 3, 4, 5, 6, 7}, 0, 65, 0, true, 0.5f, 0, 1, kLogsAttack,
   kLargeBipedBones, "Bigstep Largesplash Largestep Idlecarn Bite Swallow Sniff1 Spino1-4", "Spino1-4"},
  {"PachyLP", "Pachy", "large bipeds", "Pachy", Ik::LgBiped, Medium::Land, kPlant | A::Attack | A::HeadAttack, 2, false,
   450, 1.4f, 4.5f, 1.0f, 40, 25, 0.2f, {1, 2, 3, 0, 4, 5, 6}, 0, 65, 0, true, 0.5f, 0, 1, kLogsAttack | kNoOnGround,
   kLargeBipedBones, "Medstep Medsplash Sniff2 Chew Idleherb Pachy1-4", "Pachy1-4"},

  // ---- small bipeds
  {"TrooLP", "Troo", "small bipeds", "Jumping", Ik::SmBiped, Medium::Land, kMeat | A::Jump, 2, false,
   45, 1.0f, 2.5f, 0.4f, 50, 30, 0.15f, {1, 2, 3, 4, 5, 6, 7}, 0, 60, 0, true, 0.5f, 0, 1, kKeepsDir,
   kSmallBipedBones, "Smallstep Smallsplash Idlecarn Swallow Bite Troo1-6", "Troo1 Troo2 Troo3 Troo5"},
  {"CompLP", "Comp", "small bipeds", "Jumping", Ik::SmBiped, Medium::Land, kMeat | A::Jump, 2, false,
   3, 0.5f, 1.4f, 0.25f, 50, 30, 0.06f, {1, 2, 3, 4, 5, 6, 7}, 0, 60, 0, true, 0.5f, 0, 0.5f, kKeepsDir,
   "Spine0-5 Neck0-3 Tail0-8 Arm1 Arm2 Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot0 Right_Foot0",
   "Smallstep Smallsplash Bite Comp1-5", "Comp1-4"},
  {"GalliLP", "Galli", "small bipeds", "Galli", Ik::SmBiped, Medium::Land, kPlant | A::Jump, 2, false,
   400, 1.6f, 6, 0.6f, 50, 30, 0.2f, {1, 2, 3, 0, 4, 5, 6}, 0, 60, 0, true, 0.5f, 0, 1, kKeepsDir | kDeadKeepsAttack,
   kSmallBipedBones, "Smallstep Smallsplash Chew Bite Idlecarn Galli1-4", "Galli1-4"},
  {"DiloLP", "Dilo", "small bipeds", "Jumping", Ik::SmBiped, Medium::Land, kMeat | A::Jump, 2, false,
   400, 1.4f, 6, 0.6f, 50, 30, 0.2f, {1, 2, 3, 4, 5, 6, 7}, 0, 60, 0, true, 0.5f, 0, 1, kKeepsDir | kLogsAttack,
   kSmallBipedBones, "Smallstep Smallsplash Idlecarn Swallow Bite Dilo1-6", "Dilo3-6"},
  {"OviLP", "Ovi", "small bipeds", "Jumping", Ik::SmBiped, Medium::Land, kMeat | A::Jump, 2, false,
   35, 0.9f, 2.0f, 0.4f, 50, 30, 0.12f, {1, 2, 3, 4, 5, 6, 7}, 0, 60, 0, true, 0.5f, 0, 1, kKeepsDir | kLogsAttack,
   kSmallBipedBones, "Smallstep Smallsplash Idlecarn Swallow Bite Ovi1-6", "Ovi1 Ovi2 Ovi3 Ovi5"},
  {"RapLP", "Rap", "small bipeds", "Jumping", Ik::SmBiped, Medium::Land, kMeat | A::Jump, 2, false,
   15, 0.8f, 2.0f, 0.3f, 50, 30, 0.1f, {1, 2, 3, 4, 5, 6, 7}, 0, 60, 0, true, 0.5f, 0, 1, kKeepsDir | kLogsAttack,
   kSmallBipedBones, "Smallstep Smallsplash Idlecarn Swallow Bite Rap1-6", "Rap1 Rap2 Rap3 Rap6"},

  // ---- quadrupeds: rearing, charging, tail-swinging, long-necked
  {"IguaLP", "Igua", "quadrupeds", "Rearing", Ik::Quad, Medium::Land, kPlant, 2, false,
   3500, 2.6f, 10, 1.8f, 40, 25, 0.3f, {1, 2, 3, 4, 5, 6, 7}, 4, 50, 0, true, 0.5f, -0.5f, 1,
   kNoOnGround | kKeepsAttack | kDeadKeepsAttack, "Spine0-4 Neck0-3 Tail0-8 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Sniff2 Chew Largestep Largesplash Idleherb Igua1-3", "Igua1-3"},
  {"OuraLP", "Oura", "quadrupeds", "Rearing", Ik::Quad, Medium::Land, kPlant, 2, false,
   2500, 2.4f, 8, 1.8f, 40, 25, 0.3f, {1, 2, 3, 4, 5, 6, 7}, 4, 50, 0, true, 0.5f, -0.5f, 1,
   kNoOnGround | kKeepsAttack | kDeadKeepsAttack, "Spine0-4 Neck0-3 Tail0-8 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Sniff2 Chew Largestep Largesplash Idleherb Oura1-3", "Oura1-3"},
  {"ParaLP", "Para", "quadrupeds", "Rearing", Ik::Quad, Medium::Land, kPlant, 2, false,
   3000, 2.6f, 9.5f, 1.8f, 40, 25, 0.3f, {1, 2, 3, 4, 5, 6, 7}, 4, 50, 0, true, 0.5f, -0.5f, 1,
   kNoOnGround | kKeepsAttack | kDeadKeepsAttack, "Spine0-4 Neck0-3 Tail0-8 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Sniff2 Chew Largestep Largesplash Idleherb Para1-4", "Para1-4"},
  {"StyraLP", "Styra", "quadrupeds", "Charging", Ik::Quad, Medium::Land, kPlant | A::Attack | A::HeadAttack, 2, false,
   2700, 1.8f, 5.5f, 1.8f, 35, 20, 0.2f, {1, 2, 3, 4, 5, 6, 7}, 0, 55, 0, true, 0.5f, -0.5f, 1, kNoOnGround,
   "Spine0-4 Neck0-3 Tail0-8 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb Styra1-4", "Styra1-4"},
  {"TricLP", "Tric", "quadrupeds", "Charging", Ik::Quad, Medium::Land, kPlant | A::Attack | A::HeadAttack, 2, false,
   7000, 2.4f, 8.5f, 2.4f, 35, 20, 0.25f, {1, 2, 3, 4, 5, 6, 7}, 0, 55, 0, true, 0.5f, -0.5f, 1, kLogsAttack,
   "Spine0-4 Neck0-3 Tail0-8 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb Tric1-4", "Tric1-4"},
  {"ProtoLP", "Proto", "quadrupeds", "Proto", Ik::Quad, Medium::Land, kPlant | A::Attack | A::HeadAttack, 2, false,
   180, 0.7f, 1.8f, 0.6f, 35, 20, 0.08f, {1, 2, 3, 4, 5, 6, 7}, 0, 55, 0, true, 0.5f, -0.25f, 1, kNoOnGround | kLogsAttack,
   "Spine0-4 Neck0-3 Tail0-8 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Smallstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb Proto1-4", "Proto1-4"},
  {"KentLP", "Kent", "quadrupeds", "TailSwing", Ik::Quad, Medium::Land, kPlant | A::Attack | A::TailAttack, 2, false,
   1500, 1.4f, 4.5f, 1.2f, 35, 20, 0.15f, {1, 2, 3, 0, 4, 5, 6}, 0, 40, 0, true, 0.5f, -0.3f, 1, kNoOnGround,
   "Spine0-4 Neck0-3 Tail0-5 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Idleherb Sniff1 Chew Largestep Largesplash Kent1-3", "Kent1-3"},
  {"AnkyLP", "Anky", "quadrupeds", "TailSwing", Ik::Quad, Medium::Land, kPlant | A::Attack | A::TailAttack, 2, false,
   5000, 1.6f, 7, 2.6f, 35, 20, 0.15f, {1, 2, 3, 0, 4, 5, 6}, 0, 40, 0, true, 0.5f, -0.4f, 1, kNoOnGround,
   "Spine0-4 Neck0-3 Tail0-5 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Idleherb Sniff1 Chew Largestep Largesplash Anky1-4", "Anky1-4"},
  {"StegLP", "Steg", "quadrupeds", "TailSwing", Ik::Quad, Medium::Land, kPlant | A::Attack | A::TailAttack, 2, false,
   5000, 2.8f, 8.5f, 2.0f, 35, 20, 0.25f, {1, 2, 3, 0, 4, 5, 6}, 0, 40, 0, true, 0.5f, -0.5f, 1, 0,
   "Spine0-4 Neck0-3 Tail0-5 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Idleherb Sniff1 Chew Largestep Largesplash Steg1-3", "Steg1-3"},
  {"ArgeLP", "Arge", "quadrupeds", "LongNeck", Ik::Quad, Medium::Land, kPlant, 2, false,
   70000, 5.5f, 33, 3.0f, 60, 40, 0.4f, {1, 4, 0, 0, 2, 3, 5}, 4, 40, 0, true, 0.1f, -0.1f, 1,
   kNoOnGround | kKeepsAttack | kDeadKeepsAttack, "Spine0-4 Tail0-8 Neck0-16 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Largestep Largesplash Idleherb Chew Arge1-4", "Arge1-4"},
  {"BrachLP", "Brach", "quadrupeds", "LongNeckSleeper", Ik::Quad, Medium::Land, kPlant, 2, false,
   40000, 6.0f, 25, 3.0f, 60, 40, 0.4f, {1, 4, 0, 0, 2, 3, 5}, 4, 40, 0, true, 0.25f, -0.6f, 1,
   kNoOnGround | kKeepsAttack | kDeadKeepsAttack, "Spine0-4 Tail0-8 Neck0-16 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Largestep Largesplash Idleherb Chew Brach1-4", "Brach1-4"},

  // ---- sprawling walkers
  {"DimeLP", "Dime", "sprawling walkers", "Sprawling", Ik::Convex, Medium::Land, kMeat, 2, false,
   250, 1.0f, 3.5f, 1.2f, 40, 20, 0.1f, {1, 2, 3, 0, 4, 5, 6}, 0, 48, 0, true, 0.5f, 0, 1, kLogsAttack,
   "Spine0-3 Neck0-2 Tail0-8 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Sniff2 Bite Swallow Largestep Largesplash Idlecarn Dime1-4", "Dime1-4"},
  {"SarcoLP", "Sarco", "sprawling walkers", "SprawlingSwim", Ik::Convex, Medium::Swim, kMeat | A::Swim, 2, false,
   8000, 1.0f, 11, 1.6f, 40, 20, 0.1f, {1, 2, 3, 0, 4, 0, 0}, 0, 48, 20, true, 0.5f, 0, 1, kLogsAttack,
   "Root Spine0-3 Neck0-2 Tail0-8 " "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Medstep Medsplash Sniff2 Bite Swallow Largestep Largesplash Idlecarn Sarco1-3", "Sarco1-3"},

  // ---- swimmers
  {"HeliLP", "Heli", "swimmers", "Swimmer", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   800, 0.8f, 6, 1.0f, 30, 20, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 30, 20, false, 0.5f, 0, 1, kLogsAttack,
   "Root Spine0-7 Tail0-8", "Slip Bite Swallow Smallsplash", "Bite"},
  {"IchthyLP", "Ichthy", "swimmers", "GlidingSwimmer", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   900, 0.8f, 6, 1.0f, 30, 20, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 40, 20, false, 0.5f, 0, 1, kLogsAttack,
   "Root Spine0-3 Neck0-2 Tail0-8", "Slip Bite Swallow Largesplash", "Bite"},
  {"OnchoLP", "Oncho", "swimmers", "GlidingSwimmer", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   1000, 0.6f, 8, 1.2f, 30, 20, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 30, 15, false, 0.5f, 0, 1, kLogsAttack,
   "Root Spine0-3 Neck0-2 Tail0-8", "Slip Bite Swallow Largesplash", "Bite"},
  {"LeedLP", "Leed", "swimmers", "Swimmer", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   40000, 2.0f, 16, 3.0f, 30, 20, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 30, 20, false, 0.5f, 0, 1, 0,
   "Root Spine0-7 Tail0-8", "Slip Bite Swallow Largesplash", "Bite"},
  {"XenaLP", "Xena", "swimmers", "Swimmer", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   15, 0.4f, 1.5f, 0.4f, 30, 20, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 30, 20, false, 0.5f, 0, 1, 0,
   "Root Spine0-7 Tail0-8", "Slip Bite Swallow Smallsplash", "Bite"},
  {"DunkLP", "Dunk", "swimmers", "Swimmer", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   4000, 1.2f, 8, 1.5f, 30, 20, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 30, 20, false, 0.5f, 0, 1, 0,
   "Root Spine0-7 Tail0-8", "Slip Bite Swallow Largesplash", "Bite"},
  {"TriloLP", "Trilo", "swimmers", "Crawler", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   2, 0.4f, 0.8f, 0.5f, 30, 20, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 30, 20, false, 0.5f, 0, 1, 0,
   "Root Spine0-4 Neck0-2 Tail0-8", "Slip Bite Swallow MedSplash", "Bite"},
  {"AnomLP", "Anom", "swimmers", "Crawler", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   5, 0.4f, 1.0f, 0.6f, 30, 20, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 30, 20, false, 0.5f, 0, 1, 0,
   "Root Spine0-4 Neck0-2 Tail0-8", "Slip Bite Swallow MedSplash", "Bite"},
  {"PlesioLP", "Plesio", "swimmers with voices", "VoicedSwimmer", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   5000, 1.0f, 10, 2.0f, 45, 30, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 32, 16, false, 0.5f, 0, 1, kLogsAttack,
   "Root Spine0-3 Neck0-11 Tail0-4", "Slip Bite Swallow Largesplash Plesio1-3", "Plesio1-3"},
  {"MosaLP", "Mosa", "swimmers with voices", "VoicedSwimmer", Ik::None, Medium::Swim, A::Attack | A::Swim, 2, true,
   10000, 1.4f, 15, 2.0f, 30, 20, 0, {1, 2, 0, 0, 3, 0, 0}, 0, 30, 20, false, 0.5f, 0, 1, kLogsAttack,
   "Root Spine0-3 Neck0-2 Tail0-8", "Slip Bite Swallow Largesplash Mosa1-4", "Mosa1-4"},
  {"ArcheLP", "Arche", "swimmers with voices", "Arche", Ik::None, Medium::Swim, A::Attack | A::Swim | A::Walk, 2, true,
   2000, 0.8f, 4, 3.5f, 30, 20, 0, {1, 2, 4, 0, 3, 0, 4}, 0, 30, 20, false, 0.5f, 0, 1, 0,
   "Root Neck0-2", "Slip Bite Swallow Medsplash Arche1-3", "Arche1-3"},
  {"AmmoLP", "Ammo", "inverting shelled swimmers", "Shelled", Ik::None, Medium::Swim,
   A::Attack | A::Swim | A::InvertBody, 2, true,
   50, 0.5f, 1.0f, 0.6f, 30, 20, 0, {1, 2, 3, 0, 4, 0, 5}, 0, 60, 30, false, 0.5f, 0, 1, 0,
   "Root Body Tentacles Right0-8 Left0-8", "Smallstep Smallsplash Ammo1-3", "Ammo1-3"},
  {"CameLP", "Came", "inverting shelled swimmers", "Shelled", Ik::None, Medium::Swim,
   A::Attack | A::Swim | A::InvertBody, 2, true,
   1000, 0.8f, 8, 1.0f, 30, 20, 0, {1, 2, 3, 0, 4, 0, 5}, 0, 60, 30, false, 0.5f, 0, 1, 0,
   "Root Body Tentacles Right0-8 Left0-8", "Bigstep Largesplash Ammo1-3", "Ammo1-3"},

  // ---- fliers
  {"DimoLP", "Dimo", "fliers", "Flier", Ik::Flying, Medium::Air, kMeat | A::Fly, 2, false,
   10, 0.5f, 1.0f, 1.4f, 40, 25, 0.05f, {1, 2, 3, 0, 4, 5, 6}, 0, 64, 0, true, 0.5f, 0, 1, 0,
   "Root Neck0-3 Tail0-5 " "Right_Wing0 Left_Wing0 Right_Wing1 Left_Wing1 Right_Hand Left_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Smallstep Smallsplash Idlecarn Bite Sniff2 Swallow Medstep Medsplash Dimo1-3", "Dimo1-3"},
  {"PteraLP", "Ptera", "fliers", "Flier", Ik::Flying, Medium::Air, kMeat | A::Fly, 3, false,
   25, 0.8f, 1.8f, 6.0f, 40, 25, 0.08f, {1, 2, 3, 0, 4, 5, 6}, 0, 32, 0, true, 0.5f, 0, 1, 0,
   "Root Neck0-6 " "Right_Wing0 Left_Wing0 Right_Wing1 Left_Wing1 Right_Hand Left_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Wind Smallstep Smallsplash Swallow Idlecarn Bite Sniff2 Bigstep Largesplash Ptera1-3",
   "Ptera1-3"},
  {"QuetLP", "Quet", "fliers", "Flier", Ik::Flying, Medium::Air, kMeat | A::Fly, 3, false,
   250, 2.5f, 6, 11.0f, 40, 25, 0.25f, {1, 2, 3, 0, 4, 5, 6}, 0, 32, 0, true, 0.5f, 0, 1, kLogsAttack,
   "Root Neck0-6 " "Right_Wing0 Left_Wing0 Right_Wing1 Left_Wing1 Right_Hand Left_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot Right_Foot",
   "Wind Medstep Medsplash Swallow Idlecarn Sniff2 Bigstep Largesplash Quet1-3", "Quet1-3"},
  {"MegaLP", "Mega", "insect flier", "Mega", Ik::None, Medium::Air, kMeat | A::Fly, 2, false,
   1, 0.5f, 0.8f, 0.9f, 30, 20, 0, {1, 2, 3, 0, 4, 5, 6}, 0, 30, 20, false, 0.5f, 0, 1, 0,
   "Root Spine0-1 Tail0-5 Right_Front_Hip Left_Front_Hip Right_Mid_Hip Left_Mid_Hip Right_Back_Hip Left_Back_Hip",
   "Smallstep Smallsplash Bite Ammo2 Ammo3", "Ammo2 Ammo3"},
};
// clang-format on

// The leg rig's bones by body type (right hip, knee, foot, left ..., then the front limbs).
std::array<std::string, 12> LegsOf(Ik ik) {
  switch (ik) {
    case Ik::LgBiped:
    case Ik::SmBiped:
      return {"Right_Hips", "Right_Leg", "Right_Foot0", "Left_Hips", "Left_Leg", "Left_Foot0"};
    case Ik::Quad:
    case Ik::Convex:
      return {"Right_Hips", "Right_Leg",  "Right_Foot", "Left_Hips", "Left_Leg",  "Left_Foot",
              "Right_Arm0", "Right_Arm1", "Right_Hand", "Left_Arm0", "Left_Arm1", "Left_Hand"};
    case Ik::Flying:
      return {"Right_Hips",  "Right_Leg",   "Right_Foot", "Left_Hips",  "Left_Leg",   "Left_Foot",
              "Right_Wing0", "Right_Wing1", "Right_Hand", "Left_Wing0", "Left_Wing1", "Left_Hand"};
    case Ik::None: break;
  }
  return {};
}

SpeciesTable FromRoster(const RosterRow& r) {
  SpeciesTable t;
  t.className = r.className;
  t.prefix = r.prefix;
  t.group = r.group;
  t.bones = ExpandNames(r.bones);
  // Every species starts its clips with the water step and the three hit clips; the two
  // three-source fliers keep their wind loop second.
  std::vector<std::string> own = ExpandNames(r.clips);
  std::vector<std::string> clips;
  if (!own.empty() && own.front() == "Wind") {
    clips = {"Waterflush", "Wind", "Hit_jaw", "Hit_head", "Hit_tail"};
    own.erase(own.begin());
  } else {
    clips = ExpandNames(kHits);
  }
  for (std::string& c : own) clips.push_back(std::move(c));
  t.clips = std::move(clips);
  t.keepsDir = r.frame & kKeepsDir;
  t.ikType = r.ik;
  t.idles = r.idles;
  t.rise = r.rise;
  t.rotateBone.maxX = r.maxX;
  t.rotateBone.maxY = r.maxY;
  t.rotateBone.lookAt = r.lookAt;
  t.rotateBone.t = r.t;
  t.legs = LegsOf(r.ik);
  t.feetK = r.feetK;
  t.medium = r.medium;
  t.gravity = r.gravity;
  t.writesOnGround = !(r.frame & kNoOnGround);
  t.clearsAttack = !(r.frame & kKeepsAttack);
  t.deadClearsAttack = !(r.frame & kDeadKeepsAttack);
  t.painVoices = ExpandNames(r.pain);
  t.logsAttackContacts = r.frame & kLogsAttack;
  t.body.family = r.family;
  t.body.abilities = r.abilities;
  t.body.baseMass = r.mass;
  t.body.height = r.height;
  t.body.length = r.length;
  t.body.width = r.width;
  t.body.yawMax = r.yawMax;
  t.body.pitchMax = r.pitchMax;
  t.body.crouchMax = r.crouchMax;
  t.body.audioSources = r.sources;
  t.body.aquatic = r.aquatic;
  return t;
}

}  // namespace

const std::vector<const SpeciesTable*>& AllSpecies() {
  // Built once; the deque keeps every table where it was made.
  static const std::deque<SpeciesTable> tables = [] {
    std::deque<SpeciesTable> out;
    for (const RosterRow& r : kRoster) {
      SpeciesTable& t = out.emplace_back(FromRoster(r));
      if (t.group == "large bipeds") CompleteLargeBiped(t);
    }
    return out;
  }();
  static const std::vector<const SpeciesTable*> all = [] {
    std::vector<const SpeciesTable*> out;
    for (const SpeciesTable& t : tables) out.push_back(&t);
    return out;
  }();
  return all;
}

const SpeciesTable* FindSpecies(std::string_view classOrPrefix) {
  for (const SpeciesTable* t : AllSpecies())
    if (t->className == classOrPrefix || t->prefix == classOrPrefix) return t;
  return nullptr;
}

}  // namespace vel
