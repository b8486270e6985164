// Setting a creature up after it is made from its template: name, autonomy, skin and eyes,
// size (and with it mass, withers size, bounds and hearing distances) and starting vitals.
#include <cmath>

#include "creature/creature.h"
#include "creature/growth_hook.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace vel {

namespace {

// With an empty list no index passes, so callers leave the textures alone.
bool InRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// Inside a remote call to this creature's view: whether its sender is the creature's owner.
// Outside one (a local call) there is nothing to check.
bool FromOwner(const GameObject& object, const char* method) {
  const NetworkView* view = object.GetComponent<NetworkView>();
  if (!view || !view->currentCall()) return true;
  // A view without an owner fails the test below, so during a remote call it refuses every sender.
  const std::optional<Player> owner = view->Owner();
  if (owner && owner->actorNumber == view->currentCall()->senderActor) return true;
  Debug::LogWarning("[Creature] {0}: \"{1}\" de {2}, que no es su dueño; ignorado", object.name(), method,
                    view->currentCall()->senderActor);
  return false;
}

// Decides whether the limits on remote arguments apply; local calls skip them.
bool InRemoteCall(const GameObject& object) {
  const NetworkView* view = object.GetComponent<NetworkView>();
  return view && view->currentCall();
}

// A name shown above the creature: printable, no markup.
bool PlainName(const std::string& name) {
  // The limit counts bytes, not letters, so an accented letter in UTF-8 uses up more than one.
  if (name.empty() || name.size() > Creature::kMaximumRemoteNameLength) return false;
  // Read as unsigned, the bytes of accented letters are 128 or more and pass; as signed chars they
  // would be negative and fail the test for control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == '<' || c == '>') return false;
  return true;
}

}  // namespace

// All remote checks come before the first change, so a refused call leaves the creature as it was.
// rndSizeSpan is in tenths of a size unit and counts only with rndSize.
void Creature::ConfigureNewCreature(bool spawnAI, bool rndSkin, bool rndSize, bool rndSetting, int rndSizeSpan,
                                    std::string creatureName) {
  if (InRemoteCall(gameObject())) {
    if (!FromOwner(gameObject(), "ConfigureNewCreature")) return;
    if (!PlainName(creatureName) || rndSizeSpan < 0 || rndSizeSpan > kMaximumRemoteSizeSpan) {
      Debug::LogWarning("[Creature] {0}: \"ConfigureNewCreature\" con valores fuera de rango; ignorado",
                        gameObject().name());
      return;
    }
  }
  gameObject().SetName(creatureName);
  Debug::Log("Configurando dinosaurio: {0}, AI: {1}, RandomSkin: {2}", creatureName, spawnAI, rndSkin);
  useAI = spawnAI;

  Random& random = engine().random();
  if (rndSkin) {
    // The integer Range leaves out its upper bound, so the skin is 0 to 2 and the eyes 0 to 15.
    const int bodyIndex = random.Range(0, 3);
    const int eyesIndex = random.Range(0, 16);
    bodyTexture = static_cast<Skin>(bodyIndex);
    eyesTexture = static_cast<Eyes>(eyesIndex);
    // Both indices must fit or neither texture is set, though the choice above stays stored.
    // SetMaterials instead applies each one on its own.
    if (InRange(bodyIndex, skin.size()) && InRange(eyesIndex, eyes.size())) {
      for (const Ref<SkinnedMeshRenderer>& r : rend) {
        // Slot 0 holds the body material and slot 1 the eyes, so a renderer with fewer than two is
        // passed over.
        if (!r || r->materialCount() < 2) continue;
        const std::vector<std::shared_ptr<Material>> materials = r->materials();
        if (materials[0]) materials[0]->SetMainTexture(skin[static_cast<size_t>(bodyIndex)].ptr);
        if (materials[1]) materials[1]->SetMainTexture(eyes[static_cast<size_t>(eyesIndex)].ptr);
      }
    }
  }

  float newSize = 1;
  if (rndSize) {
    const float span = static_cast<float>(rndSizeSpan) / 10.0f;
    // Sizes centre on 0.5, not 1: a span of 3 gives 0.2 to 0.8, and a span of 8 gives -0.3 to 1.3,
    // which the floor below catches.
    newSize = 0.5f + random.Range(-span, span);
    // A wide spread can reach zero or below: a mirrored body with no mass.
    if (!(newSize >= kMinimumSize)) {
      Debug::LogWarningOnce(this, "size-spread",
                            Format("[Creature] {0}: size spread {1} gave size {2}; using {3}", creatureName,
                                   rndSizeSpan, newSize, kMinimumSize));
      newSize = kMinimumSize;
    }
  }
  // SetScale would test the remote size limits again while the remote call is still current, and
  // would report missing parts.
  SetSizeWithScale(newSize);

  health = 100;
  if (rndSetting) {
    // Whole numbers from 0 to 99, so a random vital is never quite full and may start empty.
    stamina = static_cast<float>(random.Range(0, 100));
    food = static_cast<float>(random.Range(0, 100));
    water = static_cast<float>(random.Range(0, 100));
  } else {
    stamina = food = water = 100;
  }
}

// The renderer's world box as it would be with the root unrotated: the body's half length,
// width and height whichever way the creature faces. Only the root's own rotation is taken
// out for the reading; nothing else sees the change.
Bounds Creature::UnrotatedBounds(const Renderer& renderer) {
  Transform& root = transform();
  // The local rotation is saved but the world rotation is cleared, so a turned parent does not
  // affect the reading either. Putting the local value back restores the pose relative to that
  // parent.
  const Quaternion kept = root.localRotation();
  root.SetRotation(Quaternion::identity);
  const Bounds b = renderer.bounds();
  root.SetLocalRotation(kept);
  return b;
}

void Creature::SetScale(float resize) {
  if (InRemoteCall(gameObject())) {
    if (!FromOwner(gameObject(), "SetScale")) return;
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(resize >= kMinimumSize && resize <= kMaximumRemoteSize)) {
      Debug::LogWarning("[Creature] {0}: \"SetScale\" {1} fuera de rango; ignorado", gameObject().name(), resize);
      return;
    }
  }
  ApplySize(resize, true);
}

// Stays quiet about a missing body, bone or renderer; a size below the minimum or a base mass that
// gives no mass is still reported.
void Creature::SetSizeWithScale(float newSize) { ApplySize(newSize, false); }

void Creature::ApplySize(float resize, bool reportMissing) {
  const std::string& name = gameObject().name();
  // The negated test also turns NaN into the minimum size.
  if (!(resize >= kMinimumSize)) {
    Debug::LogWarningOnce(this, "size",
                          Format("[Creature] {0}: size {1} is below {2}; using {2}", name, resize, kMinimumSize));
    resize = kMinimumSize;
  }
  size = resize;
  // The scale must be set before the measurements below, since the bone distance and the
  // renderer's bounds are taken in world space and would otherwise describe the old size.
  transform().SetLocalScale(Vector3(resize, resize, resize));

  const GrowthHook* g = growth();
  // While the growth system is enabled the mass is left untouched here; scale, withers size,
  // bounds and hearing still follow the new size.
  if (!(g && g->IsGrowthSystemEnabled())) {
    if (body) {
      // Mass grows linearly with size, not with volume: a base mass of 2000 at size 0.5 gives
      // 1000.
      const float mass = size * baseMass;
      if (mass > 0)
        body->SetMass(mass);
      else
        Debug::LogWarningOnce(this, "mass",
                              Format("[Creature] {0}: base mass {1} gives no mass; mass kept", name, baseMass));
    } else if (reportMissing) {
      Debug::LogWarningOnce(this, "body", Format("[Creature] {0}: no rigid body; mass not set", name));
    }
  }

  // The first bone is taken to be the first child of the root's first child, so the order of the
  // hierarchy matters. Its distance from the root becomes withersSize, and FindPlayerFood lets
  // herbivores above 8 browse trees instead of grass.
  Transform* firstChild = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
  Transform* firstBone = firstChild && firstChild->childCount() > 0 ? firstChild->GetChild(0) : nullptr;
  if (firstBone)
    withersSize = Vector3::Distance(firstBone->position(), transform().position());
  else if (reportMissing)
    Debug::LogWarningOnce(this, "bone", Format("[Creature] {0}: no first bone; withers size kept", name));

  // Extents are half sizes. FindPlayerFood uses boxscale.z as a meat eater's reach to a carcass,
  // so resizing changes that reach.
  if (!rend.empty() && rend[0])
    boxscale = UnrotatedBounds(*rend[0]).extents;
  else if (reportMissing)
    Debug::LogWarningOnce(this, "renderer", Format("[Creature] {0}: no renderer; bounds kept", name));

  // With fewer than two sources neither distance is set.
  if (source.size() >= 2) {
    // The hearing distances grow with the size up to size 1.
    const float k = Mathf::Clamp01(size);
    // Size 0.5 gives 175 here and 100 for the second source; from size 1 upward they stay at 300
    // and 150.
    if (source[0]) source[0]->maxDistance = 50 + 250 * k;
    if (source[1]) source[1]->maxDistance = 50 + 100 * k;
  }
}

// The indices are stored even when out of range; only the textures depend on the checks, each
// separately, so a bad eyes index does not stop a valid skin.
void Creature::SetMaterials(int bodyindex, int eyesindex) {
  bodyTexture = static_cast<Skin>(bodyindex);
  eyesTexture = static_cast<Eyes>(eyesindex);
  const std::string& name = gameObject().name();
  const bool bodyOk = InRange(bodyindex, skin.size());
  const bool eyesOk = InRange(eyesindex, eyes.size());
  // An empty list is passed over without a warning; only an index outside a filled list is
  // reported.
  if (!bodyOk && !skin.empty())
    Debug::LogWarningOnce(
        this, "skin-index",
        Format("[Creature] {0}: skin {1} is not among its {2} skins; body texture kept", name, bodyindex, skin.size()));
  if (!eyesOk && !eyes.empty())
    Debug::LogWarningOnce(this, "eyes-index",
                          Format("[Creature] {0}: eyes {1} are not among its {2} eye textures; eyes texture kept", name,
                                 eyesindex, eyes.size()));
  if (!bodyOk && !eyesOk) return;
  for (const Ref<SkinnedMeshRenderer>& r : rend) {
    if (!r) continue;
    if (r->materialCount() < 2) {
      Debug::LogWarningOnce(this, "materials",
                            Format("[Creature] {0}: a renderer lacks its body and eyes materials; skipped", name));
      continue;
    }
    const std::vector<std::shared_ptr<Material>> materials = r->materials();
    if (bodyOk && materials[0]) materials[0]->SetMainTexture(skin[static_cast<size_t>(bodyindex)].ptr);
    if (eyesOk && materials[1]) materials[1]->SetMainTexture(eyes[static_cast<size_t>(eyesindex)].ptr);
  }
}

// Switching autonomy off drops the target, goal and timer it left behind; switching it on changes
// only the flag.
void Creature::ChangeAI(bool UseAI) {
  useAI = UseAI;
  if (!UseAI) {
    objTGT = nullptr;
    posTGT = Vector3::zero;
    objCOL = nullptr;
    // At zero, the next GetUserInputs sets the behaviour to "Player" at once instead of counting
    // the old timer down.
    behaviorCount = 0;
  }
}

void Creature::ChangeCreatureName(std::string newName) { gameObject().SetName(std::move(newName)); }

}  // namespace vel
