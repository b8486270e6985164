/*
 * Checks that one constant parameter handle works on several animators whose controllers hold the
 * same names at different indices. Handles and plain names are used side by side on the same
 * parameters, so a value written one way must be read back the other way. The handles live at file
 * scope and outlast each test's engine, so an index found for one animator or controller must not
 * be reused for another.
 */
#include "animator_fixture.h"
#include "platform/log/log.h"

namespace vel {
namespace {

const AnimatorParam kMove("Move");
const AnimatorParam kTurn("Turn");
const AnimatorParam kAttack("Attack");
// Neither controller declares a parameter of this name, though both have a state ending in it, so
// this handle must stay unresolved.
const AnimatorParam kIdle("Idle");

// The same names in another order, so that each animator must find its own index.
std::shared_ptr<AnimatorController> MakeReorderedController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Other";
  using T = AnimatorControllerParameterType;
  // Attack and Move swap ends here: indices 0 and 2, against 2 and 0 in the Rex controller. Turn
  // stays at 1 in both.
  c->AddParameter("Attack", T::Bool);
  c->AddParameter("Turn", T::Float);
  c->AddParameter("Move", T::Int);
  c->AddState("Other|Idle", 1, true);
  return c;
}

TEST_F(AnimatorTest, HandlesFindEachAnimatorsOwnIndexAndMatchTheNamedCalls) {
  Creature rex = MakeCreature();
  Creature other = MakeCreature({0, 0, 20}, MakeReorderedController(), "Other");
  for (Animator* a : {rex.animator, other.animator}) {
    a->SetInteger(kMove, 1);
    a->SetFloat(kTurn, 30.5f);
    a->SetBool(kAttack, true);
    EXPECT_EQ(a->GetInteger("Move"), 1);
    EXPECT_FLOAT_EQ(a->GetFloat("Turn"), 30.5f);
    EXPECT_TRUE(a->GetBool("Attack"));
    a->SetInteger("Move", 2);
    EXPECT_EQ(a->GetInteger(kMove), 2);
  }
  // A handle drives the state machine as the name does.
  rex.animator->SetInteger(kMove, 1);
  Steps(1);
  EXPECT_TRUE(rex.animator->IsInTransition(0));
}

TEST_F(AnimatorTest, HandlesAreResolvedAgainWhenTheControllerChanges) {
  Creature rex = MakeCreature();
  Animator& a = *rex.animator;
  a.SetInteger(kMove, 4);
  // Binding a controller drops the old values, so the 4 must not reappear under the new index of
  // Move.
  a.SetController(MakeReorderedController());
  EXPECT_EQ(a.GetInteger(kMove), 0);  // the new controller's default, at its own index
  a.SetInteger(kMove, 3);
  EXPECT_EQ(a.GetInteger("Move"), 3);
  EXPECT_FALSE(a.GetBool(kAttack));
  a.SetController(MakeRexController());
  a.SetBool(kAttack, true);
  EXPECT_TRUE(a.GetBool("Attack"));
  EXPECT_EQ(a.GetInteger("Move"), 0);
}

TEST_F(AnimatorTest, HandlesWarnAsTheNamedCallsDo) {
  Creature rex = MakeCreature();
  LogCapture log(false);
  for (int i = 0; i < 3; ++i) {
    rex.animator->SetInteger(kIdle, 2);
    EXPECT_EQ(rex.animator->GetInteger(kIdle), 0);
    rex.animator->SetFloat(kMove, 1.5f);
  }
  EXPECT_EQ(rex.animator->GetInteger(kMove), 0);
  // Nine faulty calls give two warnings: one for the missing name, shared by setter and getter,
  // and one for the wrong type.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Rex': parameter 'Idle' does not exist"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "Animator on 'Rex': SetFloat used on parameter 'Move', which is of type Int"));
}

}  // namespace
}  // namespace vel
