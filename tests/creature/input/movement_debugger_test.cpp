// The movement debugger: the direct turn toward the stick heading, the measured speed, the
// diagnostics text with its fault snapshot, and the engine's own pause on a fault.
#include <gtest/gtest.h>

#include "creature/creature_movement_debugger.h"
#include "input_fixture.h"
#include "platform/ui/text.h"

namespace vel::test {
namespace {

// One creature with a stick and the debugger on the same game object. `w` is declared first
// because the constructor makes the others through it, and the pointers do not own what they point
// to. Start is left to each test, so that it can still change fields the debugger reads at its
// start.
struct DebuggedPlayer {
  PlayerWorld w;
  PlayerLP* c = nullptr;
  Joystick* stick = nullptr;
  CreatureMovementDebugger* debugger = nullptr;

  explicit DebuggedPlayer(bool local = true, bool frozen = true) {
    c = &w.Make({.name = "Player", .frozen = frozen});
    c->isLocalPlayer = local;
    stick = &w.MakeStick();
    c->movementJoystick = stick;
    debugger = &c->gameObject().AddComponent<CreatureMovementDebugger>();
  }
  float Yaw() const { return c->transform().eulerAngles().y; }
};

TEST(MovementDebugger, TurnsTowardTheStickHeadingAtItsSpeed) {
  DebuggedPlayer p;
  p.w.MakeCamera({200, 70, 140}, 90);
  p.w.Start();
  p.stick->inputVector = {0, 1};
  p.w.Steps(10);  // 0.2 s at 180 degrees a second
  EXPECT_NEAR(p.Yaw(), 36, 0.05f);
  EXPECT_FLOAT_EQ(p.debugger->targetAngle, 90);
  EXPECT_FLOAT_EQ(p.c->anm->GetFloat("Turn"), 90);
  // The 40 further steps last 0.8 s, enough for another 144 degrees at this speed. Just 54 remain,
  // so a turn that did not stop would overshoot 90 clearly.
  p.w.Steps(40);
  EXPECT_NEAR(p.Yaw(), 90, 0.05f) << "it stops at the heading";
}

TEST(MovementDebugger, ASmallStickTurnsNothingAndIsNotActive) {
  DebuggedPlayer p;
  p.w.Start();
  p.stick->inputVector = {0.05f, 0.05f};
  p.w.Steps(5);
  EXPECT_NEAR(p.Yaw(), 0, 1e-3f);
  // The line break straight after the unit matters: a pushed stick without motion adds a mark
  // there, and a resting stick must not.
  EXPECT_NE(p.debugger->debugInfo().find("Velocidad Real: 0.00 m/s \n"), std::string::npos) << p.debugger->debugInfo();
  EXPECT_FALSE(p.debugger->bugDetected);
}

TEST(MovementDebugger, ASnapshotOfTheFirstFaultFrameStaysShown) {
  DebuggedPlayer p;
  Text& label = p.w.engine.CreateGameObject("Debug").AddComponent<Text>();
  p.debugger->debugText = &label;
  // Set before Start, where the debugger would otherwise replace the frozen constraints.
  p.debugger->fixRigidbodyConstraints = false;  // the body stays frozen in place
  p.w.Start();
  p.stick->inputVector = {1, 0};  // pushed, but the body cannot move
  p.w.Steps(3);
  ASSERT_TRUE(p.debugger->bugDetected);
  // A copy, so that the later frames can be compared with the text as it stood when the fault was
  // caught.
  const std::string snapshot = p.debugger->lastBugSnapshot;
  for (const char* line :
       {"=== MOVEMENT DEBUG ===\n", "Joystick: H=1.00, V=0.00\n", "Velocidad Real: 0.00 m/s 🔴 LENTA\n",
        "\nMove: 1 | Local: True | AI: False\n", "Behavior: Player\n", "Constraints: X Y Z \n",
        "\n🚨 BUG DETECTADO: JOYSTICK ACTIVO SIN MOVIMIENTO\n", "  ❌ Position congelada en Rigidbody\n",
        "  ⚠ No está en el suelo\n"})
    EXPECT_NE(snapshot.find(line), std::string::npos) << line << " in\n" << snapshot;
  EXPECT_EQ(snapshot.find("isLocalPlayer = FALSE"), std::string::npos);
  EXPECT_EQ(label.text, snapshot) << "the label keeps the snapshot while the fault lasts";
  const float caught = p.debugger->bugDetectionTime;
  p.w.Steps(5);
  EXPECT_EQ(p.debugger->lastBugSnapshot, snapshot);
  EXPECT_EQ(p.debugger->bugDetectionTime, caught);

  // Letting go of the stick ends the fault: the label goes back to live text, with the snapshot
  // kept below it.
  p.stick->inputVector = {0, 0};
  p.w.Steps(5);
  EXPECT_FALSE(p.debugger->bugDetected);
  EXPECT_EQ(p.debugger->lastBugSnapshot, snapshot) << "kept after the fault";
  EXPECT_NE(label.text, snapshot);
  // By now 13 steps of 0.02 s have run, 0.26 s. The fault was caught within the first three, so
  // its age is between 0.20 and 0.24 s and prints as 0.2.
  EXPECT_NE(label.text.find("\n--- ÚLTIMO BUG (0.2s atrás) ---\n"), std::string::npos) << label.text;
}

TEST(MovementDebugger, OnAnAutonomousCreatureOnlyTheConstraintsAreSet) {
  DebuggedPlayer p(false);
  LogCapture log(false);
  p.w.Start();
  EXPECT_EQ(p.c->body->constraints, 80);
  EXPECT_TRUE(log.Contains("[MovementDebugger] Rigidbody constraints arreglados"));
  p.stick->inputVector = {1, 0};
  p.w.Steps(10);
  EXPECT_NEAR(p.Yaw(), 0, 1e-3f);
  EXPECT_TRUE(p.debugger->debugInfo().empty());
}

TEST(MovementDebugger, NoSpeedIsMeasuredOverAFrameWithoutTime) {
  DebuggedPlayer p(true, false);
  p.w.Start();
  // Moved by hand 0.1 m ahead of one step of 0.02 s, which makes 5 m/s.
  p.c->transform().SetPosition(p.c->transform().position() + Vector3(0, 0, 0.1f));
  p.w.Step();
  const float measured = p.debugger->actualSpeed;
  EXPECT_NEAR(measured, 5, 0.01f);
  // With a time scale of 0 the frames last no time, yet the position still jumps. Dividing 0.1 m
  // by that time would give infinity.
  p.w.engine.time().timeScale = 0;
  p.c->transform().SetPosition(p.c->transform().position() + Vector3(0, 0, 0.1f));
  p.w.Steps(3);
  EXPECT_TRUE(std::isfinite(p.debugger->actualSpeed));
  EXPECT_FLOAT_EQ(p.debugger->actualSpeed, measured) << "the last measure stands while the game is paused";
  EXPECT_EQ(p.debugger->debugInfo().find("inf"), std::string::npos);
  EXPECT_EQ(p.debugger->debugInfo().find("nan"), std::string::npos);
}

TEST(MovementDebugger, FramesWithoutAPhysicsStepDoNotReadAsStanding) {
  DebuggedPlayer p(true, false);
  p.w.Start();
  p.c->body->SetVelocity({0, 0, 5});
  std::vector<float> speeds;
  for (int i = 0; i < 30; ++i) {  // 60 frames a second over 50 physics steps a second
    // Of 60 frames about 10 see no physics step. A plain difference between frames would read 0
    // there and 0.1 m * 60 = 6 m/s elsewhere; both lie outside the tolerance of 0.5.
    p.w.engine.Step(1.0f / 60);
    if (i >= 2) speeds.push_back(p.debugger->actualSpeed);
  }
  for (float s : speeds) EXPECT_NEAR(s, 5, 0.5f);
}

TEST(MovementDebugger, AFaultPausesTheEngineWhenAsked) {
  DebuggedPlayer p;
  p.debugger->autoPauseOnBug = true;
  p.w.Start();
  LogCapture log(false);
  p.stick->inputVector = {1, 0};
  p.w.Step();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "BUG DETECTADO - Juego pausado. Ver Inspector."));
  EXPECT_TRUE(p.w.engine.paused());
  const double time = p.w.engine.time().time;
  const float yaw = p.Yaw();
  p.w.Steps(10);
  EXPECT_EQ(p.w.engine.time().time, time) << "the game clock stands";
  EXPECT_EQ(p.Yaw(), yaw) << "nothing updates";
  // The stick is still pushed, so the same fault goes on after the resume. Pausing again for it
  // would raise the error count above 1.
  p.w.engine.SetPaused(false);
  p.w.Steps(2);
  EXPECT_GT(p.w.engine.time().time, time);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "one fault, one pause";
}

}  // namespace
}  // namespace vel::test
