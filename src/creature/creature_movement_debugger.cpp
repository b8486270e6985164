/*
 * Steers the local player's creature by the stick, measures the speed it really reaches and builds
 * a text that exposes a pushed stick without movement. Start sets the position and physics time
 * the first measure counts from. Update then measures, turns the creature and calls
 * UpdateDebugInfo, which compares the fresh speed with the stick and keeps a snapshot of a fault's
 * first frame. OnGUI is the fallback display for when no text widget is assigned.
 */
#include "creature/creature_movement_debugger.h"

#include <cmath>

#include "creature/creature.h"
#include "creature/creature_params.h"
#include "creature/joystick.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/log/format.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"

namespace vel {

namespace {

constexpr float kActiveStick = 0.1f;
constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace

void CreatureMovementDebugger::Start() {
  creature = GetComponent<Creature>();
  lastPosition = transform().position();
  // Starting at the current physics time keeps the first measure from dividing by all the time
  // before this component started, which would give far too low a speed.
  measuredAtStep_ = engine().time().fixedTime;
  if (fixRigidbodyConstraints && creature && creature->body) {
    // Assigns the whole mask, so a position freeze set earlier is dropped too. Rotation about Y
    // stays free for the heading.
    creature->body->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
    Debug::Log("[MovementDebugger] Rigidbody constraints arreglados");
  }
}

void CreatureMovementDebugger::Update() {
  if (!creature || !creature->isLocalPlayer) return;
  Creature& c = *creature;
  const float dt = engine().time().deltaTime;

  // The body moves in physics steps: a frame without one (and every frame of a paused game,
  // which has no time) has nothing to measure; the speed is the distance over the physics time
  // since the last measure.
  const double stepTime = engine().time().fixedTime;
  // Several steps can fall into one frame: 0.1 m moved over two steps of 0.02 s gives 0.1 / 0.04 =
  // 2.5 m/s. Without a new step the last speed stands, and the divisor is never zero.
  if (stepTime > measuredAtStep_) {
    actualSpeed =
        Vector3::Distance(lastPosition, transform().position()) / static_cast<float>(stepTime - measuredAtStep_);
    lastPosition = transform().position();
    measuredAtStep_ = stepTime;
  }

  if (forceDirectRotation && c.movementJoystick) {
    const float h = c.movementJoystick->Horizontal();
    const float v = c.movementJoystick->Vertical();
    // The dead zone is tested per axis, so a stick at 0.09 on both axes still counts as released.
    if (std::abs(h) > kActiveStick || std::abs(v) > kActiveStick) {
      const RenderModule* render = engine().GetModule<RenderModule>();
      const Camera* camera = render ? render->mainCamera() : nullptr;
      // With h first, the angle is 0 for a stick pushed forward and 90 for one pushed right,
      // matching a yaw about Y. Under a camera yaw of 30, a push to the right gives a heading of
      // 120.
      const float stickAngle = std::atan2(h, v) * kDegreesPerRadian;
      targetAngle = camera ? camera->transform().eulerAngles().y + stickAngle : stickAngle;
      const Quaternion target = Quaternion::Euler(0, targetAngle, 0);
      // Limits the turn by time, not by frame: at 180 degrees per second a frame of 0.02 s turns
      // at most 3.6 degrees.
      transform().SetRotation(Quaternion::RotateTowards(transform().rotation(), target, rotationSpeed * dt));
      if (c.anm) c.anm->SetFloat(CreatureParam::Turn, targetAngle);
    }
  }

  // Fault detection runs inside this call, so with both outputs off no snapshot is taken and
  // autoPauseOnBug has no effect.
  if (showDebugOnScreen || showDebugInConsole) UpdateDebugInfo();
}

void CreatureMovementDebugger::UpdateDebugInfo() {
  if (!creature) return;
  Creature& c = *creature;
  const Joystick* stick = c.movementJoystick.get();
  const float h = stick ? stick->Horizontal() : 0;
  const float v = stick ? stick->Vertical() : 0;
  // Uses the same dead zone as the steering in Update, so the text calls the stick active exactly
  // when it would steer.
  const bool stickActive = stick && (std::abs(h) > kActiveStick || std::abs(v) > kActiveStick);
  const int move = c.MoveParameter();
  const Rigidbody* body = c.body.get();
  const int constraints = body ? body->constraints : 0;

  std::string t = "=== MOVEMENT DEBUG ===\n";
  t += stick ? Format("Joystick: H={0:F2}, V={1:F2}\n", h, v) : std::string("Joystick: NULL ❌\n");
  t += Format("Velocidad Real: {0:F2} m/s ", actualSpeed);
  // A creature standing still with the stick released is not slow; only a pushed stick makes a low
  // speed suspicious.
  const bool slow = stickActive && actualSpeed < minimumSpeed;
  t += slow ? "🔴 LENTA\n" : stickActive ? "✅\n" : "\n";
  const Vector3 velocity = body ? body->velocity() : Vector3::zero;
  t += Format("Velocity XYZ: ({0:F1}, {1:F1}, {2:F1})\n", velocity.x, velocity.y, velocity.z);
  t += Format("\nMove: {0} | ", move) + Format("Local: {0} | ", c.isLocalPlayer) + Format("AI: {0}\n", c.useAI);
  t += Format("Ground: {0} | ", c.isOnGround) + Format("Water: {0} | ", c.isInWater) + Format("Dead: {0}\n", c.isDead);
  t += "Behavior: " + c.behavior + "\n";
  t += Format("\nRB Mass: {0:F1} | ", body ? body->mass() : 0.0f) + Format("Drag: {0:F1}\n", body ? body->drag : 0.0f);
  t += Format("Kinematic: {0} | ", body && body->isKinematic) + Format("Gravity: {0}\n", body && body->useGravity);
  t += "Constraints: ";
  if (constraints & RigidbodyConstraints::FreezePositionX) t += "X ";
  if (constraints & RigidbodyConstraints::FreezePositionY) t += "Y ";
  if (constraints & RigidbodyConstraints::FreezePositionZ) t += "Z ";
  // A mask that freezes rotations only, like the one Start sets, prints neither an axis nor NONE.
  if (constraints == RigidbodyConstraints::None) t += "NONE";
  t += "\n";

  if (slow && move > 0) {
    t += "\n🚨 BUG DETECTADO: JOYSTICK ACTIVO SIN MOVIMIENTO\n";
    if (!c.isLocalPlayer) t += "  ❌ isLocalPlayer = FALSE\n";
    if (c.useAI) t += "  ⚠ useAI = TRUE\n";
    if (constraints & (RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ))
      t += "  ❌ Position congelada en Rigidbody\n";
    if (body && body->isKinematic) t += "  ❌ Rigidbody es Kinematic\n";
    if (!c.isOnGround && !c.canFly && !c.canSwim) t += "  ⚠ No está en el suelo\n";
    if (c.behavior != "Player") t += "  ⚠ Behavior incorrecto: " + c.behavior + "\n";
    if (move == 0) t += "  ❌ Move parameter es 0\n";
    // Only the first frame of a fault gets here, so the snapshot and its time show how it began
    // and the pause is requested once per fault. The snapshot is copied before the age line below
    // is added.
    if (!bugDetected) {
      bugDetected = true;
      lastBugSnapshot = t;
      bugDetectionTime = static_cast<float>(engine().time().time);
      if (autoPauseOnBug) {
        Debug::LogError("BUG DETECTADO - Juego pausado. Ver Inspector.");
        engine().SetPaused(true);
      }
    }
  } else {
    // Rearms the detection once the stick is released, the speed recovers or the move parameter is
    // no longer positive. The old snapshot stays, so its age can still be shown.
    bugDetected = false;
  }

  if (!lastBugSnapshot.empty())
    t += Format("\n--- ÚLTIMO BUG ({0:F1}s atrás) ---\n", static_cast<float>(engine().time().time) - bugDetectionTime);
  text_ = t;

  // While a fault lasts, the widget holds the snapshot instead of the live text; the console gets
  // the live text on every update of that time.
  if (showDebugOnScreen && debugText) debugText->text = bugDetected ? lastBugSnapshot : text_;
  if (showDebugInConsole && bugDetected) Debug::LogWarning(text_);
}

void CreatureMovementDebugger::OnGUI() {
  if (!showDebugOnScreen || debugText || !creature) return;
  // A copy, so the size and colour set here do not change the shared skin.
  GuiStyle style = Gui::skin().label;
  style.fontSize = 14;
  style.normal.textColor = Color::white;
  Gui::Label(
      {10, 10, 500, 30},
      Format("Speed: {0:F2} | Move: {1} | OnGround: {2}", actualSpeed, creature->MoveParameter(), creature->isOnGround),
      style);
}

}  // namespace vel
