// The shared frame on generated large bipeds: what a culled, paused or dead creature does, the
// phase flags, the medium, the sound gate and the sources it needs, the step clip by medium, the
// growth component's clip fields, contacts, the bone pass, roll easing and the dispatch windows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/animation/animator.h"
#include "platform/core/field_visitor.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "species_fixture.h"

namespace vel::test {

namespace {

// A creature standing on the plateau, started and settled.
struct Standing {
  explicit Standing(const char* species = "RexLP", Vector3 at = kPlateauSpot) : c(w.Spawn(species, at)) { w.Steps(10); }
  // Must stay declared before c: members are initialised in declaration order, and c is bound to a
  // creature spawned from w.
  SpeciesWorld w;
  SpeciesController& c;
};

// Counts the records since the engine was built, so the tests compare two readings instead of
// expecting an absolute number.
size_t Played(SpeciesWorld& w) { return w.audio->played().size(); }
std::string LastClip(SpeciesWorld& w) { return w.audio->played().empty() ? "" : w.audio->played().back().clip; }

// ------------------------------------------------------------------ culled and paused

struct IdleCase {
  const char* label;
  bool culled;  // far from a camera that does not see it (else: animSpeed 0)
};

class QuietStep : public testing::TestWithParam<IdleCase> {};

// Plants values that an ordinary step would overwrite, runs 20 steps with the stick pushed
// forward, and expects to find them untouched. Both cases must sleep the body and stay silent;
// they differ only in isActive and in whether the bone pass still refreshes headPos.
TEST_P(QuietStep, OnlyPutsTheBodyToSleep) {
  Standing s;
  SpeciesController& c = s.c;
  if (GetParam().culled) {
    GameObject& eye = s.w.engine.CreateGameObject("Far Camera");
    // The camera stands 500 behind the creature on z and looks at a point another 500 further
    // back, so the creature is both distant and behind the view.
    eye.transform().SetPosition(c.transform().position() + Vector3(0, 0, -500));
    eye.transform().LookAt(c.transform().position() + Vector3(0, 0, -1000));
    c.mainCamera = &eye.AddComponent<Camera>();
  } else {
    c.animSpeed = 0;
  }
  // One step under the new condition comes first, so the position and the planted values are taken
  // once the creature is already culled or paused.
  s.w.Step();
  const Vector3 where = c.transform().position();
  c.behavior = "Sentinel";
  c.behaviorCount = 0;  // the player's input would rename the behaviour
  c.spineX = 7;         // RotateBone would ease it
  c.headPos = Vector3::zero;
  s.w.stick().inputVector = {0, 1};
  const size_t sounds = Played(s.w);
  s.w.Steps(20);
  EXPECT_EQ(c.isActive, !GetParam().culled);
  EXPECT_TRUE(c.body->IsSleeping());
  EXPECT_EQ(c.behavior, "Sentinel");
  EXPECT_EQ(c.anm->GetInteger("Move"), 0);
  EXPECT_EQ(c.spineX, 7);
  EXPECT_EQ(Played(s.w), sounds);
  EXPECT_NEAR(Vector3::Distance(c.transform().position(), where), 0, 1e-4f);
  // The bone pass runs only while the creature is active.
  EXPECT_EQ(c.headPos != Vector3::zero, !GetParam().culled);
}

INSTANTIATE_TEST_SUITE_P(Frame, QuietStep, testing::Values(IdleCase{"culled", true}, IdleCase{"paused", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// ------------------------------------------------------------------ death

TEST(SpeciesFrame, DeadCreatureGetsDeathParametersAndCriesOnce) {
  Standing s;
  SpeciesController& c = s.c;
  // Longer than the 300 steps checked below, so the creature still exists when its state, flags
  // and sounds are read.
  c.timeAfterDead = 400;
  // Attack and forward input stay held through the death, so the zero Move and false Attack below
  // show that death overrides the input.
  c.isAttackPressed = true;
  s.w.stick().inputVector = {0, 1};
  c.health = 0;
  // A weak handle, tested in place of c at the end: once the carcass is removed, c refers to a
  // destroyed component and must not be touched.
  Ref<GameObject> alive(&c.gameObject());
  for (int i = 0; i < 300; ++i) {
    s.w.Step();
    ASSERT_FALSE(c.anm->GetBool("Attack"));
    ASSERT_EQ(c.anm->GetInteger("Move"), 0);
    ASSERT_EQ(c.anm->GetInteger("Idle"), -1);
  }
  EXPECT_EQ(StateOf(c), "Die1");
  EXPECT_TRUE(c.isDead);
  // The dispatch still runs on the death state: it resets the pose.
  EXPECT_TRUE(c.onReset);
  // The death state lasts many cycles of frames; its cry and thud sound once.
  EXPECT_EQ(s.w.HeardClip("Common/Largestep").size(), 1u);
  size_t cries = 0;
  // Adds 1 for each sound from the voice source on frame 2; a cry repeated in a later step or
  // cycle would raise the sum above one.
  for (const Heard& h : s.w.heard) cries += h.source == "Voice" && h.frame == 2;
  EXPECT_EQ(cries, 1u);
  // Together with the loop this makes 450 steps, past the 400 set in timeAfterDead.
  s.w.Steps(150);
  EXPECT_FALSE(alive) << "the carcass is removed after timeAfterDead steps";
}

// Follows the way back from death: Die1 is reached at zero health, restored health leads to Die1-,
// and from there to Idle1A. Each wait has a step limit, so a state that is never reached fails the
// test instead of hanging it.
TEST(SpeciesFrame, ReviveStateClearsDeathWhileItLasts) {
  Standing s;
  SpeciesController& c = s.c;
  c.health = 0;
  ASSERT_TRUE(s.w.StepUntil([&] { return StateOf(c) == "Die1"; }, 100));
  s.w.Steps(20);
  c.health = 50;
  ASSERT_TRUE(s.w.StepUntil([&] { return StateOf(c) == "Die1-"; }, 100));
  // One more step lets the controller act on the new state, since StepUntil returns as soon as the
  // animator's state name has changed.
  s.w.Step();
  EXPECT_FALSE(c.isDead);
  EXPECT_TRUE(c.isConstrained);
  ASSERT_TRUE(s.w.StepUntil([&] { return StateOf(c) == "Idle1A"; }, 300));
  EXPECT_FALSE(c.isDead);
}

// ------------------------------------------------------------------ autonomous step

// In place of the player's input the autonomous machine runs: with full vitals and no one
// around, its first step chooses a random walk and executes nothing yet.
TEST(SpeciesFrame, AutonomousCreatureChoosesItsOwnGoal) {
  Standing s;
  SpeciesController& c = s.c;
  c.useAI = true;
  c.water = c.food = c.stamina = 100;
  c.ClearTarget();
  // Behaviour and counter start at values other than the expected ones, so the checks below can
  // only pass if the autonomous step wrote both.
  c.behavior = "Player";
  c.behaviorCount = 0;
  s.w.stick().inputVector = {0, 1};  // ignored now
  s.w.Step();
  EXPECT_EQ(c.behavior, "ToPath");
  EXPECT_EQ(c.behaviorCount, 4000);
  ASSERT_TRUE(c.HasTarget());
  const Vector3 d = c.posTGT - c.transform().position();
  // Only the horizontal distance counts, so the height of the ground at the goal has no effect.
  // The goal must lie at least four times boxscale.z away, less a tolerance of 0.5.
  EXPECT_GE(std::hypot(d.x, d.z), 4 * c.boxscale.z - 0.5f);
}

// ------------------------------------------------------------------ phase flags and medium

TEST(SpeciesFrame, PhaseFlagsLastOneStep) {
  Standing s;
  SpeciesController& c = s.c;
  ASSERT_EQ(StateOf(c), "Idle1A");
  // Raised by hand in Idle1A, so finding both false after one step shows that the step lowers them
  // and that this state does not raise them again.
  c.onReset = c.isConstrained = true;
  s.w.Step();
  EXPECT_FALSE(c.onReset);
  EXPECT_FALSE(c.isConstrained);
}

struct MediumCase {
  const char* label;
  const char* species;
  bool ground, inWater, onWater;
  float drag;    // set by the medium (or the drag it had, in the air)
  int onGround;  // "OnGround" afterwards: 1, 0, or -1 for left as it was
};

class Medium : public testing::TestWithParam<MediumCase> {};

// Sets the three contact flags by hand, runs one physics update and reads which drag and OnGround
// value came out. The cases also fix the precedence: a submerged creature that touches the ground
// gets the same result as one that does not.
TEST_P(Medium, SetsDragHoldOrGravity) {
  const MediumCase& k = GetParam();
  Standing s(k.species);
  SpeciesController& c = s.c;
  // The name is prefix, bar, state, so "Idle" must be found right after the bar, at prefix length
  // plus one.
  ASSERT_EQ(c.OnAnm.name.find("Idle"), c.table().prefix.size() + 1) << "standing in an idle that stops the body";
  c.isOnGround = k.ground;
  c.isInWater = k.inWater;
  c.isOnWater = k.onWater;
  // Starts at 3, which differs from both 4 and 1, so a medium that sets the drag is told apart
  // from the air, which leaves it.
  c.body->drag = c.body->angularDrag = 3;
  // A value the land medium would overwrite either way.
  c.anm->SetBool("OnGround", !(k.onGround == 1));
  const bool before = c.anm->GetBool("OnGround");
  // Called directly rather than through a world step, so the hand-set flags go straight in and no
  // simulation runs before the checks.
  c.FixedUpdate();
  // Angular drag shows the medium's value unchanged, because the idle's stop eases only the linear
  // drag. On the ground that one becomes 4 + (2 - 4) * 0.06 = 3.88, at the surface 1.06 and in the
  // air 2.94.
  EXPECT_FLOAT_EQ(c.body->angularDrag, k.drag);
  // Standing in Idle1A or IdleA, the stop eases the drag toward 2 by 6 %.
  EXPECT_NEAR(c.body->drag, k.drag + (2 - k.drag) * 0.06f, 1e-5f);
  if (k.onGround < 0)
    EXPECT_EQ(c.anm->GetBool("OnGround"), before);
  else
    EXPECT_EQ(c.anm->GetBool("OnGround"), k.onGround == 1);
}

INSTANTIATE_TEST_SUITE_P(Frame, Medium,
                         testing::Values(MediumCase{"ground", "RexLP", true, false, false, 4, 1},
                                         MediumCase{"submerged", "RexLP", false, true, false, 4, 1},
                                         MediumCase{"submerged_on_ground", "RexLP", true, true, false, 4, 1},
                                         MediumCase{"surface", "RexLP", false, false, true, 1, 1},
                                         MediumCase{"air", "RexLP", false, false, false, 3, 0},
                                         MediumCase{"pachy_ground", "PachyLP", true, false, false, 4, -1},
                                         MediumCase{"pachy_air", "PachyLP", false, false, false, 3, -1}),
                         [](const auto& info) { return std::string(info.param.label); });

// ------------------------------------------------------------------ sounds

struct GateCase {
  const char* label;
  float currframe, lastframe;
  const char* name;
  int time;
  bool plays;
  float lastframeAfter;
};

class SoundGate : public testing::TestWithParam<GateCase> {};

// A sound plays when the current frame is the requested one and lastframe does not hold it yet. At
// frame 6 with lastframe 5 the growl plays and lastframe becomes 6; with lastframe already 6 it
// stays silent. An unknown name leaves lastframe at 5, so it does not use up the frame for a later
// request.
TEST_P(SoundGate, FiresOnItsFrameOnce) {
  const GateCase& k = GetParam();
  Standing s;
  s.c.currframe = k.currframe;
  s.c.lastframe = k.lastframe;
  const size_t before = Played(s.w);
  s.c.PlaySound(k.name, k.time);
  EXPECT_EQ(Played(s.w) - before, k.plays ? 1u : 0u);
  EXPECT_EQ(s.c.lastframe, k.lastframeAfter);
}

INSTANTIATE_TEST_SUITE_P(Frame, SoundGate,
                         testing::Values(GateCase{"on_its_frame", 6, 5, "Growl", 6, true, 6},
                                         GateCase{"frame_already_played", 6, 6, "Growl", 6, false, 6},
                                         GateCase{"other_frame", 5, 4, "Growl", 6, false, 4},
                                         GateCase{"unknown_name_keeps_the_frame", 6, 5, "Roar", 6, false, 5},
                                         GateCase{"after_a_cycle_end", 6, -1, "Sniff", 6, true, 6}),
                         [](const auto& info) { return std::string(info.param.label); });

// Both requests name frame 4. The growl sets lastframe to 4, so the second call finds the frame
// already marked and plays nothing.
TEST(SpeciesSounds, SecondRequestOfAFrameIsDropped) {
  Standing s;
  s.c.currframe = 4;
  s.c.lastframe = 3;
  const size_t before = Played(s.w);
  s.c.PlaySound("Growl", 4);
  s.c.PlaySound("Atk", 4);
  ASSERT_EQ(Played(s.w) - before, 1u);
  // The growl can come from several clips, so any of the three counts as proof that it was the
  // first request that sounded.
  EXPECT_TRUE(LastClip(s.w) == "Rex/Rex1" || LastClip(s.w) == "Rex/Rex2" || LastClip(s.w) == "Rex/Rex5");
}

TEST(SpeciesSounds, WalkingStepSoundsOncePerCycle) {
  Standing s;
  s.w.stick().inputVector = {0, 1};
  ASSERT_TRUE(s.w.StepUntil([&] { return StateOf(s.c) == "Walk"; }, 200));
  // Sounds from the idle and from the way into the walk lie before this index and are left out of
  // the count.
  const size_t from = s.w.heard.size();
  // Three cycles of a 1.2 s walk; each frame lasts about four steps.
  s.w.Steps(180);
  int sixes = 0, thirteens = 0;
  for (size_t i = from; i < s.w.heard.size(); ++i) {
    sixes += s.w.heard[i].frame == 6;
    thirteens += s.w.heard[i].frame == 13;
  }
  EXPECT_EQ(sixes, 3);
  EXPECT_EQ(thirteens, 3);
}

struct SourceCase {
  int sources;
  const char* name;
  bool plays;
  bool marksDead;
  bool advances;
};

class SourceCount : public testing::TestWithParam<SourceCase> {};

// With one source the step, bite and death sounds are silent, yet lastframe still moves to 9 and
// the death still marks the creature dead; the growl needs just the first source. With no source
// at all nothing happens, not even the death mark.
TEST_P(SourceCount, BodySoundsNeedTheSecondSource) {
  const SourceCase& k = GetParam();
  Standing s;
  s.c.source.resize(static_cast<size_t>(k.sources));
  s.c.currframe = 9;
  // -1 matches no requested frame, so the frame check cannot be what keeps a sound from playing
  // here.
  s.c.lastframe = -1;
  const size_t before = Played(s.w);
  s.c.PlaySound(k.name, 9);
  EXPECT_EQ(Played(s.w) - before, k.plays ? 1u : 0u);
  EXPECT_EQ(s.c.isDead, k.marksDead);
  EXPECT_EQ(s.c.lastframe, k.advances ? 9.0f : -1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Frame, SourceCount,
    testing::Values(SourceCase{2, "Step", true, false, true}, SourceCase{2, "Bite", true, false, true},
                    SourceCase{2, "Die", true, true, true}, SourceCase{2, "Growl", true, false, true},
                    SourceCase{1, "Step", false, false, true}, SourceCase{1, "Bite", false, false, true},
                    SourceCase{1, "Die", false, true, true}, SourceCase{1, "Growl", true, false, true},
                    SourceCase{0, "Die", false, false, false}, SourceCase{0, "Growl", false, false, false}),
    [](const auto& info) { return std::string(info.param.name) + "_with_" + std::to_string(info.param.sources); });

struct ClipCase {
  const char* label;
  const char* sound;
  bool inWater, onWater, ground;
  const char* unset;  // a clip field left empty, or ""
  const char* clip;   // what plays, or "" for nothing
};

class ClipByMedium : public testing::TestWithParam<ClipCase> {};

// Each medium tries its own clip first. An unset water clip falls back to the ground step if the
// creature touches ground, and to silence if it does not. The surface splash wins over the ground
// step even when both flags are set, and in the air a step makes no sound.
TEST_P(ClipByMedium, PicksTheClipOfTheMedium) {
  const ClipCase& k = GetParam();
  Standing s;
  SpeciesController& c = s.c;
  c.isInWater = k.inWater;
  c.isOnWater = k.onWater;
  c.isOnGround = k.ground;
  // The first character tells whether a field name was given; that field is then emptied to force
  // the fallback.
  if (*k.unset) *c.clipField(k.unset) = Asset<AudioClip>();
  const size_t before = Played(s.w);
  c.PlaySoundRPC(k.sound, 0, 1, 0.3f);
  if (*k.clip) {
    ASSERT_EQ(Played(s.w) - before, 1u);
    EXPECT_EQ(LastClip(s.w), k.clip);
    EXPECT_EQ(s.w.audio->played().back().source, "Body");
  } else {
    EXPECT_EQ(Played(s.w), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frame, ClipByMedium,
    testing::Values(ClipCase{"submerged", "Step", true, false, true, "", "Common/Waterflush"},
                    ClipCase{"submerged_no_flush_on_ground", "Step", true, false, true, "Waterflush", "Common/Bigstep"},
                    ClipCase{"submerged_no_flush_afloat", "Step", true, false, false, "Waterflush", ""},
                    ClipCase{"surface", "Step", false, true, false, "", "Common/Largesplash"},
                    ClipCase{"surface_over_ground", "Step", false, true, true, "", "Common/Largesplash"},
                    ClipCase{"surface_no_splash_over_ground", "Step", false, true, true, "Largesplash",
                             "Common/Bigstep"},
                    ClipCase{"ground", "Step", false, false, true, "", "Common/Bigstep"},
                    ClipCase{"air", "Step", false, false, false, "", ""},
                    ClipCase{"thud_in_water", "Die", true, false, true, "", "Common/Largesplash"},
                    ClipCase{"thud_on_land", "Die", false, false, true, "", "Common/Largestep"}),
    [](const auto& info) { return std::string(info.param.label); });

// The growth component replaces the step and splash clips by field name.
TEST(SpeciesSounds, GrowthClipFieldsAreTheOnesPlayed) {
  const char* kGrowthClips[] = {"Smallstep",   "Medstep",   "Bigstep",    "Largestep",
                                "Smallsplash", "Medsplash", "Largesplash"};
  for (const char* species : {"RexLP", "PachyLP"}) {
    Standing s(species);
    for (const char* name : kGrowthClips) {
      // The finder searches the visited fields by name, the way an outside component would. It
      // must reach the same field as clipField, and find nothing exactly when the species table
      // does not list the name.
      FieldFinder<Asset<AudioClip>> finder(name);
      s.c.Visit(finder);
      EXPECT_EQ(finder.found, s.c.clipField(name)) << species << " " << name;
      EXPECT_EQ(finder.found != nullptr, s.c.table().ClipIndex(name) >= 0) << species << " " << name;
    }
    // The clip each species uses for its step on the ground; replacing any other would leave the
    // sound below unchanged.
    const char* step = std::string(species) == "RexLP" ? "Bigstep" : "Medstep";
    FieldFinder<Asset<AudioClip>> finder(step);
    s.c.Visit(finder);
    ASSERT_NE(finder.found, nullptr);
    finder.found->path = "Common/Smallstep";
    // Changing the path alone does not load anything, so the new clip is resolved before the step
    // is played.
    ASSERT_TRUE(finder.found->Resolve(s.w.engine.resources()));
    s.c.isOnGround = true;
    s.c.isInWater = s.c.isOnWater = false;
    s.c.PlaySoundRPC("Step", 0, 1, 0.3f);
    EXPECT_EQ(LastClip(s.w), "Common/Smallstep") << species;
  }
}

// ------------------------------------------------------------------ contacts

TEST(SpeciesContacts, AttackingCreatureLogsTheContactAndBites) {
  LogCapture log(false);
  SpeciesWorld w;
  // The attacker, facing +x, steps and bites into the victim's flank.
  SpeciesController& a = w.Spawn("RexLP", kPlateauSpot, 90);
  SpeciesController& b = w.Spawn("RexLP", kPlateauSpot + Vector3(5, 0, 0));
  a.gameObject().SetName("Attacker");
  b.gameObject().SetName("Victim");
  // Spawn gave both creatures the same stick; without this the victim would walk along with the
  // attacker.
  b.movementJoystick = nullptr;
  w.stick().inputVector = {1, 0};
  a.isAttackPressed = true;
  // The contact goes on to the core: the victim is bitten and notes its biter. The lunge may
  // carry both apart later, so the contact is read at the first bite.
  GameObject* contactAtBite = nullptr;
  // Stops at the first step that costs the victim health and reads its contact in that same step.
  // If no bite lands within 40 steps the pointer stays null and the last check fails.
  for (int i = 0; i < 40 && !contactAtBite; ++i) {
    w.Steps(1);
    if (b.health < 100) contactAtBite = b.objCOL.get();
  }
  EXPECT_TRUE(log.Contains(LogLevel::Info, "COLISIÓN ATAQUE: Attacker (onAttack=True) colisiona con Victim"));
  // The victim takes part in the same collision but is not attacking, so it must not write a line
  // of its own.
  EXPECT_FALSE(log.ContainsSubstring("COLISIÓN ATAQUE: Victim"));
  EXPECT_LT(b.health, 100);
  EXPECT_EQ(contactAtBite, &a.gameObject());
}

TEST(SpeciesContacts, ContactWithTheWorldIsHandedOnWithoutALine) {
  LogCapture log(false);
  SpeciesWorld w;
  // Its body reaches into the wall of the test world.
  SpeciesController& c = w.Spawn("RexLP", Vector3(256, 60, 293));
  w.stick().inputVector = {0, 1};
  // Attack is held as in the creature against creature test, so the missing log line is due to
  // what was touched and not to an idle attacker.
  c.isAttackPressed = true;
  w.Steps(60);
  ASSERT_NE(c.objCOL.get(), nullptr);
  EXPECT_EQ(c.objCOL->name(), "Wall");
  EXPECT_FALSE(log.ContainsSubstring("COLISIÓN ATAQUE"));
}

// ------------------------------------------------------------------ bone pass

// Sets the bend values after the physics step, before the animation and the bone pass.
class Poser : public Component {
public:
  Ref<SpeciesController> c;
  // Five different magnitudes, so a bend that took the wrong field or the wrong sign gives a
  // different rotation.
  float headX = 12, headY = -7, spineX = 9, roll = 5, lastHit = 4;
  void Update() override {
    if (!c) return;
    c->headX = headX;
    c->headY = headY;
    c->spineX = spineX;
    c->roll = roll;
    c->lastHit = lastHit;
  }
};

// The head is a member of the controller, while the other bones are looked up by name.
Transform* BoneOf(SpeciesController& c, std::string_view bone) { return bone == "Head" ? c.Head.get() : c.bone(bone); }

// Bones as the template poses them (the pose the animator puts back every frame).
std::map<std::string, Quaternion> RestPose(SpeciesController& c, std::initializer_list<const char*> bones) {
  std::map<std::string, Quaternion> rest;
  for (const char* b : bones) rest[b] = BoneOf(c, b)->localRotation();
  return rest;
}

// After the pass a bent bone is its rest pose turned by the bend, on top of its parent.
void ExpectBent(SpeciesController& c, const std::map<std::string, Quaternion>& rest, const char* bone,
                const Quaternion& bend) {
  Transform* t = BoneOf(c, bone);
  ASSERT_NE(t, nullptr) << bone;
  // The rest pose stands on the left, so the bend turns the bone in its own local frame;
  // quaternion products do not commute.
  EXPECT_EQ(t->localRotation(), rest.at(bone) * bend) << bone;
  // The world rotation is checked as well, which shows that the bend of the parent bones carries
  // through to this one.
  EXPECT_EQ(t->rotation(), t->parent()->rotation() * rest.at(bone) * bend) << bone;
}

TEST(SpeciesBones, LongPlanBendsOnTopOfTheAnimatedPoseEachFrame) {
  SpeciesWorld w;
  SpeciesController& c = w.Spawn("RexLP");
  // Read before the first step, while the bones still have the template's pose; after a bone pass
  // they could already be bent.
  const auto rest = RestPose(c, {"Spine0", "Spine1", "Spine2", "Neck0", "Neck1", "Neck2", "Head", "Tail2", "Tail3",
                                 "Tail4", "Tail5", "Tail6", "Right_Hips", "Left_Hips"});
  const Quaternion jawRest = c.Head->GetChild(0)->localRotation();
  w.Steps(10);
  Poser& p = c.gameObject().AddComponent<Poser>();
  p.c = &c;
  // The right factor acts first: 7 degrees about the right axis, since headY is -7, then 12
  // degrees about the forward axis.
  const Quaternion head =
      Quaternion::AngleAxis(p.headX, Vector3::forward) * Quaternion::AngleAxis(-p.headY, Vector3::right);
  const Quaternion tail = Quaternion::Euler(0, 0, -p.spineX);
  const Quaternion hip = Quaternion::Euler(-p.roll, 0, 0);
  // The expected rotations are the same in each of the three frames, so a bend that piled up on
  // the previous frame's result would fail from the second one on.
  for (int frame = 0; frame < 3; ++frame) {
    w.Step();
    for (const char* b : {"Spine0", "Spine2", "Neck0", "Neck1", "Neck2", "Head"}) ExpectBent(c, rest, b, head);
    // The middle spine bone keeps its rest pose although its neighbours on both sides bend.
    ExpectBent(c, rest, "Spine1", Quaternion::identity);
    for (const char* b : {"Tail2", "Tail3", "Tail4", "Tail5", "Tail6"}) ExpectBent(c, rest, b, tail);
    ExpectBent(c, rest, "Right_Hips", hip);
    ExpectBent(c, rest, "Left_Hips", hip);
    EXPECT_EQ(c.Head->GetChild(0)->localRotation(), jawRest * Quaternion::Euler(p.lastHit, 0, 0));
  }
  // The poser goes on writing lastHit 4, so a jaw back at rest comes from the death flag and not
  // from a missing value.
  c.isDead = true;
  w.Step();
  EXPECT_EQ(c.Head->GetChild(0)->localRotation(), jawRest) << "a dead creature's jaw stays shut";
}

TEST(SpeciesBones, PachyNeckTwistsByTheHeadLimit) {
  for (float yawMax : {40.0f, 0.0f}) {
    LogCapture log(false);
    SpeciesWorld w;
    SpeciesController& c = w.Spawn("PachyLP");
    const auto rest = RestPose(c, {"Spine0", "Spine1", "Spine2", "Neck0", "Neck1", "Neck2", "Head"});
    w.Steps(10);
    c.yaw_Max = yawMax;
    Poser& p = c.gameObject().AddComponent<Poser>();
    p.c = &c;
    w.Steps(3);
    // With a limit of 40 the twist is -(12 * -7) / 40 = 2.1 degrees. A limit of 0 would divide by
    // zero, so no twist is expected there.
    const float twist = yawMax != 0 ? -(p.headX * p.headY) / yawMax : 0;
    for (const char* b : {"Spine0", "Spine1", "Spine2"})
      ExpectBent(c, rest, b, Quaternion::Euler(-p.headY, 0, p.headX));
    for (const char* b : {"Neck0", "Neck1", "Neck2", "Head"})
      ExpectBent(c, rest, b, Quaternion::Euler(-p.headY, twist, p.headX));
    // Three steps run with the zero limit, yet the warning may appear just once and not in each
    // frame.
    EXPECT_EQ(log.Count(LogLevel::Warning), yawMax == 0 ? 1u : 0u);
  }
}

TEST(SpeciesBones, HeadWithoutJawIsTolerated) {
  Standing s;
  SpeciesController& c = s.c;
  while (c.Head->childCount() > 0) s.w.engine.DestroyImmediate(&c.Head->GetChild(0)->gameObject());
  // Zero serves as a marker: the bone pass normally refreshes headPos, and here it must leave it
  // alone because the head has no child.
  c.headPos = Vector3::zero;
  c.lastHit = 5;
  s.w.Steps(3);
  EXPECT_EQ(c.headPos, Vector3::zero);
  // Shows that the creature was not culled, which would also have left headPos at zero.
  EXPECT_TRUE(c.isActive);
}

// ------------------------------------------------------------------ roll and idles

TEST(SpeciesFrame, RunningEasesRollWithinTheSpeciesLimit) {
  struct {
    const char* species;
    // The roll after one update from zero, and the value at which it stays after many more.
    float first, limit;
  } cases[] = {{"RexLP", 2.5f, 20}, {"PachyLP", 5, 30}};
  for (const auto& k : cases) {
    Standing s(k.species);
    SpeciesController& c = s.c;
    s.w.stick().inputVector = {0, 1};
    c.isRunToggled = true;
    ASSERT_TRUE(s.w.StepUntil([&] { return StateOf(c) == "Run"; }, 200)) << k.species;
    c.roll = 0;
    c.spineX = 10;
    // The update runs alone, without the rest of the frame, so the animation does not advance and
    // the creature stays in Run for all the calls.
    c.FixedUpdate();
    EXPECT_NEAR(c.roll, k.first, 1e-4f) << k.species;
    for (int i = 0; i < 300; ++i) {
      // Set again before each call because the update eases spineX, and the roll needs the same
      // bend throughout to reach its limit.
      c.spineX = 10;
      c.FixedUpdate();
    }
    EXPECT_NEAR(c.roll, k.limit, 1e-4f) << k.species;
  }
}

// RexLP stops its body in its idles (and so turns it toward its heading); BaryLP leaves it.
TEST(SpeciesFrame, OnlyRexTurnsInItsRoaringIdle) {
  for (const char* species : {"RexLP", "BaryLP"}) {
    Standing s(species);
    SpeciesController& c = s.c;
    c.RoarButtonDown();
    // Waits until a fifth of the roar has played, so the turn is measured well inside the state
    // and not on the way into it.
    ASSERT_TRUE(s.w.StepUntil([&] { return StateOf(c) == "Idle1B" && c.OnAnm.normalizedTime > 0.2f; }, 100));
    // The creature was spawned at yaw 0, so 30 degrees puts its body off its heading and gives the
    // turn something to correct.
    c.transform().SetRotation(Quaternion::Euler(0, 30, 0));
    s.w.Step();
    ASSERT_EQ(StateOf(c), "Idle1B");
    const float yaw = c.transform().eulerAngles().y;
    // Rex has to lose more than half a degree in the single step, while Bary may drift by no more
    // than 0.05.
    if (std::string(species) == "RexLP")
      EXPECT_LT(yaw, 29.5f) << "turned toward its heading";
    else
      EXPECT_NEAR(yaw, 30, 0.05f) << "left as it was";
  }
}

// ------------------------------------------------------------------ dispatch windows

struct WindowCase {
  const char* species;
  const char* state;
  float time;
  Push push;
  float force;
  // Whether the row carries the Attack and the Constrained flag.
  bool attacks, pinned;
  std::vector<Cue> sounds;
};

class DispatchWindow : public testing::TestWithParam<WindowCase> {};

// Writes a state name and a normalized time into the controller and asks which table row applies;
// no step runs, so neither ground nor animation is needed. For StepAtk1 of CarnLP the attack row
// still holds at 0.5, and at 0.55 the row with the step sound has taken over.
TEST_P(DispatchWindow, FirstRowThatHoldsActs) {
  const WindowCase& k = GetParam();
  const SpeciesTable* t = FindSpecies(k.species);
  ASSERT_NE(t, nullptr);
  SpeciesWorld w(false);
  SpeciesController& c = w.Spawn(k.species, Vector3::zero);
  c.OnAnm.name = std::string(t->prefix) + "|" + k.state;
  c.OnAnm.normalizedTime = k.time;
  const StateRow* row = c.CurrentRow();
  // A case with no push, flag or sound means that no row may apply, as for RunAtk of PachyLP at
  // 0.7. A row that only pins the body, like ToSleep2 of SpinoLP at 0.9, does not count as empty
  // and must be found.
  if (k.push == Push::None && !k.attacks && !k.pinned && k.sounds.empty()) {
    EXPECT_EQ(row, nullptr);
    return;
  }
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->push, k.push);
  EXPECT_EQ(row->force, k.force);
  EXPECT_EQ((row->flags & RowFlag::Attack) != 0, k.attacks);
  EXPECT_EQ((row->flags & RowFlag::Constrained) != 0, k.pinned);
  ASSERT_EQ(row->sounds.size(), k.sounds.size());
  // Compared by position, so the order of the sounds within a row is part of what is checked.
  for (size_t i = 0; i < k.sounds.size(); ++i) {
    EXPECT_EQ(row->sounds[i].sound, k.sounds[i].sound);
    EXPECT_EQ(row->sounds[i].frame, k.sounds[i].frame);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frame, DispatchWindow,
    testing::Values(
        WindowCase{"CarnLP", "StepAtk1", 0.45f, Push::Forward, 128, true, false, {{"Atk", 2}, {"Bite", 5}}},
        WindowCase{"CarnLP", "StepAtk1", 0.5f, Push::Forward, 128, true, false, {{"Atk", 2}, {"Bite", 5}}},
        WindowCase{"CarnLP", "StepAtk1", 0.55f, Push::None, 0, false, false, {{"Step", 9}}},
        WindowCase{"CarnLP", "StepAtk1", 1.2f, Push::None, 0, false, false, {{"Step", 9}}},
        WindowCase{"SpinoLP", "ToSleep2", 0.5f, Push::Backward, 50, false, false, {{"Step", 12}}},
        WindowCase{"SpinoLP", "ToSleep2", 0.9f, Push::None, 0, false, true, {}},
        WindowCase{"RexLP", "Step1-", 1.5f, Push::None, 0, false, false, {}},
        WindowCase{"RexLP", "ToEatA", 0.3f, Push::Forward, 50, false, false, {}},
        WindowCase{"PachyLP", "RunAtk", 0.7f, Push::None, 0, false, false, {}},
        WindowCase{
            "PachyLP", "RunAtk", 0.3f, Push::Forward, 128, true, false, {{"Step", 4}, {"Step", 12}, {"Atk", 3}}}),
    [](const auto& info) {
      // Time is written in hundredths and rounded, because 0.55f * 100 need not be exactly 55 and
      // a plain cast could drop it to 54.
      std::string n = std::string(info.param.species) + "_" + info.param.state + "_" +
                      std::to_string(static_cast<int>(std::lround(info.param.time * 100)));
      // Test names may hold only letters, digits and underscores, so "Step1-" at 1.5 becomes
      // RexLP_Step1__150. The cast is needed because isalnum is undefined for negative char
      // values.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace

}  // namespace vel::test
