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

// The bits shared by the walking meat eaters and the fliers; rows add more with |, as BaryLP does
// with A::Swim. Swimmers spell out their own bits, because apart from ArcheLP they have no
// A::Walk, which this constant would give them.
constexpr unsigned kMeat = A::Attack | A::Walk;
// Holds no A::Attack. Plant eaters that fight add it in their row together with a second bit:
// TricLP adds A::HeadAttack, StegLP adds A::TailAttack, while IguaLP and BrachLP use the constant
// as it is.
constexpr unsigned kPlant = A::Herbivorous | A::Walk;

// One species, every value by name.
struct RosterRow {
  // Rows use designated initializers, which C++ accepts only in declaration order, so moving a
  // member here stops the roster from compiling. A value a row leaves out keeps the default below.
  // The group text must match a comparison in AllSpecies exactly, since that selects the function
  // that completes the table; family is only copied.
  std::string_view className, prefix, group, family;
  // Chooses the names LegsOf returns. The default None stands for a body without a leg rig, as in
  // the swimmer rows and MegaLP.
  Ik ik = Ik::None;
  // Set apart from the abilities, and neither is derived from the other: BaryLP has A::Swim but
  // stays on Medium::Land, while SarcoLP with the same bits is the one Amphibious row.
  Medium medium = Medium::Land;
  unsigned abilities = 0;
  // Three only for PteraLP and QuetLP, the rows whose clips begin with Wind. FromRoster does not
  // compare the two, so a new row with a wind loop has to set both.
  int sources = 2;
  // True in exactly the rows with Medium::Swim. SarcoLP also swims but is Amphibious and leaves it
  // false. The value is not worked out from medium, so both change together by hand.
  bool aquatic = false;
  // Template body: mass, first-bone height, length, width. The surface hold lets a body sag
  // about 0.2 m below the ground it senses (one step of gravity), and the ground is sensed from
  // the first bone down: no first bone sits lower than 0.4 m.
  struct {
    // With a sag of 0.2 m, the lowest first bones, 0.4 m in XenaLP, TriloLP and AnomLP, still
    // start about 0.2 m above the ground; at a height of 0.2 the sensing would start at ground
    // level. Width may exceed length: QuetLP is 6 long and 11 wide.
    float mass = 1, height = 1, length = 2, width = 0.6f;
  } body;
  // Head limits and crouch.
  struct {
    float yawMax = 45, pitchMax = 25, crouchMax = 0;
  } limits;
  // Core constants.
  std::array<int, 7> idles{};
  int rise = 0;
  struct {
    float maxX = 0, maxY = 0;
    // Always for land walkers and winged fliers, Never for the swimmers and MegaLP, and OnGround
    // for SarcoLP alone, which both walks and swims.
    LookAt lookAt = LookAt::Always;
    float t = 0.5f;
  } rotateBone;
  // feetK is below 0 in the quadruped rows, from -0.1 for ArgeLP to -0.6 for BrachLP, and 0
  // elsewhere. gravity is 1 except for CompLP, which takes 0.5.
  float feetK = 0, gravity = 1;
  // Switches of the physics step that differ between species.
  bool writesOnGround = true;       // the land medium writes the "OnGround" parameter
  // False for the quadrupeds without A::Attack: the Rearing species, ArgeLP and BrachLP. Clearing
  // the phase flags then leaves their onAttack as it was. GalliLP has no A::Attack either but
  // keeps the default.
  bool clearsAttack = true;         // onAttack is cleared with the other phase flags
  bool deadClearsAttack = true;     // a dead creature gets "Attack" false
  // True in all six small biped rows, which are also the rows with A::Jump. The controller keeps
  // its dir field only when this is set, so a new jumping species needs both.
  bool keepsDir = false;            // the heading on the ground, for jumps
  // Independent of A::Attack: LeedLP can attack and leaves this off, GalliLP cannot and has it on.
  bool logsAttackContacts = false;  // writes the attack contact line
  // Fields in declaration order (bones, then the limbs that follow them), and the voices drawn
  // as pain for contacts.
  std::string_view bones, limbs = {}, clips, pain;
};

// These four names open the clip list of every species without a wind loop. FromRoster writes them
// out again for PteraLP and QuetLP with Wind in between, so a change here must be made there too.
constexpr std::string_view kHits = "Waterflush Hit_jaw Hit_head Hit_tail";
// A range such as Spine0-2 stands for Spine0, Spine1 and Spine2. The tail starts at 2, so there is
// no Tail0 or Tail1 for a bend step to name. Legs belong to this list, so biped rows set no limbs;
// the feet are called Foot0 here and in LegsOf, and the two spellings have to stay the same.
constexpr std::string_view kLargeBipedBones =
    "Spine0-2 Neck0-2 Tail2-6 Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot0 Right_Foot0";
// CompLP does not use this list because its tail ends at Tail8 and not at Tail11. Arm1 and Arm2
// are bones a controller can hold but no part of the leg rig, which for bipeds has only hips, legs
// and feet.
constexpr std::string_view kSmallBipedBones =
    "Spine0-5 Neck0-3 Tail0-11 Arm1 Arm2 Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot0 Right_Foot0";
// Kept apart from the body bones so that rows with different spines, necks and tails can share it.
// The left side comes first here while LegsOf starts with the right; the rig is resolved by name,
// so the order may differ but the spelling may not.
constexpr std::string_view kFourLimbs =
    "Left_Arm0 Right_Arm0 Left_Arm1 Right_Arm1 Left_Hand Right_Hand Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot "
    "Right_Foot";
// The fliers' match for kFourLimbs, with Wing0 and Wing1 where the quadrupeds have Arm0 and Arm1.
// MegaLP does not use it: its six hips stand in its bones and it has no leg rig.
constexpr std::string_view kWingLimbs =
    "Right_Wing0 Left_Wing0 Right_Wing1 Left_Wing1 Right_Hand Left_Hand Left_Hips Right_Hips Left_Leg Right_Leg "
    "Left_Foot Right_Foot";
// clang-format off
const RosterRow kRoster[] = {
  // ---- large bipeds
  {.className = "RexLP", .prefix = "Rex", .group = "large bipeds", .family = "LongPlan",
   .ik = Ik::LgBiped, .medium = Medium::Land, .abilities = kMeat, .sources = 2,
   .body = {.mass = 8000, .height = 3.2f, .length = 12, .width = 2.0f},
   .limits = {.yawMax = 45, .pitchMax = 25, .crouchMax = 0.4f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 65, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = kLargeBipedBones,
   .clips = "Bigstep Largesplash Largestep Idlecarn Bite Swallow Sniff1 Rex1-5", .pain = "Rex2 Rex3 Rex4"},
  {.className = "BaryLP", .prefix = "Bary", .group = "large bipeds", .family = "LongPlan",
   .ik = Ik::LgBiped, .medium = Medium::Land, .abilities = kMeat | A::Swim, .sources = 2,
   .body = {.mass = 2000, .height = 2.6f, .length = 9.5f, .width = 1.6f},
   .limits = {.yawMax = 45, .pitchMax = 25, .crouchMax = 0.35f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 65, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = kLargeBipedBones,
   .clips = "Bigstep Largesplash Largestep Idlecarn Bite Swallow Sniff1 Bary1-4", .pain = "Bary1-4"},
  {.className = "CarnLP", .prefix = "Carn", .group = "large bipeds", .family = "LongPlan",
   .ik = Ik::LgBiped, .medium = Medium::Land, .abilities = kMeat, .sources = 2,
   .body = {.mass = 1500, .height = 2.4f, .length = 8, .width = 1.5f},
   .limits = {.yawMax = 45, .pitchMax = 25, .crouchMax = 0.3f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 65, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = kLargeBipedBones,
   .clips = "Bigstep Largesplash Largestep Idlecarn Bite Swallow Sniff1 Carn1-4", .pain = "Carn1 Carn3 Carn4"},
  {.className = "SpinoLP", .prefix = "Spino", .group = "large bipeds", .family = "LongPlan",
   .ik = Ik::LgBiped, .medium = Medium::Land, .abilities = kMeat | A::Swim, .sources = 2,
   .body = {.mass = 7000, .height = 3.0f, .length = 14, .width = 1.8f},
   .limits = {.yawMax = 45, .pitchMax = 25, .crouchMax = 0.4f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 65, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = kLargeBipedBones,
   .clips = "Bigstep Largesplash Largestep Idlecarn Bite Swallow Sniff1 Spino1-4", .pain = "Spino1-4"},
  {.className = "PachyLP", .prefix = "Pachy", .group = "large bipeds", .family = "Pachy",
   .ik = Ik::LgBiped, .medium = Medium::Land, .abilities = kPlant | A::Attack | A::HeadAttack, .sources = 2,
   .body = {.mass = 450, .height = 1.4f, .length = 4.5f, .width = 1.0f},
   .limits = {.yawMax = 40, .pitchMax = 25, .crouchMax = 0.2f}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 65, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .writesOnGround = false, .logsAttackContacts = true,
   .bones = kLargeBipedBones, .clips = "Medstep Medsplash Sniff2 Chew Idleherb Pachy1-4", .pain = "Pachy1-4"},

  // ---- small bipeds
  {.className = "TrooLP", .prefix = "Troo", .group = "small bipeds", .family = "Jumping",
   .ik = Ik::SmBiped, .medium = Medium::Land, .abilities = kMeat | A::Jump, .sources = 2,
   .body = {.mass = 45, .height = 1.0f, .length = 2.5f, .width = 0.4f},
   .limits = {.yawMax = 50, .pitchMax = 30, .crouchMax = 0.15f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 60, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .keepsDir = true,
   .bones = kSmallBipedBones,
   .clips = "Smallstep Smallsplash Idlecarn Swallow Bite Troo1-6", .pain = "Troo1 Troo2 Troo3 Troo5"},
  {.className = "CompLP", .prefix = "Comp", .group = "small bipeds", .family = "Jumping",
   .ik = Ik::SmBiped, .medium = Medium::Land, .abilities = kMeat | A::Jump, .sources = 2,
   .body = {.mass = 3, .height = 0.5f, .length = 1.4f, .width = 0.25f},
   .limits = {.yawMax = 50, .pitchMax = 30, .crouchMax = 0.06f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 60, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 0.5f, .keepsDir = true,
   .bones = "Spine0-5 Neck0-3 Tail0-8 Arm1 Arm2 Left_Hips Right_Hips Left_Leg Right_Leg Left_Foot0 Right_Foot0",
   .clips = "Smallstep Smallsplash Bite Comp1-5", .pain = "Comp1-4"},
  {.className = "GalliLP", .prefix = "Galli", .group = "small bipeds", .family = "Galli",
   .ik = Ik::SmBiped, .medium = Medium::Land, .abilities = kPlant | A::Jump, .sources = 2,
   .body = {.mass = 400, .height = 1.6f, .length = 6, .width = 0.6f},
   .limits = {.yawMax = 50, .pitchMax = 30, .crouchMax = 0.2f}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 60, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .deadClearsAttack = false, .keepsDir = true, .logsAttackContacts = true,
   .bones = kSmallBipedBones, .clips = "Smallstep Smallsplash Chew Bite Idlecarn Galli1-4", .pain = "Galli1-4"},
  {.className = "DiloLP", .prefix = "Dilo", .group = "small bipeds", .family = "Jumping",
   .ik = Ik::SmBiped, .medium = Medium::Land, .abilities = kMeat | A::Jump, .sources = 2,
   .body = {.mass = 400, .height = 1.4f, .length = 6, .width = 0.6f},
   .limits = {.yawMax = 50, .pitchMax = 30, .crouchMax = 0.2f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 60, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .keepsDir = true, .logsAttackContacts = true,
   .bones = kSmallBipedBones, .clips = "Smallstep Smallsplash Idlecarn Swallow Bite Dilo1-6", .pain = "Dilo3-6"},
  {.className = "OviLP", .prefix = "Ovi", .group = "small bipeds", .family = "Jumping",
   .ik = Ik::SmBiped, .medium = Medium::Land, .abilities = kMeat | A::Jump, .sources = 2,
   .body = {.mass = 35, .height = 0.9f, .length = 2.0f, .width = 0.4f},
   .limits = {.yawMax = 50, .pitchMax = 30, .crouchMax = 0.12f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 60, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .keepsDir = true, .logsAttackContacts = true,
   .bones = kSmallBipedBones,
   .clips = "Smallstep Smallsplash Idlecarn Swallow Bite Ovi1-6", .pain = "Ovi1 Ovi2 Ovi3 Ovi5"},
  {.className = "RapLP", .prefix = "Rap", .group = "small bipeds", .family = "Jumping",
   .ik = Ik::SmBiped, .medium = Medium::Land, .abilities = kMeat | A::Jump, .sources = 2,
   .body = {.mass = 15, .height = 0.8f, .length = 2.0f, .width = 0.3f},
   .limits = {.yawMax = 50, .pitchMax = 30, .crouchMax = 0.1f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 60, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .keepsDir = true, .logsAttackContacts = true,
   .bones = kSmallBipedBones,
   .clips = "Smallstep Smallsplash Idlecarn Swallow Bite Rap1-6", .pain = "Rap1 Rap2 Rap3 Rap6"},

  // ---- quadrupeds: rearing, charging, tail-swinging, long-necked
  {.className = "IguaLP", .prefix = "Igua", .group = "quadrupeds", .family = "Rearing",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant, .sources = 2,
   .body = {.mass = 3500, .height = 2.6f, .length = 10, .width = 1.8f},
   .limits = {.yawMax = 40, .pitchMax = 25, .crouchMax = 0.3f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 4,
   .rotateBone = {.maxX = 50, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = -0.5f, .gravity = 1, .writesOnGround = false, .clearsAttack = false,
   .bones = "Spine0-4 Neck0-3 Tail0-8", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Sniff2 Chew Largestep Largesplash Idleherb Igua1-3", .pain = "Igua1-3"},
  {.className = "OuraLP", .prefix = "Oura", .group = "quadrupeds", .family = "Rearing",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant, .sources = 2,
   .body = {.mass = 2500, .height = 2.4f, .length = 8, .width = 1.8f},
   .limits = {.yawMax = 40, .pitchMax = 25, .crouchMax = 0.3f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 4,
   .rotateBone = {.maxX = 50, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = -0.5f, .gravity = 1, .writesOnGround = false, .clearsAttack = false,
   .bones = "Spine0-4 Neck0-3 Tail0-8", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Sniff2 Chew Largestep Largesplash Idleherb Oura1-3", .pain = "Oura1-3"},
  {.className = "ParaLP", .prefix = "Para", .group = "quadrupeds", .family = "Rearing",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant, .sources = 2,
   .body = {.mass = 3000, .height = 2.6f, .length = 9.5f, .width = 1.8f},
   .limits = {.yawMax = 40, .pitchMax = 25, .crouchMax = 0.3f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 4,
   .rotateBone = {.maxX = 50, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = -0.5f, .gravity = 1, .writesOnGround = false, .clearsAttack = false,
   .bones = "Spine0-4 Neck0-3 Tail0-8", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Sniff2 Chew Largestep Largesplash Idleherb Para1-4", .pain = "Para1-4"},
  {.className = "StyraLP", .prefix = "Styra", .group = "quadrupeds", .family = "Charging",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant | A::Attack | A::HeadAttack, .sources = 2,
   .body = {.mass = 2700, .height = 1.8f, .length = 5.5f, .width = 1.8f},
   .limits = {.yawMax = 35, .pitchMax = 20, .crouchMax = 0.2f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 55, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = -0.5f, .gravity = 1, .writesOnGround = false,
   .bones = "Spine0-4 Neck0-3 Tail0-8", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb Styra1-4", .pain = "Styra1-4"},
  {.className = "TricLP", .prefix = "Tric", .group = "quadrupeds", .family = "Charging",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant | A::Attack | A::HeadAttack, .sources = 2,
   .body = {.mass = 7000, .height = 2.4f, .length = 8.5f, .width = 2.4f},
   .limits = {.yawMax = 35, .pitchMax = 20, .crouchMax = 0.25f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 55, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = -0.5f, .gravity = 1, .logsAttackContacts = true,
   .bones = "Spine0-4 Neck0-3 Tail0-8", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb Tric1-4", .pain = "Tric1-4"},
  {.className = "ProtoLP", .prefix = "Proto", .group = "quadrupeds", .family = "Proto",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant | A::Attack | A::HeadAttack, .sources = 2,
   .body = {.mass = 180, .height = 0.7f, .length = 1.8f, .width = 0.6f},
   .limits = {.yawMax = 35, .pitchMax = 20, .crouchMax = 0.08f}, .idles = {1, 2, 3, 4, 5, 6, 7}, .rise = 0,
   .rotateBone = {.maxX = 55, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = -0.25f, .gravity = 1, .writesOnGround = false, .logsAttackContacts = true,
   .bones = "Spine0-4 Neck0-3 Tail0-8", .limbs = kFourLimbs,
   .clips = "Smallstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb Proto1-4", .pain = "Proto1-4"},
  {.className = "KentLP", .prefix = "Kent", .group = "quadrupeds", .family = "TailSwing",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant | A::Attack | A::TailAttack, .sources = 2,
   .body = {.mass = 1500, .height = 1.4f, .length = 4.5f, .width = 1.2f},
   .limits = {.yawMax = 35, .pitchMax = 20, .crouchMax = 0.15f}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 40, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = -0.3f, .gravity = 1, .writesOnGround = false, .logsAttackContacts = true,
   .bones = "Spine0-4 Neck0-3 Tail0-5", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Idleherb Sniff1 Chew Largestep Largesplash Kent1-3", .pain = "Kent1-3"},
  {.className = "AnkyLP", .prefix = "Anky", .group = "quadrupeds", .family = "TailSwing",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant | A::Attack | A::TailAttack, .sources = 2,
   .body = {.mass = 5000, .height = 1.6f, .length = 7, .width = 2.6f},
   .limits = {.yawMax = 35, .pitchMax = 20, .crouchMax = 0.15f}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 40, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = -0.4f, .gravity = 1, .writesOnGround = false, .logsAttackContacts = true,
   .bones = "Spine0-4 Neck0-3 Tail0-5", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Idleherb Sniff1 Chew Largestep Largesplash Anky1-4", .pain = "Anky1-4"},
  {.className = "StegLP", .prefix = "Steg", .group = "quadrupeds", .family = "TailSwing",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant | A::Attack | A::TailAttack, .sources = 2,
   .body = {.mass = 5000, .height = 2.8f, .length = 8.5f, .width = 2.0f},
   .limits = {.yawMax = 35, .pitchMax = 20, .crouchMax = 0.25f}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 40, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f}, .feetK = -0.5f, .gravity = 1,
   .logsAttackContacts = true,
   .bones = "Spine0-4 Neck0-3 Tail0-5", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Idleherb Sniff1 Chew Largestep Largesplash Steg1-3", .pain = "Steg1-3"},
  {.className = "ArgeLP", .prefix = "Arge", .group = "quadrupeds", .family = "LongNeck",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant, .sources = 2,
   .body = {.mass = 70000, .height = 5.5f, .length = 33, .width = 3.0f},
   .limits = {.yawMax = 60, .pitchMax = 40, .crouchMax = 0.4f}, .idles = {1, 4, 0, 0, 2, 3, 5}, .rise = 4,
   .rotateBone = {.maxX = 40, .maxY = 0, .lookAt = LookAt::Always, .t = 0.1f},
   .feetK = -0.1f, .gravity = 1, .writesOnGround = false, .clearsAttack = false,
   .bones = "Spine0-4 Tail0-8 Neck0-16", .limbs = kFourLimbs,
   .clips = "Largestep Largesplash Idleherb Chew Arge1-4", .pain = "Arge1-4"},
  {.className = "BrachLP", .prefix = "Brach", .group = "quadrupeds", .family = "LongNeckSleeper",
   .ik = Ik::Quad, .medium = Medium::Land, .abilities = kPlant, .sources = 2,
   .body = {.mass = 40000, .height = 6.0f, .length = 25, .width = 3.0f},
   .limits = {.yawMax = 60, .pitchMax = 40, .crouchMax = 0.4f}, .idles = {1, 4, 0, 0, 2, 3, 5}, .rise = 4,
   .rotateBone = {.maxX = 40, .maxY = 0, .lookAt = LookAt::Always, .t = 0.25f},
   .feetK = -0.6f, .gravity = 1, .writesOnGround = false, .clearsAttack = false,
   .bones = "Spine0-4 Tail0-8 Neck0-16", .limbs = kFourLimbs,
   .clips = "Largestep Largesplash Idleherb Chew Brach1-4", .pain = "Brach1-4"},

  // ---- sprawling walkers
  {.className = "DimeLP", .prefix = "Dime", .group = "sprawling walkers", .family = "Sprawling",
   .ik = Ik::Convex, .medium = Medium::Land, .abilities = kMeat, .sources = 2,
   .body = {.mass = 250, .height = 1.0f, .length = 3.5f, .width = 1.2f},
   .limits = {.yawMax = 40, .pitchMax = 20, .crouchMax = 0.1f}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 48, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = "Spine0-3 Neck0-2 Tail0-8", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Sniff2 Bite Swallow Largestep Largesplash Idlecarn Dime1-4", .pain = "Dime1-4"},
  {.className = "SarcoLP", .prefix = "Sarco", .group = "sprawling walkers", .family = "SprawlingSwim",
   .ik = Ik::Convex, .medium = Medium::Amphibious, .abilities = kMeat | A::Swim, .sources = 2,
   .body = {.mass = 8000, .height = 1.0f, .length = 11, .width = 1.6f},
   .limits = {.yawMax = 40, .pitchMax = 20, .crouchMax = 0.1f}, .idles = {1, 2, 3, 0, 4, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 48, .maxY = 20, .lookAt = LookAt::OnGround, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = "Root Spine0-3 Neck0-2 Tail0-8", .limbs = kFourLimbs,
   .clips = "Medstep Medsplash Sniff2 Bite Swallow Largestep Largesplash Idlecarn Sarco1-3", .pain = "Sarco1-3"},

  // ---- swimmers
  {.className = "HeliLP", .prefix = "Heli", .group = "swimmers", .family = "Swimmer",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 800, .height = 0.8f, .length = 6, .width = 1.0f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = "Root Spine0-7 Tail0-8", .clips = "Slip Bite Swallow Smallsplash", .pain = "Bite"},
  {.className = "IchthyLP", .prefix = "Ichthy", .group = "swimmers", .family = "GlidingSwimmer",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 900, .height = 0.8f, .length = 6, .width = 1.0f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 40, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = "Root Spine0-3 Neck0-2 Tail0-8", .clips = "Slip Bite Swallow Largesplash", .pain = "Bite"},
  {.className = "OnchoLP", .prefix = "Oncho", .group = "swimmers", .family = "GlidingSwimmer",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 1000, .height = 0.6f, .length = 8, .width = 1.2f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 15, .lookAt = LookAt::Never, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = "Root Spine0-3 Neck0-2 Tail0-8", .clips = "Slip Bite Swallow Largesplash", .pain = "Bite"},
  {.className = "LeedLP", .prefix = "Leed", .group = "swimmers", .family = "Swimmer",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 40000, .height = 2.0f, .length = 16, .width = 3.0f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Spine0-7 Tail0-8", .clips = "Slip Bite Swallow Largesplash", .pain = "Bite"},
  {.className = "XenaLP", .prefix = "Xena", .group = "swimmers", .family = "Swimmer",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 15, .height = 0.4f, .length = 1.5f, .width = 0.4f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Spine0-7 Tail0-8", .clips = "Slip Bite Swallow Smallsplash", .pain = "Bite"},
  {.className = "DunkLP", .prefix = "Dunk", .group = "swimmers", .family = "Swimmer",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 4000, .height = 1.2f, .length = 8, .width = 1.5f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Spine0-7 Tail0-8", .clips = "Slip Bite Swallow Largesplash", .pain = "Bite"},
  {.className = "TriloLP", .prefix = "Trilo", .group = "swimmers", .family = "Crawler",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 2, .height = 0.4f, .length = 0.8f, .width = 0.5f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Spine0-4 Neck0-2 Tail0-8", .clips = "Slip Bite Swallow Medsplash", .pain = "Bite"},
  {.className = "AnomLP", .prefix = "Anom", .group = "swimmers", .family = "Crawler",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 5, .height = 0.4f, .length = 1.0f, .width = 0.6f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Spine0-4 Neck0-2 Tail0-8", .clips = "Slip Bite Swallow Medsplash", .pain = "Bite"},
  {.className = "PlesioLP", .prefix = "Plesio", .group = "swimmers with voices", .family = "VoicedSwimmer",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 5000, .height = 1.0f, .length = 10, .width = 2.0f},
   .limits = {.yawMax = 45, .pitchMax = 30, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 32, .maxY = 16, .lookAt = LookAt::Never, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = "Root Spine0-3 Neck0-11 Tail0-4", .clips = "Slip Bite Swallow Largesplash Plesio1-3", .pain = "Plesio1-3"},
  {.className = "MosaLP", .prefix = "Mosa", .group = "swimmers with voices", .family = "VoicedSwimmer",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim, .sources = 2, .aquatic = true,
   .body = {.mass = 10000, .height = 1.4f, .length = 15, .width = 2.0f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 0, 0, 3, 0, 0}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = "Root Spine0-3 Neck0-2 Tail0-8", .clips = "Slip Bite Swallow Largesplash Mosa1-4", .pain = "Mosa1-4"},
  {.className = "ArcheLP", .prefix = "Arche", .group = "swimmers with voices", .family = "Arche",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim | A::Walk, .sources = 2, .aquatic = true,
   .body = {.mass = 2000, .height = 0.8f, .length = 4, .width = 3.5f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 4, 0, 3, 0, 4}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Neck0-2", .clips = "Slip Bite Swallow Medsplash Arche1-3", .pain = "Arche1-3"},
  {.className = "AmmoLP", .prefix = "Ammo", .group = "inverting shelled swimmers", .family = "Shelled",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim | A::InvertBody, .sources = 2, .aquatic = true,
   .body = {.mass = 50, .height = 0.5f, .length = 1.0f, .width = 0.6f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 3, 0, 4, 0, 5}, .rise = 0,
   .rotateBone = {.maxX = 60, .maxY = 30, .lookAt = LookAt::Never, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Body Tentacles Right0-8 Left0-8", .clips = "Smallstep Smallsplash Ammo1-3", .pain = "Ammo1-3"},
  {.className = "CameLP", .prefix = "Came", .group = "inverting shelled swimmers", .family = "Shelled",
   .ik = Ik::None, .medium = Medium::Swim, .abilities = A::Attack | A::Swim | A::InvertBody, .sources = 2, .aquatic = true,
   .body = {.mass = 1000, .height = 0.8f, .length = 8, .width = 1.0f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 3, 0, 4, 0, 5}, .rise = 0,
   .rotateBone = {.maxX = 60, .maxY = 30, .lookAt = LookAt::Never, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Body Tentacles Right0-8 Left0-8", .clips = "Bigstep Largesplash Ammo1-3", .pain = "Ammo1-3"},

  // ---- fliers
  {.className = "DimoLP", .prefix = "Dimo", .group = "fliers", .family = "Flier",
   .ik = Ik::Flying, .medium = Medium::Air, .abilities = kMeat | A::Fly, .sources = 2,
   .body = {.mass = 10, .height = 0.5f, .length = 1.0f, .width = 1.4f},
   .limits = {.yawMax = 40, .pitchMax = 25, .crouchMax = 0.05f}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 64, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Neck0-3 Tail0-5", .limbs = kWingLimbs,
   .clips = "Smallstep Smallsplash Idlecarn Bite Sniff2 Swallow Medstep Medsplash Dimo1-3", .pain = "Dimo1-3"},
  {.className = "PteraLP", .prefix = "Ptera", .group = "fliers", .family = "Flier",
   .ik = Ik::Flying, .medium = Medium::Air, .abilities = kMeat | A::Fly, .sources = 3,
   .body = {.mass = 25, .height = 0.8f, .length = 1.8f, .width = 6.0f},
   .limits = {.yawMax = 40, .pitchMax = 25, .crouchMax = 0.08f}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 32, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Neck0-6", .limbs = kWingLimbs,
   .clips = "Wind Smallstep Smallsplash Swallow Idlecarn Bite Sniff2 Bigstep Largesplash Ptera1-3", .pain = "Ptera1-3"},
  {.className = "QuetLP", .prefix = "Quet", .group = "fliers", .family = "Flier",
   .ik = Ik::Flying, .medium = Medium::Air, .abilities = kMeat | A::Fly, .sources = 3,
   .body = {.mass = 250, .height = 2.5f, .length = 6, .width = 11.0f},
   .limits = {.yawMax = 40, .pitchMax = 25, .crouchMax = 0.25f}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 32, .maxY = 0, .lookAt = LookAt::Always, .t = 0.5f},
   .feetK = 0, .gravity = 1, .logsAttackContacts = true,
   .bones = "Root Neck0-6", .limbs = kWingLimbs,
   .clips = "Wind Medstep Medsplash Swallow Idlecarn Sniff2 Bigstep Largesplash Quet1-3", .pain = "Quet1-3"},
  {.className = "MegaLP", .prefix = "Mega", .group = "insect flier", .family = "Mega",
   .ik = Ik::None, .medium = Medium::Air, .abilities = kMeat | A::Fly, .sources = 2,
   .body = {.mass = 1, .height = 0.5f, .length = 0.8f, .width = 0.9f},
   .limits = {.yawMax = 30, .pitchMax = 20, .crouchMax = 0}, .idles = {1, 2, 3, 0, 4, 5, 6}, .rise = 0,
   .rotateBone = {.maxX = 30, .maxY = 20, .lookAt = LookAt::Never, .t = 0.5f}, .feetK = 0, .gravity = 1,
   .bones = "Root Spine0-1 Tail0-5 Right_Front_Hip Left_Front_Hip Right_Mid_Hip Left_Mid_Hip Right_Back_Hip Left_Back_Hip",
   .clips = "Smallstep Smallsplash Bite Ammo2 Ammo3", .pain = "Ammo2 Ammo3"},
};
// clang-format on

// The leg rig's bones by body type (right hip, knee, foot, left ..., then the front limbs).
std::array<std::string, 12> LegsOf(Ik ik) {
  // There is no default label: a body type that is not listed drops out of the switch and gets the
  // same empty names as None. The position in the array carries the meaning, so names may be
  // changed but not moved.
  switch (ik) {
    case Ik::LgBiped:
    // Only slots 0 to 5 are named. Aggregate initialization makes the other six strings empty, so
    // for a biped the front-limb slots 6 to 11 name no bone, although the small bipeds have arm
    // bones.
    case Ik::SmBiped: return {"Right_Hips", "Right_Leg", "Right_Foot0", "Left_Hips", "Left_Leg", "Left_Foot0"};
    case Ik::Quad:
    case Ik::Convex:
      // Each limb takes three slots from the top joint down: 0-2 right hind, 3-5 left hind, 6-8
      // right front, 9-11 left front. Slot 8, for example, is Right_Hand. Feet have no trailing 0
      // here, unlike the bipeds' Right_Foot0.
      return {"Right_Hips", "Right_Leg",  "Right_Foot", "Left_Hips", "Left_Leg",  "Left_Foot",
              "Right_Arm0", "Right_Arm1", "Right_Hand", "Left_Arm0", "Left_Arm1", "Left_Hand"};
    case Ik::Flying:
      // Wing bones take the front-limb slots, so slot 6 is Right_Wing0 where a quadruped has
      // Right_Arm0, and code that walks the rig by position can treat both alike.
      return {"Right_Hips",  "Right_Leg",   "Right_Foot", "Left_Hips",  "Left_Leg",   "Left_Foot",
              "Right_Wing0", "Right_Wing1", "Right_Hand", "Left_Wing0", "Left_Wing1", "Left_Hand"};
    case Ik::None: break;
  }
  // Gives twelve empty strings, not an empty array, so readers must test the names and not the
  // size.
  return {};
}

// Turns one roster row into a table by copying or expanding its values. The result is not
// complete: dispatch, sounds, roll easing and bends are added afterwards by the group function,
// which finds bones, clips and legs already filled in. No name is checked here, so a row's names
// must be right as written.
SpeciesTable FromRoster(const RosterRow& r) {
  SpeciesTable t;
  t.className = r.className;
  t.prefix = r.prefix;
  t.group = r.group;
  // The order set here is lasting: the controller addresses bones by their index in this list. For
  // RexLP, Spine0 is 0, Neck0 is 3 and Tail2 is 6.
  t.bones = ExpandNames(r.bones);
  // Limbs go behind the body bones: IguaLP has 5 spine, 4 neck and 9 tail bones, so its first
  // limb, Left_Arm0, gets index 18. The temporary vector lives until the loop ends, so its strings
  // can be taken by reference and moved out.
  for (std::string& limb : ExpandNames(r.limbs)) t.bones.push_back(std::move(limb));
  // Every species starts its clips with the water step and the three hit clips; the two
  // three-source fliers keep their wind loop second.
  std::vector<std::string> own = ExpandNames(r.clips);
  std::vector<std::string> clips;
  // The wind loop is recognized by its place: Wind must be the first name in the row, and anywhere
  // else it would stay among the species' own clips. The empty test comes first because front() on
  // an empty vector is undefined.
  if (!own.empty() && own.front() == "Wind") {
    // Puts Wind at index 1 and moves the hit clips one place on, to 2, 3 and 4. QuetLP then goes
    // on with Medstep at 5, while RexLP, without the loop, has Hit_jaw at 1 and Bigstep at 4.
    clips = {"Waterflush", "Wind", "Hit_jaw", "Hit_head", "Hit_tail"};
    // Wind is already placed, so it leaves the row's own names; otherwise the loop below would add
    // it a second time.
    own.erase(own.begin());
  } else {
    clips = ExpandNames(kHits);
  }
  for (std::string& c : own) clips.push_back(std::move(c));
  t.clips = std::move(clips);
  t.keepsDir = r.keepsDir;
  // ikType and legs both come from r.ik, so the body type and the bone names of its rig cannot
  // disagree.
  t.ikType = r.ik;
  // Zeros may stand between values and a value may occur twice, as in ArcheLP's {1, 2, 4, 0, 3, 0,
  // 4}, so the number in a slot does not follow from its position and the list must not be closed
  // up or sorted.
  t.idles = r.idles;
  t.rise = r.rise;
  // Copied member by member because the unnamed struct in RosterRow is a type of its own and
  // cannot be assigned to the table's. A value added to the row needs a line here as well, or the
  // roster's number is silently dropped.
  t.rotateBone.maxX = r.rotateBone.maxX;
  t.rotateBone.maxY = r.rotateBone.maxY;
  t.rotateBone.lookAt = r.rotateBone.lookAt;
  t.rotateBone.t = r.rotateBone.t;
  t.legs = LegsOf(r.ik);
  t.feetK = r.feetK;
  t.medium = r.medium;
  t.gravity = r.gravity;
  // Differs inside families too: TricLP and StegLP keep true while the other quadrupeds turn it
  // off, so it cannot be derived from group or family.
  t.writesOnGround = r.writesOnGround;
  t.clearsAttack = r.clearsAttack;
  t.deadClearsAttack = r.deadClearsAttack;
  // Each pain voice also stands in the same row's clips; a name outside that list would have no
  // clip field of the species behind it. Voice and prefix may differ: CameLP uses Ammo1-3 and
  // MegaLP Ammo2 and Ammo3. The plain swimmers use Bite.
  t.painVoices = ExpandNames(r.pain);
  t.logsAttackContacts = r.logsAttackContacts;
  // From here on the values go into body, the settings for the species' template. The row's
  // limits, sources and abilities land there too, so the nesting of the roster and that of the
  // table differ.
  t.body.family = r.family;
  t.body.abilities = r.abilities;
  t.body.baseMass = r.body.mass;
  t.body.height = r.body.height;
  t.body.length = r.body.length;
  t.body.width = r.body.width;
  t.body.yawMax = r.limits.yawMax;
  t.body.pitchMax = r.limits.pitchMax;
  t.body.crouchMax = r.limits.crouchMax;
  t.body.audioSources = r.sources;
  t.body.aquatic = r.aquatic;
  return t;
}

}  // namespace

// The first call builds all tables; later calls only return the list. C++ runs the initializers
// once even when threads arrive together. Callers may keep the pointers until static objects are
// destroyed. The group functions must not call this or FindSpecies, because entering a static's
// initialization again from within itself is undefined.
const std::vector<const SpeciesTable*>& AllSpecies() {
  // Built once; the deque keeps every table where it was made.
  static const std::deque<SpeciesTable> tables = [] {
    // A deque's emplace_back leaves the elements already in it where they are. A vector would move
    // its tables as it grows, so pointers into a finished table could no longer be relied on.
    std::deque<SpeciesTable> out;
    for (const RosterRow& r : kRoster) {
      // The table is placed in the deque first and completed there, so views that the group
      // function takes refer to the stored table and not to a local copy.
      SpeciesTable& t = out.emplace_back(FromRoster(r));
      // Each comparison is against the whole text, and the nine names differ, so one group
      // function runs per row. A row whose group matches none keeps what FromRoster gave it,
      // without any message.
      if (t.group == "large bipeds") CompleteLargeBiped(t);
      if (t.group == "small bipeds") CompleteSmallBiped(t);
      // One call covers six families, from Rearing to LongNeckSleeper; group picks only the
      // function, and differences between the families are settled inside it.
      if (t.group == "quadrupeds") CompleteQuadruped(t);
      if (t.group == "sprawling walkers") CompleteSprawlingWalker(t);
      if (t.group == "swimmers") CompleteSwimmer(t);
      // Equality and not a prefix test keeps this group apart from "swimmers", whose name it
      // begins with.
      if (t.group == "swimmers with voices") CompleteVoicedSwimmer(t);
      if (t.group == "inverting shelled swimmers") CompleteShelledSwimmer(t);
      if (t.group == "fliers") CompleteFlier(t);
      // The group holds MegaLP alone and is written in the singular. It shares Medium::Air with
      // the fliers but has no wing limbs and no leg rig, so it does not go through CompleteFlier.
      if (t.group == "insect flier") CompleteInsectFlier(t);
    }
    // The deque is built in place or moved, and neither moves the tables themselves, so views made
    // during completion stay good.
    return out;
  }();
  // Must come after tables, since its initializer takes their addresses. Statics are destroyed in
  // reverse order, so the list of pointers goes before the tables it points to.
  static const std::vector<const SpeciesTable*> all = [] {
    std::vector<const SpeciesTable*> out;
    // The loop variable has to be a reference: with a copy, each pointer would be to a loop local
    // that is gone after the pass.
    for (const SpeciesTable& t : tables) out.push_back(&t);
    return out;
  }();
  return all;
}

// Takes either name, so "Rex" and "RexLP" give the same table. In the roster each className is its
// prefix followed by LP and no prefix occurs twice, so a text matches one species at most. Callers
// that need the class name itself compare it again, as SpeciesNamed does.
const SpeciesTable* FindSpecies(std::string_view classOrPrefix) {
  for (const SpeciesTable* t : AllSpecies())
    if (t->className == classOrPrefix || t->prefix == classOrPrefix) return t;
  // Null is the normal answer for an unknown name; nothing is logged here and the caller has to
  // test for it.
  return nullptr;
}

}  // namespace vel
