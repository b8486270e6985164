/*
 * Sets up an engine with player creatures and runs a small controller for them in fixed steps. The
 * constructor registers the modules; `Root` then lays out the object tree, and `Fill` attaches the
 * body, animator and sounds to the controller added in between. `Start` runs the first step. From
 * then on each `FixedUpdate` takes input and turns the Animator's parameters into state flags and,
 * with `drive` on, body velocity.
 */
#include "input_fixture.h"

#include "fixtures/creature_controller.h"
#include "platform/animation/animation_module.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_module.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/render_module.h"
#include "platform/ui/image.h"

namespace vel::test {

namespace {

std::shared_ptr<AnimatorController> PlayerController() {
  return MakeCreatureController("Player", {"Rex|Idle", "Rex|Walk", "Rex|Sleep"});
}

}  // namespace

void PlayerLP::FixedUpdate() {
  StatusUpdate();
  // Returns before the flags are cleared, so an idle creature keeps its last flags and `lastHit`
  // does not count down.
  if (!isActive || animSpeed == 0) {
    if (body) body->Sleep();
    return;
  }
  onReset = false;
  onAttack = false;
  isConstrained = false;
  if (health > 0) {
    if (!useAI) GetUserInputs(kIdles[0], kIdles[1], kIdles[2], kIdles[3], kEat, kDrink, kSleep, rise);
  } else if (anm) {
    // With these values the block below finds no attack, no eating and no movement, so a dead
    // creature is unconstrained and a driven body is stopped.
    anm->SetBool("Attack", false);
    anm->SetInteger("Move", 0);
    anm->SetInteger("Idle", -1);
  }
  if (anm) {
    onAttack = anm->GetBool("Attack");
    isConstrained = onAttack || anm->GetInteger("Idle") == kEat;
    const int move = anm->GetInteger("Move");
    if (drive && body && (move == 1 || move == 2)) {
      // The rotation is set first because `forward()` on the next line must already point along
      // "Turn".
      transform().SetRotation(Quaternion::Euler(0, anm->GetFloat("Turn"), 0));
      body->SetVelocity(transform().forward() * (move == 2 ? runSpeed : walkSpeed));
    } else if (drive && body) {
      // Any other "Move" value stops the body; without this it would keep the velocity of an
      // earlier step.
      body->SetVelocity(Vector3::zero);
    }
  }
  if (lastHit > 0) lastHit = Mathf::Max(lastHit - 1, 0.0f);
}

void PlayerLP::Contact(const Collision& c) {
  ++contactSteps;
  ManageCollision(c, source, {}, {}, {}, {});
}

PlayerWorld::PlayerWorld(bool withTestWorld, unsigned seed)
    : engine(EngineSettings{.assetRoot = {}, .clock = nullptr, .randomSeed = seed}) {
  RegisterPhysics(engine);
  RegisterRender(engine);
  RegisterAnimation(engine);
  RegisterAudio(engine);
  ui = &RegisterUI(engine);
  RegisterCreature(engine);
  if (withTestWorld) world = BuildTestWorld(engine);
}

GameObject& PlayerWorld::Root(const PlayerParts& parts) {
  GameObject& root = engine.CreateGameObject(parts.name);
  root.SetTag("Creature");
  root.transform().SetPosition(parts.position);
  // The chain is root, species node, bone, head: with the root at (200, 62, 150) the head ends at
  // (200, 64, 151). The collider hangs directly on the root instead, at its origin.
  GameObject& node = engine.CreateGameObject(parts.specie, &root.transform());
  GameObject& bone = engine.CreateGameObject("Spine0", &node.transform());
  bone.transform().SetLocalPosition(Vector3(0, 2, 0));
  if (parts.withHead) {
    GameObject& head = engine.CreateGameObject("UpperHEAD_jnt", &bone.transform());
    head.transform().SetLocalPosition(Vector3(0, 0, 1));
  }
  if (!parts.collider.empty()) {
    GameObject& part = engine.CreateGameObject(parts.collider, &root.transform());
    part.AddComponent<SphereCollider>().radius = parts.colliderRadius;
  }
  return root;
}

void PlayerWorld::Fill(PlayerLP& c, const PlayerParts& parts) {
  GameObject& root = c.gameObject();
  if (parts.withBody) {
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.constraints = parts.frozen ? RigidbodyConstraints::FreezeAll : RigidbodyConstraints::FreezeRotation;
    rb.sleepThreshold = 0;
    c.body = &rb;
  }
  Animator& a = root.AddComponent<Animator>();
  a.SetController(PlayerController());
  c.anm = &a;
  for (int i = 0; i < parts.audioSources; ++i) {
    AudioSource& s = root.AddComponent<AudioSource>();
    s.playOnAwake = false;
    c.source.emplace_back(&s);
  }
  c.baseMass = parts.baseMass;
  c.useAI = parts.useAI;
  c.boxscale = Vector3(1, 1, 2);  // no renderer: the size operations keep it
  c.canAttack = true;
}

void PlayerWorld::Start() {
  Step();
  // Done after the step, so it overwrites whatever the first step left in `loop`. Creatures made
  // later need another `Start()`.
  for (PlayerLP* c : engine.FindObjectsOfType<PlayerLP>()) c->loop = kNoTick;
}

Camera& PlayerWorld::MakeCamera(const Vector3& position, float yaw, float pitch) {
  GameObject& go = engine.CreateGameObject("Main Camera");
  go.SetTag("MainCamera");
  go.transform().SetPosition(position);
  go.transform().SetRotation(Quaternion::Euler(pitch, yaw, 0));
  return go.AddComponent<Camera>();
}

Joystick& PlayerWorld::MakeStick() { return engine.CreateGameObject("Stick").AddComponent<Joystick>(); }

Button& PlayerWorld::MakeButton(const std::string& name) {
  GameObject& go = engine.CreateGameObject(name);
  go.AddComponent<Image>();
  return go.AddComponent<Button>();
}

}  // namespace vel::test
