/*
 * Sets up an engine for creature tests and assembles creatures by hand instead of loading them
 * from a template. The constructor registers the modules and fills two shared texture pools, which
 * `Make` later draws on for skins and eyes. `Make` builds the chain root, species node, bone,
 * head, and points the creature's references at the components it adds. Nothing here steps the
 * engine, so values derived at start-up exist only after the caller's next step.
 */
#include "creature_fixture.h"

#include "fixtures/creature_controller.h"
#include "platform/audio/audio_module.h"

namespace vel::test {

std::shared_ptr<AnimatorController> MakeTestController() {
  return MakeCreatureController("TestRex", {"Rex|Idle", "Rex|Walk", "Rex|Run", "Rex|Sleep", "Rex|SitIdle"});
}

// The fixed seed makes random draws, such as the starting `loop`, repeatable between runs.
CreatureWorld::CreatureWorld(unsigned seed)
    : engine(EngineSettings{.assetRoot = {}, .clock = nullptr, .randomSeed = seed}) {
  physics = &RegisterPhysics(engine);
  RegisterRender(engine);
  render = engine.GetModule<RenderModule>();
  RegisterAnimation(engine);
  RegisterAudio(engine);
  RegisterCreature(engine);
  for (int i = 0; i < 3; ++i) skinTextures.push_back(std::make_shared<Texture2D>("skin" + std::to_string(i), 4, 4));
  for (int i = 0; i < 16; ++i) eyeTextures.push_back(std::make_shared<Texture2D>("eyes" + std::to_string(i), 4, 4));
}

TestLP& CreatureWorld::Make(const CreatureParts& parts) {
  GameObject& root = engine.CreateGameObject(parts.name);
  root.SetTag("Creature");
  root.transform().SetPosition(parts.position);
  root.transform().SetLocalScale(Vector3(parts.scale, parts.scale, parts.scale));
  TestLP& c = root.AddComponent<TestLP>();

  GameObject& prefix = engine.CreateGameObject(parts.specie, &root.transform());
  if (parts.withBone) {
    GameObject& bone = engine.CreateGameObject("Spine0", &prefix.transform());
    bone.transform().SetLocalPosition(parts.bonePosition);
    if (parts.withHead) {
      GameObject& head = engine.CreateGameObject("UpperHEAD_jnt", &bone.transform());
      // With the default bone at (0, 2, 0), an unscaled creature at the origin has its head at (0,
      // 2, 1).
      head.transform().SetLocalPosition(Vector3(0, 0, 1));
    }
  }

  if (parts.withBody) {
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    // Without gravity and kinematic, the body stays where a test puts it.
    rb.useGravity = false;
    rb.isKinematic = true;
    c.body = &rb;
  }
  if (parts.withAnimator) {
    Animator& a = root.AddComponent<Animator>();
    a.SetController(MakeTestController());
    c.anm = &a;
  }
  for (int i = 0; i < parts.audioSources; ++i) c.source.emplace_back(&root.AddComponent<AudioSource>());
  if (parts.withRenderer) {
    SkinnedMeshRenderer& r = prefix.AddComponent<SkinnedMeshRenderer>();
    r.localBounds = Bounds(Vector3::zero, parts.boundsSize);
    std::vector<std::shared_ptr<Material>> mats;
    for (int i = 0; i < parts.materials; ++i) mats.push_back(std::make_shared<Material>());
    r.SetSharedMaterials(mats);
    c.rend.emplace_back(&r);
  }
  // The pool size caps the request: asking for 5 skins still gives 3.
  for (int i = 0; i < parts.skins && i < int(skinTextures.size()); ++i) c.skin.Write().emplace_back(skinTextures[i]);
  for (int i = 0; i < parts.eyes && i < int(eyeTextures.size()); ++i) c.eyes.Write().emplace_back(eyeTextures[i]);
  return c;
}

Camera& CreatureWorld::MakeCamera(const Vector3& position, const Vector3& lookAt) {
  GameObject& go = engine.CreateGameObject("Main Camera");
  go.SetTag("MainCamera");
  go.transform().SetPosition(position);
  // Comes after the position is set, since the direction is worked out from where the camera
  // stands.
  go.transform().LookAt(lookAt);
  return go.AddComponent<Camera>();
}

}  // namespace vel::test
