// The five large bipeds on the test world, each driven through its states by the player's
// input (stick, run and precise toggles, attack, roar and sleep buttons) or, for the values only
// the autonomous machine gives, by an outside driver of "Idle". For every row: the state the
// values lead to, the push the body gets there (recovered from its velocity) and whether its
// drag was eased by a Move call, the phase flags, and the sounds with their frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "state_check.h"

namespace vel::test {

namespace {

// The defaults are a centred stick with no button held, and each helper below changes only what
// its row needs.
struct Drive {
  float h = 0, v = 0;
  // The first five of these, except roar, are set before the first step. Roar and kill are acted
  // on after it, and kill is no input at all: it empties the creature's health.
  bool run = false, precise = false, attack = false, roar = false, sleep = false, kill = false;
  // Empty means that no outside driver is attached, which is not the same as driving "Idle" with
  // 0.
  std::optional<int> idle;
};

// It names no species, because four species share one plan of rows; Case adds the species
// afterwards.
struct Row {
  std::string label;
  Drive drive;
  std::string state;
  Window measure;  // normalised times at which the push is measured
  Dir push;
  // Attack rows hold the boosted figure. The moving bites expect 128 × 1.5 = 192, which is the run
  // row's push with the boost, even where the state is StepAtk1 or WalkAtk1 and not a run.
  float force;  // the acceleration the push gives a size-1 creature facing its heading
  unsigned flags;
  std::vector<Sound> sounds;
};

// h is sideways, positive to the right, and v is forward: (0, 1) walks ahead.
Drive Stick(float h, float v) {
  Drive d;
  d.h = h;
  d.v = v;
  return d;
}
Drive Run() {
  Drive d = Stick(0, 1);
  d.run = true;
  return d;
}
// The backward and sideways rows all go through this toggle: with it (0, -1) is expected to push
// the body backward and (1, 0) to push it right.
Drive Precise(float h, float v) {
  Drive d = Stick(h, v);
  d.precise = true;
  return d;
}
// With no arguments the creature attacks on the spot. Attack(1) adds the stick for a stepping
// attack, and Attack(1, true) adds the run toggle too.
Drive Attack(float v = 0, bool run = false) {
  Drive d = Stick(0, v);
  d.run = run;
  d.attack = true;
  return d;
}
// What a value leads to depends on the species: 5 is eating in the long plan, but drinking for
// PachyLP, which eats on 4.
Drive Idle(int value) {
  Drive d;
  d.idle = value;
  return d;
}
Drive Roar() {
  Drive d;
  d.roar = true;
  return d;
}
Drive Sleep() {
  Drive d;
  d.sleep = true;
  return d;
}
// Leads to the death rows, whose voice comes from the attack clips.
Drive Kill() {
  Drive d;
  d.kill = true;
  return d;
}

std::vector<std::string> Voices(std::string_view prefix, std::initializer_list<int> numbers) {
  std::vector<std::string> out;
  for (int n : numbers) out.push_back(std::string(prefix) + "/" + std::string(prefix) + std::to_string(n));
  return out;
}

// The step of the four species on the long plan; PachyRows has a lighter one of its own.
const std::vector<std::string> kStep{"Common/Bigstep"};
const std::vector<std::string> kBite{"Common/Bite"};

// The long plan's rows for one species: its voices, and whether its idles stop the body.
std::vector<Row> LongPlanRows(std::vector<std::string> growl, std::vector<std::string> atk, bool stopsInIdles) {
  const Dir idle = stopsInIdles ? Dir::Zero : Dir::None;
  // An attack pushes half as hard again (the core's attack boost).
  return {
      {"walk", Stick(0, 1), "Walk", kAlways, Dir::Forward, 50, 0, {{kStep, "Body", 6}, {kStep, "Body", 13}}},
      {"step off", Stick(0, 1), "Step1+", Below(0.5f), Dir::Forward, 50, 0, {{kStep, "Body", 9}}},
      {"run", Run(), "Run", kAlways, Dir::Forward, 128, 0, {{kStep, "Body", 6}, {kStep, "Body", 13}}},
      {"step back", Precise(0, -1), "Step1-", Between(0.4f, 0.8f), Dir::Backward, 50, 0, {{kStep, "Body", 12}}},
      {"strafe right", Precise(1, 0), "Strafe1-", kAlways, Dir::Right, 25, 0, {{kStep, "Body", 6}}},
      {"strafe left", Precise(-1, 0), "Strafe1+", kAlways, Dir::Left, 25, 0, {{kStep, "Body", 13}}},
      {"bite standing",
       Attack(),
       "IdleAtk1",
       kAlways,
       Dir::Zero,
       0,
       Flag::Attack,
       {{atk, "Voice", 1}, {kStep, "Body", 3}, {kBite, "Body", 6}}},
      {"bite stepping",
       Attack(1),
       "StepAtk1",
       Below(0.6f),
       Dir::Forward,
       192,
       Flag::Attack,
       {{atk, "Voice", 2}, {kBite, "Body", 5}}},
      {"bite running",
       Attack(1, true),
       "WalkAtk1",
       kAlways,
       Dir::Forward,
       192,
       Flag::Attack,
       {{atk, "Voice", 2}, {kStep, "Body", 6}, {kBite, "Body", 9}}},
      {"roar", Roar(), "Idle1B", kAlways, idle, 0, 0, {{growl, "Voice", 2}}},
      {"sleep",
       Sleep(),
       "Sleep",
       kAlways,
       Dir::None,
       0,
       Flag::Constrained | Flag::Reset,
       {{{"Common/Idlecarn"}, "Voice", 2}}},
      {"second stance", Idle(3), "ToIdle2A", kAlways, idle, 0, 0, {{{"Common/Sniff1"}, "Voice", 1}}},
      {"head-low growl", Idle(2), "Idle2D", kAlways, idle, 0, Flag::Reset, {{atk, "Voice", 2}}},
      {"step to bite the air", Idle(4), "ToIdle2B", Below(0.5f), Dir::Forward, 50, 0, {{kStep, "Body", 9}}},
      {"snaps", Idle(4), "Idle2B", kAlways, idle, 0, Flag::Reset, {{kBite, "Body", 4}, {kBite, "Body", 6}}},
      {"eat",
       Idle(5),
       "EatA",
       kAlways,
       Dir::None,
       0,
       Flag::Constrained | Flag::Reset,
       {{{"Common/Swallow"}, "Voice", 4}, {kBite, "Body", 5}}},
      {"drink", Idle(6), "EatC", kAlways, Dir::None, 0, Flag::Constrained | Flag::Reset, {}},
      {"die",
       Kill(),
       "Die1",
       kAlways,
       Dir::Zero,
       0,
       Flag::Reset,
       {{atk, "Voice", 2}, {{"Common/Largestep"}, "Body", 12}}},
  };
}

// PachyLP has its own state names, such as Walk- where the long plan has Step1-. The sign in a
// strafe's name is not the stick's sign: Strafe- goes with h = 1 and a push to the right, Strafe+
// with h = -1 and a push to the left.
std::vector<Row> PachyRows() {
  const std::vector<std::string> step{"Common/Medstep"};
  // The two sets share no clip, so a butt that played a growl, or a roar that played an attack
  // voice, would not match its row.
  const std::vector<std::string> growl = Voices("Pachy", {1, 3}), atk = Voices("Pachy", {2, 4});
  return {
      {"walk", Stick(0, 1), "Walk", kAlways, Dir::Forward, 48, 0, {{step, "Body", 6}, {step, "Body", 13}}},
      {"run", Run(), "Run", kAlways, Dir::Forward, 128, 0, {{step, "Body", 4}, {step, "Body", 12}}},
      {"walk back", Precise(0, -1), "Walk-", kAlways, Dir::Backward, 40, 0, {{step, "Body", 4}, {step, "Body", 12}}},
      {"strafe right", Precise(1, 0), "Strafe-", kAlways, Dir::Right, 20, 0, {{step, "Body", 10}}},
      {"strafe left", Precise(-1, 0), "Strafe+", kAlways, Dir::Left, 20, 0, {{step, "Body", 4}}},
      {"butt standing",
       Attack(),
       "IdleAtk",
       kAlways,
       Dir::Zero,
       0,
       Flag::Attack,
       {{atk, "Voice", 2}, {step, "Body", 3}}},
      {"butt running",
       Attack(1, true),
       "RunAtk",
       Below(0.6f),
       Dir::Forward,
       192,
       Flag::Attack,
       {{step, "Body", 4}, {atk, "Voice", 3}}},
      {"roar", Roar(), "IdleD", kAlways, Dir::None, 0, 0, {{growl, "Voice", 2}}},
      {"sleep",
       Sleep(),
       "Sleep",
       kAlways,
       Dir::None,
       0,
       Flag::Constrained | Flag::Reset,
       {{{"Common/Idleherb"}, "Voice", 2}}},
      {"growl", Idle(1), "IdleB", kAlways, Dir::None, 0, 0, {{growl, "Voice", 2}}},
      {"sniff", Idle(2), "IdleC", kAlways, Dir::None, 0, Flag::Reset, {{{"Common/Sniff2"}, "Voice", 1}}},
      // A grazing PachyLP is not pinned.
      {"eat", Idle(4), "EatA", kAlways, Dir::None, 0, 0, {{{"Common/Chew"}, "Voice", 10}}},
      {"chew on",
       Idle(4),
       "EatB",
       kAlways,
       Dir::None,
       0,
       0,
       {{{"Common/Chew"}, "Voice", 1}, {{"Common/Chew"}, "Voice", 4}}},
      {"drink", Idle(5), "EatC", kAlways, Dir::None, 0, Flag::Reset, {}},
      {"die", Kill(), "Die", kAlways, Dir::Zero, 0, Flag::Reset, {{atk, "Voice", 1}, {step, "Body", 12}}},
  };
}

// The parameter of one test: a row together with the species it is run on.
struct Case {
  std::string species;
  Row row;
};
// Gives a failing case a readable name such as "RexLP bite standing".
void PrintTo(const Case& c, std::ostream* os) { *os << c.species << " " << c.row.label; }

// Repeats the shared plan for each of its species with that species' voices, then adds PachyLP's
// own rows.
std::vector<Case> AllCases() {
  std::vector<Case> out;
  // Each row is copied into its case, so the lists passed in may be temporaries that end with the
  // call.
  auto add = [&](const char* species, const std::vector<Row>& rows) {
    for (const Row& r : rows) out.push_back({species, r});
  };
  // Only RexLP passes true, so its roar, second stance, head-low growl and snaps expect Dir::Zero
  // where the other three species expect Dir::None.
  add("RexLP", LongPlanRows(Voices("Rex", {1, 2, 5}), Voices("Rex", {3, 4}), true));
  add("BaryLP", LongPlanRows(Voices("Bary", {1, 2}), Voices("Bary", {3, 4}), false));
  add("CarnLP", LongPlanRows(Voices("Carn", {1, 2}), Voices("Carn", {3, 4}), false));
  add("SpinoLP", LongPlanRows(Voices("Spino", {1, 2}), Voices("Spino", {3, 4}), false));
  add("PachyLP", PachyRows());
  return out;
}

class LargeBipedStates : public testing::TestWithParam<Case> {};

// The order matters: held input goes in first, one step lets the creature start, and only then
// come the roar and the death. CheckState then looks for the row's state.
TEST_P(LargeBipedStates, ReachesItsStatePushesAndSounds) {
  const Case& k = GetParam();
  const Row& r = k.row;
  LogCapture log(false);
  SpeciesWorld w;
  SpeciesController& c = w.Spawn(k.species);
  w.stick().inputVector = {r.drive.h, r.drive.v};
  c.isRunToggled = r.drive.run;
  c.isPreciseMovementToggled = r.drive.precise;
  c.isAttackPressed = r.drive.attack;
  c.isSleepPressed = r.drive.sleep;
  // A driver is attached only when the row has a value; otherwise nothing outside the creature
  // writes "Idle", and the row tests the input alone.
  if (r.drive.idle) w.Drive(c).idle = *r.drive.idle;
  w.Step();  // started, standing
  // A roar is a single call and not a flag that stays on, so it waits until the creature has
  // started.
  if (r.drive.roar) c.RoarButtonDown();
  // Health is emptied after the standing frame, so the creature starts alive and dies from a
  // standing state.
  if (r.drive.kill) c.health = 0;

  CheckState(w, c, {r.state, r.measure, r.push, r.force, r.flags, r.sounds});
  // A row that reaches its state and still logs a warning on the way fails here.
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

// The species goes first because the shared labels repeat: "walk" becomes RexLP_walk, BaryLP_walk
// and so on. Within one species the labels have to differ.
INSTANTIATE_TEST_SUITE_P(Table, LargeBipedStates, testing::ValuesIn(AllCases()), [](const auto& info) {
  std::string name = info.param.species + "_" + info.param.row.label;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace

}  // namespace vel::test
