// The overlay's lists, selection, input and camera; the panel is in kit_manager_panel.cpp.
#include "kit/kit_manager.h"

#include "backend/local_stores.h"
#include "creature/creature.h"
#include "creature/creature_params.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/format.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"

namespace vel {

// Static, so a name set before a Manager exists is still there for its Awake.
std::string Manager::selectedDinosaurName;

namespace {

// Counted in frames, not time: once a second at 60 frames a second, every two seconds at 30.
constexpr int kRefreshFrames = 60;

Input* InputOf(Engine& engine) {
  InputModule* m = engine.GetModule<InputModule>();
  return m ? &m->input() : nullptr;
}

}  // namespace

// Null stands both for an empty reference and for an object without the component, so callers need
// one check.
Creature* Manager::CreatureOf(const Ref<GameObject>& entry) {
  return entry ? entry->GetComponent<Creature>() : nullptr;
}

void Manager::Visit(FieldVisitor& v) {
  v("useManager", useManager);
  v("FPS_Limit", FPS_Limit);
  v("showGUI", showGUI);
  v("showFPS", showFPS);
  v("helpscreen", helpscreen);
  v("icons", icons);
  v("invertYAxis", invertYAxis);
  v("sensivity", sensivity);
  v("windSnd", windSnd);
  v("collectionList", collectionList);
  v("spawnPoints", spawnPoints);
  v("useIK", useIK);
  v("realtimeGame", realtimeGame);
  v("useRaycast", useRaycast);
  v("timeAfterDead", timeAfterDead);
  v("waterLayer", waterLayer);
  v("treeLayer", treeLayer);
  v("MaxSlope", MaxSlope);
  v("waterAlt", waterAlt);
  v("blood", blood);
  v("selected", selected);
  v("cameraMode", cameraMode);
  v("message", message);
  v("toolBarTab", toolBarTab);
  v("addCreatureTab", addCreatureTab);
  v("browser", browser);
  v("vx", vx);
  v("vy", vy);
  v("vz", vz);
  v("spawnAI", spawnAI);
  v("rndSkin", rndSkin);
  v("rndSize", rndSize);
  v("rndSetting", rndSetting);
  v("rndSizeSpan", rndSizeSpan);
}

void Manager::Awake() {
  // The list must be filled before SpawnSelectedDinosaur runs, because that searches it for a
  // creature the player already has.
  RefreshCreaturesList();
  if (useManager) {
    if (Input* in = InputOf(engine())) in->cursor = {CursorLockMode::Locked, false};
    // The root carries the body, the sound and the position, while the cameras turn this object's
    // own transform.
    Transform& rig = transform().root();
    body = rig.gameObject().GetComponent<Rigidbody>();
    source = rig.gameObject().GetComponent<AudioSource>();
    const PhysicsWorld* physics = engine().GetModule<PhysicsWorld>();
    t = physics ? physics->activeTerrain() : nullptr;
  }
  // A layer number from data may be negative: the shift takes its non-negative remainder.
  treeLayer = 1 << (((treeLayer % 32) + 32) % 32);
  if (!selectedDinosaurName.empty()) SpawnSelectedDinosaur();
}

bool Manager::CursorLocked() const {
  const Input* in = InputOf(engine());
  return in && in->cursor.lockState == CursorLockMode::Locked;
}

void Manager::Update() {
  if (!useManager) return;
  if (engine().time().frameCount % kRefreshFrames == 0) RefreshCreaturesList();
  if (showFPS) {
    frame += 1;
    timer += engine().time().deltaTime;
    // The count is published once at least a second has gathered, then both counters restart from
    // zero.
    if (timer >= 1) {
      fps = frame;
      frame = timer = 0;
    }
  }
  // Set every frame so that a changed FPS_Limit takes effect at once.
  engine().SetTargetFrameRate(FPS_Limit);

  Input* in = InputOf(engine());
  if (!in) return;
  // Input is sampled here once a frame and kept in members, since the cameras run in FixedUpdate,
  // which may run several times in a frame or not at all.
  mouseX = in->GetAxis("Mouse X");
  mouseY = in->GetAxis("Mouse Y");
  wheel = in->GetAxis("Mouse ScrollWheel");
  horizontal = in->GetAxis("Horizontal");
  vertical = in->GetAxis("Vertical");
  mouse1 = in->GetMouseButton(1);
  mouse2 = in->GetMouseButton(2);
  space = in->GetKey(KeyCode::Space);
  shift = in->GetKey(KeyCode::LeftShift);
  control = in->GetKey(KeyCode::LeftControl);
  keyC = in->GetKeyDown(KeyCode::C);
  keyX = in->GetKeyDown(KeyCode::X);
  keyY = in->GetKeyDown(KeyCode::Y);
  escape = in->GetKeyDown(KeyCode::Escape);

  // A built game: Escape frees or locks the cursor; the panel shows while it is free.
  if (escape)
    in->cursor = CursorLocked() ? CursorState{CursorLockMode::None, true} : CursorState{CursorLockMode::Locked, false};
  if (keyX)
    SelectPrevious();
  else if (keyY)
    SelectNext();
  // Steps 0, 1, 2 and back to 0; FixedUpdate returns it to 0 when no usable creature is selected.
  if (keyC) cameraMode = cameraMode >= 2 ? 0 : cameraMode + 1;
}

void Manager::RefreshCreaturesList() {
  creaturesList.clear();
  playersList.clear();
  for (GameObject* g : engine().FindGameObjectsWithTag("Creature")) creaturesList.emplace_back(g);
  for (GameObject* g : engine().FindGameObjectsWithTag("Player")) playersList.emplace_back(g);
  // The selection is a row number, and only one past the end is corrected: 4 with three rows left
  // becomes 0, or -1 for an empty list. A selection of -1 stays -1 even when creatures appear.
  if (selected >= static_cast<int>(creaturesList.size())) selected = creaturesList.empty() ? -1 : 0;
}

bool Manager::CanControlCreature(int index) const {
  // An object tagged "Creature" without the component is listed but never controlled.
  return index >= 0 && index < static_cast<int>(creaturesList.size()) && CreatureOf(creaturesList[index]);
}

void Manager::SelectPrevious() {
  const int n = static_cast<int>(creaturesList.size());
  // Tries each row at most once, wrapping at the start and ending on the present one: with three
  // rows and row 0 selected it looks at 2, 1, 0. If none can be controlled the selection stays.
  for (int i = 1, at = selected; i <= n; ++i) {
    at = at <= 0 ? n - 1 : at - 1;
    if (CanControlCreature(at)) {
      selected = at;
      return;
    }
  }
}

void Manager::SelectNext() {
  const int n = static_cast<int>(creaturesList.size());
  // The mirror of SelectPrevious: from row 2 of three it looks at 0, 1, 2, and from -1 it begins
  // at row 0.
  for (int i = 1, at = selected; i <= n; ++i) {
    at = at >= n - 1 ? 0 : at + 1;
    if (CanControlCreature(at)) {
      selected = at;
      return;
    }
  }
}

Creature* Manager::SelectedCreature() const {
  // An inactive creature may hold the selection but yields null here, which sends FixedUpdate to
  // the free camera.
  if (creaturesList.empty() || selected < 0 || !CanControlCreature(selected)) return nullptr;
  const Ref<GameObject>& entry = creaturesList[static_cast<size_t>(selected)];
  return entry->activeInHierarchy() ? CreatureOf(entry) : nullptr;
}

Vector3 Manager::AboveTerrain(Vector3 p) const {
  // The sampled height is relative to the terrain, so its own y is added. Points are only ever
  // raised: with ground at 12, a y of 5 becomes 13 and a y of 20 stays.
  if (t) p.y = Mathf::Max(p.y, t->SampleHeight(p) + t->position().y + 1);
  return p;
}

// ---------------------------------------------------------------- camera

void Manager::FixedUpdate() {
  if (!useManager) return;
  Creature* c = SelectedCreature();
  if (!c) cameraMode = 0;

  Transform& rig = transform().root();
  if (t) {
    const float ground = t->SampleHeight(rig.position()) + t->position().y;
    if (rig.position().y < ground + 1) {
      if (body) {
        // The vertical speed is cleared before the lift; otherwise the body would carry its fall
        // into the next step and sink again.
        Vector3 velocity = body->velocity();
        velocity.y = 0;
        body->SetVelocity(velocity);
      }
      Vector3 p = rig.position();
      p.y = ground + 1;
      rig.SetPosition(p);
    }
  }

  // Modes 1 and 2 always have a creature by now, since the mode was reset above without one. The
  // last branch catches a value outside 0 to 2.
  if (cameraMode == 2 && c)
    LookAtCamera(*c);
  else if (cameraMode == 1 && c)
    FollowCamera(*c);
  else if (cameraMode == 0)
    FreeCamera();
  else
    cameraMode = 0;
}

void Manager::LookAtCamera(Creature& c) {
  // Aims above the creature's origin by 1.5 times its withers: 3 units for a size of 2.
  const Vector3 target = c.transform().position() + Vector3::up * (c.withersSize * 1.5f);
  const Vector3 toward = target - transform().root().position();
  // With the rig on the target there is no direction to look along, so the rotation is left alone.
  if (toward.sqrMagnitude() < 1e-8f) return;
  // Each step covers a tenth of what is left: 90 degrees off becomes 81, then 72.9.
  transform().SetRotation(Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(toward), 0.1f));
}

void Manager::FollowCamera(Creature& c) {
  if (!body) return;
  body->SetMass(1);
  body->drag = 10;
  const float w = c.withersSize;
  const bool locked = CursorLocked();
  auto pitchFromMouse = [&](float lo, float hi) {
    if (c.isOnLevitation) {
      const float pitch = c.anm ? c.anm->GetFloat(CreatureParam::Pitch) : 0.0f;
      // While levitating, the mouse is ignored and the view drifts 1% of the way per step toward
      // the animator's pitch times 90: a pitch of 0.5 leads to 45 degrees.
      vy = Mathf::Clamp(vy + (pitch * 90 - vy) * 0.01f, -45.0f, 90.0f);
    } else {
      vy = Mathf::Clamp(vy + mouseY * sensivity * (invertYAxis ? -1.0f : 1.0f), lo, hi);
    }
  };
  // Holding mouse1 keeps the view behind the creature's heading. Otherwise the mouse orbits when
  // exactly one of mouse2 and the locked cursor applies; both together leave the angles as they
  // are.
  if (mouse2 || locked) {
    if (mouse1) {
      vx = c.transform().eulerAngles().y;
      pitchFromMouse(-90, 90);
    } else if (mouse2 != locked) {
      vx += mouseX * sensivity;
      pitchFromMouse(-90, 90);
    }
  }
  // A creature not yet sized has no withers: the camera keeps a distance of at least 1.
  const float near = w > 0 ? w : 1.0f;
  // Zoom scales with the animal: withers of 2 allow distances from 2 to 64.
  vz = Mathf::Clamp(vz - wheel * 10, near, 32 * near);
  transform().SetRotation(Quaternion::Slerp(transform().rotation(), Quaternion::Euler(vy, vx, 0), 0.1f));
  const Vector3 goal = c.transform().position() + Vector3::up * (w * 1.5f);
  // Works as a spring toward the point vz behind the goal along the new view direction. The pull
  // grows by 128 per unit of distance, and the drag of 10 set above damps the swing.
  body->AddForce((goal - transform().root().position() - transform().forward() * vz) * 128, ForceMode::Force);
}

void Manager::FreeCamera() {
  if (source && windSnd) {
    if (!source->clip) source->clip = windSnd;
    // Volume and pitch are touched only while the source holds the wind clip, so another clip
    // keeps its own settings.
    if (source->clip.get() == windSnd.get()) {
      if (source->isPlaying()) {
        // A speed of 64 gives 0.5 for both volume and pitch, and a rig without a body is silent.
        const float speed = body ? body->velocity().magnitude() / 128 : 0.0f;
        source->volume = speed;
        source->pitch = speed;
      } else {
        source->Play();
      }
    }
  }
  if (!body) return;
  // The same force on a quarter of the mass makes shift four times as quick. Mass and drag are set
  // on each step because FollowCamera leaves its own values on the body.
  body->SetMass(shift ? 0.025f : 0.1f);
  body->drag = 1;
  if (mouse2 || CursorLocked()) {
    vx += mouseX * sensivity;
    vy = Mathf::Clamp(vy - mouseY * sensivity * (invertYAxis ? -1.0f : 1.0f), -89.9f, 89.9f);
    // Yaw about the world's up is applied outside the pitch, which keeps the horizon level.
    const Quaternion goal = Quaternion::AngleAxis(vx, Vector3::up) * Quaternion::AngleAxis(vy, Vector3::right);
    transform().SetRotation(Quaternion::Slerp(transform().rotation(), goal, 0.1f));
  }
  const float up = space ? 1.0f : control ? -1.0f : 0.0f;
  const Vector3 m = transform().rotation() * Vector3(horizontal, up, vertical);
  // Scaling by its own length squares the input: half a push gives a quarter of the force, for
  // finer control at low input.
  body->AddForce(m * m.magnitude(), ForceMode::Force);
}

// ---------------------------------------------------------------- spawning

GameObject* Manager::SpawnFromCollection(int index) {
  if (index < 0 || index >= static_cast<int>(collectionList.size())) return nullptr;
  const Asset<GameObject>& entry = collectionList[static_cast<size_t>(index)];
  if (!entry) return nullptr;
  const GameObject& tpl = *entry.get();
  // The point lies ten units along the view, which may be underground when looking down, hence the
  // lift.
  const Vector3 at = AboveTerrain(transform().position() + transform().forward() * 10);
  GameObject& made = engine().Instantiate(tpl, at, Quaternion::identity);
  made.SetActive(true);
  if (Creature* c = made.GetComponent<Creature>())
    c->ConfigureNewCreature(spawnAI, rndSkin, rndSize, rndSetting, rndSizeSpan, tpl.name());
  // Named after configuring, so the copy ends with the template's name whatever that step did.
  made.SetName(tpl.name());
  // Listed at once instead of at the next refresh, so the last row is the new object and can be
  // selected now.
  creaturesList.emplace_back(&made);
  selected = static_cast<int>(creaturesList.size()) - 1;
  return &made;
}

void Manager::SpawnSelectedDinosaur() {
  const GameObject* tpl = nullptr;
  for (const Asset<GameObject>& entry : collectionList)
    if (entry && entry->name() == selectedDinosaurName) {
      tpl = entry.get();
      break;
    }
  if (!tpl) {
    Debug::LogError("Error: No se encontró un prefab para el dinosaurio: " + selectedDinosaurName);
    return;
  }
  Debug::Log("Intentando instanciar dinosaurio: " + selectedDinosaurName);
  bool playerListed = false;
  // A listed creature with useAI off counts as the player's own and blocks a second one.
  for (const Ref<GameObject>& entry : creaturesList)
    if (const Creature* c = CreatureOf(entry); c && !c->useAI) playerListed = true;
  if (playerListed) {
    Debug::Log("El jugador ya tiene un dinosaurio. No se instanciará otro.");
  } else if (spawnPoints.empty() || !spawnPoints.front()) {
    Debug::LogError("Error: No hay puntos de spawn configurados en el Manager.");
  } else {
    Random& random = engine().random();
    Vector3 at =
        spawnPoints.front()->transform().position() + Vector3(random.Range(-2.0f, 2.0f), 0, random.Range(-2.0f, 2.0f));
    // The lift follows the random shift, since the shifted point may stand over higher ground than
    // the spawn point.
    at = AboveTerrain(at);
    const std::string name = Format("{0}_{1}", tpl->name(), random.Range(1000, 9999));
    Debug::Log("Instanciando dinosaurio: {0} en posición {1}", tpl->name(), at);
    GameObject& made =
        engine().Instantiate(*tpl, at, Quaternion::Euler(0, static_cast<float>(random.Range(0, 360)), 0));
    made.SetActive(true);
    // These values serve when there is no LocalStores module and match the defaults for unset
    // preferences.
    int bodySkin = 0, eyesSkin = 0;
    float scale = 0.5f;
    if (LocalStores* stores = engine().GetModule<LocalStores>()) {
      bodySkin = stores->prefs().GetInt("SelectedBodySkin", 0);
      eyesSkin = stores->prefs().GetInt("SelectedEyesSkin", 0);
      scale = stores->prefs().GetFloat("SelectedDinoScale", 0.5f);
    }
    if (Creature* c = made.GetComponent<Creature>()) {
      // Configured with all the random options off first, so that the stored skins and scale are
      // applied last.
      c->ConfigureNewCreature(false, false, false, false, 1, name);
      c->SetMaterials(bodySkin, eyesSkin);
      c->SetScale(scale);
    }
    creaturesList.emplace_back(&made);
    selected = static_cast<int>(creaturesList.size()) - 1;
    Debug::Log("Dinosaurio instanciado correctamente: " + name);
  }
  // Cleared even when a player's creature or a lack of spawn points prevented the spawn, so a
  // later Awake does not repeat the request.
  selectedDinosaurName.clear();
}

void Manager::DeleteEntry(int index, bool fromList) {
  if (index < 0 || index >= static_cast<int>(creaturesList.size())) return;
  // The object is destroyed while its row still refers to it; a row whose reference is empty is
  // simply removed.
  if (GameObject* g = creaturesList[static_cast<size_t>(index)].get()) engine().Destroy(g);
  const int n = static_cast<int>(creaturesList.size());
  creaturesList.erase(creaturesList.begin() + index);
  if (fromList) {
    // The selection moves back one when it is at or after the row, except that 0 stays unless
    // it was the only entry.
    if (selected >= index && (selected > 0 || n == 1)) selected -= 1;
  } else {
    // Selects the row before the deleted one, wrapping to the end: of four rows, deleting 2
    // selects 1 and deleting 0 selects 2. Deleting the only row gives -1.
    selected = index == 0 ? static_cast<int>(creaturesList.size()) - 1 : index - 1;
  }
}

}  // namespace vel
