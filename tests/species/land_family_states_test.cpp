// The families of the land species on the test world, each driven into its states by the values
// of "Move", "Idle" and "Attack" (an outside driver writes them as the behaviour machine would;
// the stick and buttons give the player's side of them). For every row: the state they lead to,
// the push the body gets there (recovered from its velocity), the phase flags and the sounds of
// the state's first cycle with their frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "state_check.h"

namespace vel::test {

namespace {

// An optional left empty reaches the driver as empty, so a row can tell "no value given" from 0.
// Attacking(0) depends on that: it asks for "Move" 0 together with the attack.
struct Drive {
  std::optional<int> move, idle;
  bool attack = false;
};
Drive Moving(int m) { return {m, std::nullopt}; }
Drive Idling(int i) { return {std::nullopt, i}; }
// The rows pair the attack with 0 for one made on the spot, 1 for a stepping one and 2 for one at
// speed: TricLP goes to StepAtk1 with 1 and to RunAtk1 with 2.
Drive Attacking(int m) { return {m, std::nullopt, true}; }

// kRows fills this by position, so a member added in the middle shifts every value after it in
// each row.
struct Row {
  std::string species, label;
  Drive drive;
  // The short name, without the species prefix and bar that the animator puts before it.
  std::string state;
  // A state whose push changes within its cycle takes one row per part. TricLP's StepAtk1 is
  // expected to push at 150 below 0.3 and to give Dir::Zero from 0.35 to 1, so the changeover
  // falls in neither window.
  Window measure;  // normalised times at which the push is measured
  // Dir::None and Dir::Zero both go with a force of 0 but are separate expectations, so one cannot
  // stand in for the other.
  Dir push;
  // For an attack this is the boosted figure: SarcoLP runs at 75 and lunges at 75 × 1.5 = 112.5,
  // DimeLP runs at 60 and lunges at 90.
  float force;  // the acceleration a size-1 creature facing its heading gets
  unsigned flags;
  // Each entry gives the clip names, the source and the frame. An empty list does not claim that
  // the state is silent: "charge" and "hold the charge" bring TricLP to the same StepAtk1 by the
  // same drive, and only the first lists sounds.
  std::vector<Sound> sounds;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in Row's namespace.
// Without it a failing case would print its parameter as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.species << " " << r.label; }

// The prefix serves as both folder and file name: Voices("Igua", {1, 2}) gives "Igua/Igua1" and
// "Igua/Igua2".
std::vector<std::string> Voices(std::string_view prefix, std::initializer_list<int> numbers) {
  std::vector<std::string> out;
  for (int n : numbers) out.push_back(std::string(prefix) + "/" + std::string(prefix) + std::to_string(n));
  return out;
}
// These must stay above kRows, which copies them while it is initialised: objects at namespace
// scope in one source file are initialised in the order of their definitions.
const std::vector<std::string> kMed{"Common/Medstep"}, kSmall{"Common/Smallstep"}, kLarge{"Common/Largestep"};
const std::vector<std::string> kChew{"Common/Chew"}, kBite{"Common/Bite"};

// An attack pushes half as hard again (the core's attack boost).
const std::vector<Row> kRows = {
    // ---- rearing
    {"IguaLP", "walk", Moving(1), "Walk", kAlways, Dir::Forward, 15, 0, {{kMed, "Body", 6}, {kMed, "Body", 13}}},
    {"IguaLP", "step off", Moving(1), "Step1", Below(0.8f), Dir::Forward, 15, 0, {{kMed, "Body", 9}}},
    {"IguaLP", "run", Moving(2), "Run", kAlways, Dir::Forward, 80, 0, {{kMed, "Body", 5}, {kMed, "Body", 12}}},
    {"IguaLP", "step back", Moving(-1), "Step1-", kAlways, Dir::Backward, 15, 0, {{kMed, "Body", 9}}},
    {"IguaLP", "strafe", Moving(10), "Strafe1-", kAlways, Dir::Left, 8, 0, {{kMed, "Body", 5}}},
    {"IguaLP", "growl", Idling(1), "Idle1B", kAlways, Dir::None, 0, 0, {{Voices("Igua", {1, 2, 3}), "Voice", 2}}},
    {"IguaLP", "rise", Idling(4), "ToRise1", kAlways, Dir::None, 0, Flag::Reset, {{{"Common/Sniff2"}, "Voice", 3}}},
    {"IguaLP", "eat", Idling(5), "EatA", kAlways, Dir::None, 0, 0, {{kChew, "Voice", 10}}},
    {"ParaLP", "call", Idling(2), "Idle1C", kAlways, Dir::None, 0, 0, {{Voices("Para", {3, 4}), "Voice", 1}}},
    {"OuraLP", "sit", Idling(7), "ToSit", kAlways, Dir::None, 0, Flag::Constrained, {}},
    // ---- charging
    {"TricLP", "walk", Moving(1), "Walk", kAlways, Dir::Forward, 18, 0, {{kMed, "Body", 6}}},
    {"StyraLP", "walk", Moving(1), "Walk", kAlways, Dir::Forward, 15, 0, {{kMed, "Body", 13}}},
    {"TricLP",
     "charge",
     Attacking(1),
     "StepAtk1",
     Below(0.3f),
     Dir::Forward,
     150,
     Flag::Attack,
     {{Voices("Tric", {1, 2, 3, 4}), "Voice", 2}, {kMed, "Body", 3}}},
    {"TricLP", "hold the charge", Attacking(1), "StepAtk1", Between(0.35f, 1), Dir::Zero, 0, Flag::Attack, {}},
    {"TricLP", "run at", Attacking(2), "RunAtk1", kAlways, Dir::Forward, 150, Flag::Attack, {{kMed, "Body", 6}}},
    {"TricLP", "back", Moving(-1), "Step1-", kAlways, Dir::Backward, 10, 0, {{kMed, "Body", 9}}},
    {"StyraLP",
     "butt standing",
     Attacking(0),
     "IdleAtk1",
     kAlways,
     Dir::None,
     0,
     Flag::Attack,
     {{Voices("Styra", {1, 2, 3, 4}), "Voice", 2}, {kMed, "Body", 5}}},
    {"ProtoLP", "run", Moving(2), "Run", kAlways, Dir::Forward, 80, 0, {{kSmall, "Body", 3}}},
    {"ProtoLP",
     "sniff",
     Idling(1),
     "IdleB",
     kAlways,
     Dir::None,
     0,
     Flag::Constrained | Flag::Reset,
     {{{"Common/Sniff2"}, "Voice", 2}}},
    // ---- tail-swinging
    {"KentLP", "walk", Moving(1), "Walk", kAlways, Dir::Forward, 15, 0, {{kMed, "Body", 6}}},
    {"AnkyLP", "run", Moving(2), "Run", kAlways, Dir::Forward, 60, 0, {{kMed, "Body", 3}, {kMed, "Body", 9}}},
    {"StegLP", "tail ready", Attacking(0), "AtkIdle", kAlways, Dir::Zero, 0, Flag::Tail, {}},
    {"AnkyLP", "graze", Idling(4), "ToEatA", kAlways, Dir::Forward, 15, 0, {{kMed, "Body", 9}}},
    {"KentLP", "sleep", Idling(6), "ToSit", kAlways, Dir::None, 0, Flag::Constrained, {}},
    // ---- long-necked
    {"ArgeLP", "walk", Moving(1), "Walk", kAlways, Dir::Forward, 12, 0, {{kLarge, "Body", 5}, {kLarge, "Body", 12}}},
    {"BrachLP", "walk", Moving(1), "Walk", kAlways, Dir::Forward, 15, 0, {{kLarge, "Body", 5}}},
    {"ArgeLP", "back", Moving(-1), "Walk-", kAlways, Dir::Backward, 11, 0, {{kLarge, "Body", 12}}},
    {"BrachLP", "strafe", Moving(10), "Strafe+", kAlways, Dir::Left, 5, 0, {{kLarge, "Body", 5}}},
    {"ArgeLP", "browse", Idling(2), "EatA", kAlways, Dir::None, 0, 0, {{kChew, "Voice", 10}}},
    {"BrachLP",
     "rise",
     Idling(4),
     "ToRise",
     kAlways,
     Dir::None,
     0,
     Flag::Reset,
     {{Voices("Brach", {1, 2, 3, 4}), "Voice", 5}}},
    // ---- small bipeds
    {"RapLP", "walk", Moving(1), "Walk", kAlways, Dir::Forward, 32, 0, {{kSmall, "Body", 6}, {kSmall, "Body", 14}}},
    {"RapLP", "run", Moving(2), "Run", kAlways, Dir::Forward, 160, 0, {{kSmall, "Body", 4}}},
    {"RapLP", "walk back", Moving(-1), "Walk-", Between(0.3f, 0.4f), Dir::Backward, 32, 0, {{kSmall, "Body", 6}}},
    {"RapLP", "walk back mid-stride", Moving(-1), "Walk-", Between(0.5f, 0.7f), Dir::None, 0, 0, {}},
    {"RapLP",
     "bite standing",
     Attacking(0),
     "IdleAtk1",
     kAlways,
     Dir::Zero,
     0,
     Flag::Attack,
     {{Voices("Rap", {1, 2}), "Voice", 2}, {kBite, "Body", 9}}},
    {"DiloLP",
     "bite running",
     Attacking(2),
     "RunAtk1",
     kAlways,
     Dir::Forward,
     240,
     Flag::Attack,
     {{kSmall, "Body", 12}}},
    {"DiloLP",
     "bite standing",
     Attacking(0),
     "IdleAtk1",
     kAlways,
     Dir::Zero,
     0,
     Flag::Attack,
     {{Voices("Dilo", {4, 5}), "Voice", 2}, {kBite, "Body", 9}}},
    {"OviLP", "nibble", Idling(4), "IdleB", kAlways, Dir::None, 0, 0, {{kBite, "Body", 7}, {kBite, "Body", 11}}},
    {"TrooLP", "call", Idling(2), "IdleD", kAlways, Dir::None, 0, 0, {{Voices("Troo", {4}), "Voice", 4}}},
    {"CompLP", "walk", Moving(1), "Walk", kAlways, Dir::Forward, 20, 0, {{kSmall, "Body", 8}}},
    {"CompLP", "sleep", Idling(7), "ToSleep", kAlways, Dir::None, 0, Flag::Constrained | Flag::Reset, {}},
    {"GalliLP", "run", Moving(2), "Run", kAlways, Dir::Forward, 160, 0, {{kSmall, "Body", 12}}},
    {"GalliLP", "sit", Idling(3), "ToSit", kAlways, Dir::None, 0, Flag::Constrained, {}},
    {"GalliLP", "graze", Idling(4), "EatA", kAlways, Dir::None, 0, Flag::Reset, {{kChew, "Voice", 5}}},
    // ---- sprawling walkers
    {"DimeLP", "step off", Moving(1), "Step1", Below(0.7f), Dir::Forward, 18, 0, {{kMed, "Body", 8}}},
    {"DimeLP", "run", Moving(2), "Run", kAlways, Dir::Forward, 60, 0, {{kMed, "Body", 6}}},
    {"SarcoLP", "run", Moving(2), "Run", kAlways, Dir::Forward, 75, 0, {{kMed, "Body", 13}}},
    {"DimeLP",
     "lunge",
     Attacking(2),
     "WalkAtk",
     kAlways,
     Dir::Forward,
     90,
     Flag::Attack,
     {{{"Dime/Dime2"}, "Voice", 2}, {kBite, "Body", 4}}},
    {"SarcoLP", "lunge", Attacking(2), "WalkAtk", kAlways, Dir::Forward, 112.5f, Flag::Attack, {{kBite, "Body", 6}}},
    {"DimeLP", "back", Moving(-1), "Step1-", kAlways, Dir::Backward, 15, 0, {{kMed, "Body", 8}}},
    {"DimeLP", "sniff", Idling(2), "Idle1C", kAlways, Dir::None, 0, 0, {{{"Common/Sniff2"}, "Voice", 4}}},
};

// The fixture holds nothing; each case builds its own world in the test body, so no creature or
// driver carries over from one row to the next.
class LandFamilyStates : public testing::TestWithParam<Row> {};

TEST_P(LandFamilyStates, ReachesItsStatePushesAndSounds) {
  const Row& r = GetParam();
  // Created before the world, so that a warning given while the creature is spawned counts in the
  // check at the end as well.
  LogCapture log(false);
  SpeciesWorld w;
  SpeciesController& c = w.Spawn(r.species);
  ParameterDriver& d = w.Drive(c);
  d.move = r.drive.move;
  d.idle = r.drive.idle;
  // An attack needs both sides: the value the driver writes and the button the player holds. In
  // other rows both are left as they were created.
  if (r.drive.attack) {
    d.attack = true;
    c.isAttackPressed = true;
  }
  // The drive is complete by now, so the first frame already runs with the row's values.
  w.Step();

  CheckState(w, c, {r.state, r.measure, r.push, r.force, r.flags, r.sounds, 0.03f});
  // Counted after CheckState, so the whole run to the state and through its sounds has to pass
  // without a warning.
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

// GoogleTest wants test names that are unique and made of letters, digits and underscores.
// "TricLP" with "run at" becomes TricLP_run_at, so two rows of one species may not share a label,
// nor differ only in punctuation.
INSTANTIATE_TEST_SUITE_P(Table, LandFamilyStates, testing::ValuesIn(kRows), [](const auto& info) {
  std::string name = info.param.species + "_" + info.param.label;
  // The cast in the loop matters because isalnum is undefined for a negative char other than EOF.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace

}  // namespace vel::test
