/*
 * Drives the animator through an engine stepped in sixteenths of a second and compares its state,
 * clock, bones and log with values worked out by hand. Parameters are set first, a step then
 * evaluates the transitions, moves the state clocks and writes the pose, and late-update
 * components see the result. Play, CrossFade and Rebind act at once, without a step. The expected
 * numbers rest on the state lengths, blend times and conditions in the fixture's controller, so a
 * change there must be carried through here.
 */
#include "animator_fixture.h"
#include "platform/log/log.h"

namespace vel {
namespace {

TEST_F(AnimatorTest, TransitionOnAParameterAndNextStateOnlyWhileItRuns) {
  Creature rex = MakeCreature();
  Animator& a = *rex.animator;
  AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Rex|Idle"));
  EXPECT_TRUE(info.IsName("Base Layer.Rex|Idle"));
  EXPECT_FALSE(info.IsName("rex|idle"));  // case matters
  EXPECT_FALSE(info.IsName("Rex|Idle "));
  EXPECT_FALSE(info.IsName("Idle"));
  EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Rex|Idle"));

  // Move is still at its default of 0, which no transition out of Idle accepts, so the queries
  // about a next state must come back empty.
  Steps(2);
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_FALSE(a.GetNextAnimatorStateInfo(0).IsName("Rex|Walk"));
  EXPECT_TRUE(a.GetNextAnimatorClipInfo(0).empty());
  EXPECT_EQ(a.GetAnimatorTransitionInfo(0).normalizedTime, 0.0f);

  a.SetInteger("Move", 1);
  EXPECT_EQ(a.GetInteger("Move"), 1);  // read back at once
  Steps(1);                            // the transition starts
  ASSERT_TRUE(a.IsInTransition(0));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
  EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Rex|Walk"));
  // The step that starts a transition adds no blend time. Only these two count: 2 * 0.0625 = 0.125
  // s, half of the 0.25 s blend, and Walk has played 0.125 of its one second.
  Steps(2);  // 0.125 of 0.25 s
  EXPECT_FLOAT_EQ(a.GetAnimatorTransitionInfo(0).normalizedTime, 0.5f);
  EXPECT_EQ(a.GetAnimatorTransitionInfo(0).destination, "Rex|Walk");
  // Idle was added with a length and no clip object, yet it still reports one clip entry, named
  // after the state. The two weights are 1 - 0.5 and 0.5, so they add up to 1.
  auto current = a.GetCurrentAnimatorClipInfo(0);
  auto next = a.GetNextAnimatorClipInfo(0);
  ASSERT_EQ(current.size(), 1u);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(current[0].clipName, "Rex|Idle");
  EXPECT_EQ(next[0].clipName, "Rex|Walk");
  EXPECT_FLOAT_EQ(current[0].weight, 0.5f);
  EXPECT_FLOAT_EQ(next[0].weight, 0.5f);
  EXPECT_FLOAT_EQ(a.GetNextAnimatorStateInfo(0).normalizedTime, 0.125f);

  // With the two steps before, four have counted, which makes 0.25 s. Walk becomes the current
  // state and keeps the time it gathered as the next one.
  Steps(2);  // 0.25 s: done
  EXPECT_FALSE(a.IsInTransition(0));
  info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Rex|Walk"));
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);  // it played during the blend
  const AnimatorStateInfo none = a.GetNextAnimatorStateInfo(0);
  EXPECT_FALSE(none.IsName("Rex|Walk"));
  EXPECT_FALSE(none.IsName(""));
  EXPECT_EQ(none.normalizedTime, 0.0f);
  EXPECT_TRUE(a.GetNextAnimatorClipInfo(0).empty());
  EXPECT_EQ(a.GetAnimatorTransitionInfo(0).normalizedTime, 0.0f);

  a.SetInteger("Move", 0);  // a cut: no transition frames
  Steps(1);
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
  // The step that makes the cut does not advance the state it enters, so Idle stands at exactly 0.
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, ExitTimeEndsAOnceOnlyState) {
  Creature rex = MakeCreature();
  Animator& a = *rex.animator;
  a.SetBool("Attack", true);
  Steps(1);
  // Cleared by hand because Attack is a bool, not a trigger: left true, it would meet the
  // condition for another bite as soon as Idle is back.
  a.SetBool("Attack", false);
  Steps(2);  // 0.125 s blend done
  ASSERT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Bite"));
  EXPECT_FALSE(a.GetCurrentAnimatorStateInfo(0).loop);
  Steps(13);  // 0.125 + 13/16 = 0.9375 of the bite
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Bite"));
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.9375f);
  // The sixteenth step of the bite brings it from 0.9375 to 1.0. Reaching the exit time is enough,
  // it need not be passed, and the cut happens in that same step.
  Steps(1);  // reaches 1.0
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
}

TEST_F(AnimatorTest, ExitTimeBelowOneWaitsForTheNextCycle) {
  Creature rex = MakeCreature();
  Animator& a = *rex.animator;
  // No transition leads into Sniff, so Play is the only way there.
  a.Play("Rex|Sniff");
  Steps(13);  // normalised 0.8125: past 0.5 with the condition false
  // No other transition in the controller waits for 5, so a change of state can only come from
  // Sniff's own exit.
  a.SetInteger("Move", 5);
  // Moves from 0.8125 to 0.875, a stretch without an exit point. Testing merely for a time above
  // 0.5 would leave the state here, one cycle too early.
  Steps(1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Sniff"));  // missed this cycle's exit point
  // 0.875 + 10 * 0.0625 = 1.5, the exit point of the second cycle, now with the condition true.
  Steps(10);                                                          // reaches 1.5
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
}

// Normalised time is elapsed cycles, neither wrapped at 1 for loops nor clamped for states that
// play once, and it may fall below zero.
TEST_F(AnimatorTest, NormalisedTimeCountsCycles) {
  Creature rex = MakeCreature();
  Animator& a = *rex.animator;
  Steps(80);  // 5 s of a 2 s loop
  AnimatorStateInfo idle = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_FLOAT_EQ(idle.normalizedTime, 2.5f);
  EXPECT_FLOAT_EQ(idle.length, 2);
  EXPECT_TRUE(idle.loop);

  // Die has no transition out of it, so it stays current well past its end.
  a.Play("Rex|Die");
  Steps(96);  // 6 s of a 3 s clip that does not loop: the count keeps growing
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f);

  a.Play("Rex|Trot", 0, 0);
  a.speed = 2;
  a.SetFloat("Pace", 1.5f);
  Steps(16);  // 1 s * animator 2 * state 0.5 * Pace 1.5
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f);
  // The multiplier reported is the value of Pace alone, without the state's own 0.5 or the
  // animator's 2.
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).speedMultiplier, 1.5f);
  a.speed = -1;
  a.SetFloat("Pace", 2);
  // The rate is -1 * 0.5 * 2 = -1 cycle per second, so two seconds take 1.5 down to -0.5. Nothing
  // stops the clock at zero.
  Steps(32);  // 2 s backwards at 1 cycle per second
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, -0.5f);
  a.speed = 0;
  Steps(8);
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, -0.5f);
}

TEST_F(AnimatorTest, TriggersAreUsedUpAndAnyStateDoesNotRestartItself) {
  Creature rex = MakeCreature();
  Animator& a = *rex.animator;
  a.SetTrigger("Jump");
  // Withdrawn before any step has evaluated it, so the trigger must leave no trace.
  a.ResetTrigger("Jump");
  Steps(1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
  a.SetTrigger("Jump");
  // A trigger can be read like a bool while it waits to be used.
  EXPECT_TRUE(a.GetBool("Jump"));
  Steps(1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Jump"));
  EXPECT_FALSE(a.GetBool("Jump"));  // used up by the transition

  a.SetInteger("Move", -1);
  Steps(1);
  ASSERT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Die"));
  // Entering Die again on each step would hold its time at 0. Eight steps make 0.5 s of a 3 s
  // state, about 0.167.
  Steps(8);  // the condition still holds, but Die is not entered again
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 8 * kFrame / 3);
}

TEST_F(AnimatorTest, MissingParametersLogOncePerAnimatorAndName) {
  Creature rex = MakeCreature();
  Creature other = MakeCreature({0, 0, 10}, MakeRexController(), "Rapt");
  // The capture starts after both creatures are built, so it holds only what the parameter calls
  // report.
  LogCapture log(false);
  for (int i = 0; i < 3; ++i) {
    rex.animator->SetInteger("Idle", 2);
    EXPECT_EQ(rex.animator->GetInteger("Idle"), 0);
    EXPECT_FALSE(rex.animator->GetBool("Idle"));
  }
  rex.animator->SetFloat("Pitch", 1);
  other.animator->SetInteger("Idle", 1);
  // Ten calls on Rex and one on Rapt give three warnings: Idle and Pitch on Rex, and Idle on Rapt.
  // The record of what was reported belongs to the animator, so Rapt still warns about a name Rex
  // has already used up.
  EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Rex': parameter 'Idle' does not exist"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Rex': parameter 'Pitch' does not exist"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Rapt': parameter 'Idle' does not exist"));

  log.Clear();
  rex.animator->SetFloat("Move", 3.5f);  // wrong type: ignored, reported once
  rex.animator->SetFloat("Move", 3.5f);
  EXPECT_EQ(rex.animator->GetInteger("Move"), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "Animator on 'Rex': SetFloat used on parameter 'Move', which is of type Int"));
  EXPECT_FALSE(rex.animator->HasParameter("Idle"));
  EXPECT_TRUE(rex.animator->HasParameter("Move"));
}

// After animation, records what the animator left on the bones, then bends them, as a
// creature's bone pass does.
struct Bender : Component {
  Transform* spine = nullptr;
  Transform* neck = nullptr;
  std::vector<Quaternion> spineSeen, neckSeen;
  void LateUpdate() override {
    // Both rotations are recorded before either bone is bent. Recording later would show this
    // component's own bends and not the animator's pose.
    spineSeen.push_back(spine->localRotation());
    neckSeen.push_back(neck->localRotation());
    // The spine is bent through its world rotation and the neck through its local one, so both
    // ways of writing a bone must be undone by the next pose.
    spine->SetRotation(spine->rotation() * Quaternion::Euler(0, 0, 15));
    neck->SetLocalRotation(neck->localRotation() * Quaternion::Euler(0, 25, 0));
  }
};

TEST_F(AnimatorTest, PoseIsRewrittenEachFrameSoBendsDoNotAccumulate) {
  Creature rex = MakeCreature();
  Bender& bend = rex.root->AddComponent<Bender>();
  bend.spine = rex.spine;
  bend.neck = rex.neck;
  const Quaternion neckRest = rex.neck->localRotation();
  // Walk returns to Idle when Move is 0, the default, so without this the first step would cut the
  // walk short.
  rex.animator->SetInteger("Move", 1);  // keeps it walking
  rex.animator->Play("Rex|Walk");
  Steps(12);
  ASSERT_EQ(bend.spineSeen.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    const float t = (i + 1) * kFrame;  // clip time when the frame's late update runs
    // The curve climbs to 40 degrees in half a second and falls back, 80 degrees per second each
    // way. Frame 0 has t = 0.0625 and yaw 5, frame 11 has t = 0.75 and yaw 20.
    const float yaw = t <= 0.5f ? 80 * t : 80 * (1 - t);
    EXPECT_LT(Quaternion::Angle(bend.spineSeen[i], Quaternion::Euler(0, yaw, 0)), 0.05f) << "frame " << i;
    EXPECT_LT(Quaternion::Angle(bend.neckSeen[i], neckRest), 0.05f) << "frame " << i;  // rest pose, no curve
  }
  // What stays after the last late update is one bend, not twelve.
  EXPECT_NEAR(Quaternion::Angle(rex.neck->localRotation(), neckRest), 25, 0.05f);
  EXPECT_EQ(rex.animator->boneCount(), 3);  // the skeleton root, the spine and the neck
}

TEST_F(AnimatorTest, CullCompletelyStandsStillWhileNotVisible) {
  GameObject& eye = engine.CreateGameObject("Camera");
  eye.SetTag("MainCamera");
  eye.AddComponent<Camera>();  // at the origin, looking along +z
  // All three creatures stand behind the camera and differ only in culling mode, so differences
  // between them come from that mode.
  Creature culled = MakeCreature({0, 0, -20});
  Creature always = MakeCreature({0, 0, -20}, MakeRexController(), "Always");
  Creature partial = MakeCreature({0, 0, -20}, MakeRexController(), "Partial");
  culled.animator->cullingMode = AnimatorCullingMode::CullCompletely;
  partial.animator->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
  for (Creature* c : {&culled, &always, &partial}) {
    c->animator->SetInteger("Move", 1);
    c->animator->Play("Rex|Walk");
  }
  Bender& bend = partial.root->AddComponent<Bender>();
  bend.spine = partial.spine;
  bend.neck = partial.neck;

  Steps(8);
  EXPECT_FALSE(culled.skin->isVisible());
  EXPECT_FLOAT_EQ(culled.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_FLOAT_EQ(always.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  // CullUpdateTransforms stops the writing of bones but not the state clock, so this animator
  // keeps pace with the one that is never culled.
  EXPECT_FLOAT_EQ(partial.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  // Not posed while unseen: the late-update bends of the partly culled one pile up.
  EXPECT_NEAR(
      Quaternion::Angle(partial.neck->localRotation(), Quaternion::Euler(10, 0, 0) * Quaternion::Euler(0, 200, 0)), 0,
      0.05f);

  culled.root->transform().SetPosition({0, 0, 20});
  Steps(1);  // the move is rendered this frame; the animator ran before, on last frame's answer
  EXPECT_FLOAT_EQ(culled.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_TRUE(culled.skin->isVisible());
  // The renderer now counts as visible, so these four steps advance the clock by 0.25 from where
  // it stood. The time spent unseen is not caught up.
  Steps(4);
  EXPECT_FLOAT_EQ(culled.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

// Sets "Move" in Update and reads the animator in the same frame's late update.
struct Driver : Component {
  Animator* animator = nullptr;
  bool sawTransition = false;
  void Update() override { animator->SetInteger("Move", 1); }
  void LateUpdate() override { sawTransition = animator->IsInTransition(0); }
};

// One step is enough to show the order. Were the animator evaluated before Update it would still
// see Move at 0, and were it evaluated after LateUpdate the flag would be read too early; either
// way it would stay false.
TEST_F(AnimatorTest, EvaluationRunsBetweenUpdateAndLateUpdate) {
  Creature rex = MakeCreature();
  Driver& d = rex.root->AddComponent<Driver>();
  d.animator = rex.animator;
  Steps(1);
  EXPECT_TRUE(d.sawTransition);
}

TEST_F(AnimatorTest, PlayCrossFadeAndRebind) {
  Creature rex = MakeCreature();
  Animator& a = *rex.animator;
  a.SetInteger("Move", 7);  // neither walks nor stops: only Play and CrossFade change states here
  a.Play("Rex|Walk", 0, 0.5f);
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  Steps(2);
  a.Play("Rex|Walk");  // already playing: keeps its time
  // Two steps moved the clock from 0.5 to 0.625, and a Play without a start time leaves it there.
  // The yaw at that point is 80 * (1 - 0.625) = 30 degrees.
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.625f);
  EXPECT_LT(Quaternion::Angle(rex.spine->localRotation(), Quaternion::Euler(0, 30, 0)), 0.05f);

  // The duration is a fraction of the state being left, not a number of seconds and not a share of
  // the target's length: Idle lasts 2 s and would give 1 s.
  a.CrossFade("Rex|Idle", 0.5f);  // half of Walk's one second
  ASSERT_TRUE(a.IsInTransition(0));
  EXPECT_FLOAT_EQ(a.GetAnimatorTransitionInfo(0).duration, 0.5f);
  // The fade began inside the call, so unlike a transition found during a step, all four steps
  // count: 0.25 s of 0.5 s.
  Steps(4);
  EXPECT_FLOAT_EQ(a.GetAnimatorTransitionInfo(0).normalizedTime, 0.5f);
  // Halfway between the walk's pose (at 0.875: 10 degrees) and Idle's, which has no curve: rest.
  EXPECT_LT(Quaternion::Angle(rex.spine->localRotation(), Quaternion::Euler(0, 5, 0)), 0.05f);
  Steps(4);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
  EXPECT_LT(Quaternion::Angle(rex.spine->localRotation(), Quaternion::identity), 0.05f);

  LogCapture log(false);
  a.Play("Rex|Fly");
  // The repeat must stay silent, and a failed Play must leave the current state alone.
  a.Play("Rex|Fly");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Rex': Play: state 'Rex|Fly' could not be found"));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
  EXPECT_FALSE(a.GetCurrentAnimatorStateInfo(3).IsName("Rex|Idle"));  // no such layer
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "layer 3, which does not exist"));

  a.Play("Rex|Walk", 0, 0.25f);
  Steps(1);
  ASSERT_GT(Quaternion::Angle(rex.spine->localRotation(), Quaternion::identity), 1.0f);
  // No step follows, so Rebind itself has to put the bones back, return to the default state and
  // reset the parameters. Move drops from 7 to 0, while Pace goes to its declared default of 1 and
  // not to zero.
  a.Rebind();
  EXPECT_LT(Quaternion::Angle(rex.spine->localRotation(), Quaternion::identity), 0.05f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
  EXPECT_EQ(a.GetInteger("Move"), 0);
  EXPECT_FLOAT_EQ(a.GetFloat("Pace"), 1);
}

TEST_F(AnimatorTest, AControllerWrittenToItsFieldIsTakenUpByTheNextChangeNotByAQuery) {
  Creature rex = MakeCreature();
  Animator& a = *rex.animator;
  a.SetInteger("Move", 5);
  auto other = std::make_shared<AnimatorController>();
  other->name = "Other";
  other->AddParameter("Speed", AnimatorControllerParameterType::Float);
  other->AddState("Other|Idle", 1, true);
  // Writing the field skips SetController, so nothing is bound yet and the animator goes on with
  // the old controller.
  a.controller.ptr = other;

  // Queries read the controller still bound.
  EXPECT_EQ(a.GetInteger("Move"), 5);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
  EXPECT_EQ(a.runtimeController()->name, "Rex");

  // Speed exists only in the new controller. The setter therefore has to bind it before looking
  // the name up, or the value would be lost.
  a.SetFloat("Speed", 2);
  EXPECT_EQ(a.runtimeController()->name, "Other");
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 2);
  EXPECT_FALSE(a.HasParameter("Move"));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Other|Idle"));
}

TEST_F(AnimatorTest, UpperLayerOverridesItsBonesByWeight) {
  auto c = MakeRexController();
  auto look = std::make_shared<AnimationClip>();
  look->name = "Rex|Look";
  look->curves.push_back({"Rex/Spine0/Neck0", {{0, Quaternion::Euler(0, 60, 0)}}, {}});
  // The last argument is the layer index. Layer 1 comes into being with this state, and its name
  // and weight are set before the creature receives the controller.
  c->AddState("Rex|Look", look, 1);
  c->layers[1].name = "Head";
  c->layers[1].defaultWeight = 0.5f;
  Creature rex = MakeCreature({0, 0, 10}, c);
  Animator& a = *rex.animator;
  ASSERT_EQ(a.layerCount(), 2);
  Steps(1);
  const Quaternion rest = Quaternion::Euler(10, 0, 0);
  // The clip has a single key, so its value is held at 60 degrees, and the weight of 0.5 puts the
  // neck halfway between the base layer's rest pose and that key.
  EXPECT_LT(Quaternion::Angle(rex.neck->localRotation(), Quaternion::Slerp(rest, Quaternion::Euler(0, 60, 0), 0.5f)),
            0.05f);
  // The qualified name starts with the layer's own name, here Head in place of Base Layer.
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(1).IsName("Head.Rex|Look"));
  // At weight 0 the layer adds nothing, and the next pose shows the base layer's neck again.
  a.SetLayerWeight(1, 0);
  Steps(1);
  EXPECT_LT(Quaternion::Angle(rex.neck->localRotation(), rest), 0.05f);
  a.SetLayerWeight(0, 0.2f);  // the first layer always counts fully
  EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 1);
}

TEST_F(AnimatorTest, ControllerErrorsAreReportedByName) {
  using M = AnimatorConditionMode;
  struct Case {
    const char* what;
    // A plain function pointer suffices because none of the lambdas captures anything.
    void (*breakIt)(AnimatorController&);
    const char* message;
  } cases[] = {
      {"unknown destination",
       [](AnimatorController& c) { c.AddTransition("Rex|Idle", "Rex|Swim").When("Move", M::Equals, 9); },
       "destination state 'Rex|Swim' does not exist"},
      {"unknown source", [](AnimatorController& c) { c.AddTransition("Rex|Swim", "Rex|Idle").ExitTime(1); },
       "a transition leaves state 'Rex|Swim', which does not exist"},
      {"unknown parameter",
       [](AnimatorController& c) { c.AddTransition("Rex|Idle", "Rex|Die").When("Idle", M::Equals, 1); },
       "condition parameter 'Idle' does not exist"},
      {"mode against type",
       [](AnimatorController& c) { c.AddTransition("Rex|Idle", "Rex|Die").When("Attack", M::Greater, 1); },
       "condition on 'Attack' uses a mode that does not fit its type"},
      {"nothing to wait for", [](AnimatorController& c) { c.AddTransition("Rex|Idle", "Rex|Die"); },
       "has neither conditions nor an exit time"},
      {"twice the same state", [](AnimatorController& c) { c.AddState("Rex|Idle", 1, true); },
       "state 'Rex|Idle' is declared twice"},
      {"speed parameter", [](AnimatorController& c) { c.layers[0].states[0].speedParameter = "Move"; },
       "speed parameter 'Move' is not a float parameter"},
  };
  for (const Case& k : cases) {
    // A fresh controller for each case keeps one fault from hiding the next.
    auto c = MakeRexController();
    k.breakIt(*c);
    std::string error;
    EXPECT_FALSE(c->Prepare(&error)) << k.what;
    // Only part of the text is compared, so the message may carry more around it, while the whole
    // error is printed if the test fails.
    EXPECT_NE(error.find(k.message), std::string::npos) << k.what << ": " << error;
    EXPECT_FALSE(c->prepared());
  }
  // An animator given a broken controller has none, and says so.
  auto broken = MakeRexController();
  broken->AddTransition("Rex|Idle", "Rex|Swim").ExitTime(1);
  // Must come before MakeCreature, because the controller is handed over in there and the error is
  // logged at that point.
  LogCapture log(false);
  Creature rex = MakeCreature({0, 0, 10}, broken);
  EXPECT_EQ(rex.animator->runtimeController(), nullptr);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "destination state 'Rex|Swim' does not exist"));
  Steps(1);
  EXPECT_FALSE(rex.animator->GetCurrentAnimatorStateInfo(0).IsName("Rex|Idle"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Rex' has no controller"));
}

}  // namespace
}  // namespace vel
