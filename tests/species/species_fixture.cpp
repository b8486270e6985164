/*
 * Builds a ready engine, puts template copies into it and runs it in fixed steps, measuring one
 * creature from outside as it goes. Construction registers the modules before it fetches the audio
 * module and builds the ground. Spawn hands each copy the one shared stick and makes the first
 * copy the listened one. Step then compares that body's velocity before and after and copies new
 * audio records, which the clip query reads.
 */
#include "species_fixture.h"

#include "creature/creature_registry.h"
#include "platform/animation/animation_module.h"
#include "platform/animation/animator.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_module.h"
#include "platform/ui/ui_module.h"
#include "species/species_registration.h"

namespace vel::test {

void ParameterDriver::Update() {
  if (!anm) return;
  if (move) anm->SetInteger("Move", *move);
  if (idle) anm->SetInteger("Idle", *idle);
  if (attack) anm->SetBool("Attack", *attack);
}

SpeciesWorld::SpeciesWorld(bool withTestWorld, unsigned seed)
    : engine(EngineSettings{
          .assetRoot = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets", .clock = nullptr, .randomSeed = seed}) {
  RegisterPhysics(engine);
  RegisterRender(engine);
  RegisterAnimation(engine);
  RegisterAudio(engine);
  RegisterUI(engine);
  RegisterCreature(engine);
  RegisterSpecies(engine);
  audio = engine.GetModule<AudioModule>();
  if (withTestWorld) world = BuildTestWorld(engine);
  // A stick whose input the tests set directly: it never starts, so it needs no screen.
  GameObject& stick = engine.CreateGameObject("Stick");
  stick.SetActive(false);
  stick_ = &stick.AddComponent<Joystick>();
}

SpeciesController& SpeciesWorld::Spawn(std::string_view className, Vector3 position, float yaw) {
  const GameObject* original = engine.resources().Load("Dinosaurs/" + std::string(className));
  if (!original)
    throw std::runtime_error("no template " + std::string(className) + ": " + engine.resources().lastError());
  GameObject& copy = engine.Instantiate(*original, position, Quaternion::Euler(0, yaw, 0));
  SpeciesController* c = copy.GetComponent<SpeciesController>();
  if (!c) throw std::runtime_error("template " + std::string(className) + " has no species controller");
  c->movementJoystick = stick_;
  if (!listened) listened = c;
  return *c;
}

ParameterDriver& SpeciesWorld::Drive(SpeciesController& c) {
  ParameterDriver& d = c.gameObject().AddComponent<ParameterDriver>();
  d.anm = c.anm.get();
  return d;
}

void SpeciesWorld::Step() {
  // Weak: the creature may be removed during the step.
  const Ref<Rigidbody> body = listened ? listened->body : Ref<Rigidbody>();
  const Vector3 before = body ? body->velocity() : Vector3::zero;
  engine.Step(0.02f);
  // If the body is gone after the step, lastDrag and lastPush keep the values of an earlier step.
  if (body) {
    const float dt = engine.time().fixedDeltaTime;
    lastDrag = body->drag;
    const Vector3 after = body->velocity();
    // With dt 0.02, drag 4 and a push of 50 from rest, the step leaves 1 / 1.08 = 0.926;
    // multiplying by 1.08 and dividing by 0.02 gives 50 again.
    lastPush = (after * (1 + lastDrag * dt) - before) / dt;
    lastPush.y = 0;
  }
  const auto& played = audio->played();
  // The audio log keeps growing, so seen_ marks how much of it was copied and each record enters
  // heard once.
  for (; seen_ < played.size(); ++seen_) {
    const AudioPlayRecord& r = played[seen_];
    // lastframe is read after the whole step; -1 stands for a listened creature that no longer
    // exists.
    heard.push_back({r.source, r.clip, r.volume, r.pitch, listened ? listened->lastframe : -1});
  }
}

void SpeciesWorld::Steps(int n) {
  for (int i = 0; i < n; ++i) Step();
}

bool SpeciesWorld::StepUntil(const std::function<bool()>& done, int maxSteps) {
  for (int i = 0; i < maxSteps; ++i) {
    Step();
    if (done()) return true;
  }
  return false;
}

std::vector<Heard> SpeciesWorld::HeardClip(std::string_view clip) const {
  std::vector<Heard> out;
  for (const Heard& h : heard)
    if (h.clip == clip) out.push_back(h);
  return out;
}

std::string StateOf(const SpeciesController& c) {
  const std::string& name = c.OnAnm.name;
  const std::string prefix = std::string(c.table().prefix) + "|";
  // With prefix P, "P|Walk" gives "Walk", while a name that does not start with "P|" gives an
  // empty string.
  return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : std::string();
}

}  // namespace vel::test
