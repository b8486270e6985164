/*
 * Runs one creature from a shared species table: each physics step updates status, clears the
 * step's flags, takes control from AI or player, applies the land, water or air medium, then acts
 * on the table row that matches the current animation state. Rows push the body, set flags and cue
 * sounds. After animation, the bone pass bends the skeleton from the eased angles and senses the
 * ground again for the next step. Bones and clips sit in arrays parallel to the table's name
 * lists, so an index found by name serves both. The flags are shared between steps and contacts,
 * which makes the order of calls matter.
 */
#include "species/species_controller.h"

#include <cmath>

#include "creature/creature_params.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

namespace vel {

namespace {

// Gives the lookups an empty clip that outlives the call, so they can return a reference even when
// a name is unknown.
const Asset<AudioClip> kNoClip;

const char* MediumName(Medium m) {
  switch (m) {
    case Medium::Land: return "land";
    case Medium::Swim: return "swimming";
    case Medium::Air: return "flying";
    case Medium::Amphibious: return "amphibious";
  }
  return "?";
}

}  // namespace

// Keeps a pointer to the table, not a copy, so the table must outlive the controller. Names are
// resolved to indexes here once, and the arrays get their final size, since later lookups index
// them without a bounds check.
SpeciesController::SpeciesController(const SpeciesTable& table)
    : table_(&table), bones_(table.bones.size()), clips_(table.clips.size()) {
  // A leg the species lacks has an empty name and gets -1, which boneAt turns into null.
  for (size_t i = 0; i < legBones_.size(); ++i)
    legBones_[i] = table.legs[i].empty() ? -1 : table.BoneIndex(table.legs[i]);
  rootBone_ = table.BoneIndex("Root");
  const std::string_view axis = table.swimming.axisBone;
  // "Head" is a field of the base creature and not an entry of the bone array, so it gets the
  // marker kHeadBone instead of an index.
  swimAxisBone_ = axis.empty() ? -1 : axis == "Head" ? kHeadBone : table.BoneIndex(axis);
  for (const BendStep& step : table.bends) {
    // One list is added per bend step, also for a step without bones, so that bendBones_[k]
    // belongs to table.bends[k] in LateUpdate.
    auto& indexes = bendBones_.emplace_back();
    for (std::string_view name : step.bones) {
      // "Name>": the first child of that bone.
      const bool child = !name.empty() && name.back() == '>';
      // The mark has to go before the lookup: "Head>" becomes "Head" with child set, and is stored
      // as kHeadBone plus true.
      if (child) name.remove_suffix(1);
      indexes.emplace_back(name == "Head" ? kHeadBone : table.BoneIndex(name), child);
    }
  }
}

// The head marker is tested before the index, as it must never reach the array. A negative index
// gives null, and so does a bone that was never assigned, so callers check the result.
Transform* SpeciesController::boneAt(int index) const {
  if (index == kHeadBone) return Head.get();
  return index >= 0 ? bones_[static_cast<size_t>(index)].get() : nullptr;
}

// Hands out the slot itself so that a caller can assign the bone. Null means that the table has no
// such name, while an empty slot means that the bone is known but not set.
Ref<Transform>* SpeciesController::boneField(std::string_view name) {
  const int i = table_->BoneIndex(name);
  return i >= 0 ? &bones_[static_cast<size_t>(i)] : nullptr;
}

Asset<AudioClip>* SpeciesController::clipField(std::string_view name) {
  const int i = table_->ClipIndex(name);
  return i >= 0 ? &clips_[static_cast<size_t>(i)] : nullptr;
}

Transform* SpeciesController::bone(std::string_view name) const {
  const int i = table_->BoneIndex(name);
  return i >= 0 ? bones_[static_cast<size_t>(i)].get() : nullptr;
}

// An unknown name and an unassigned clip look the same to the caller: both test false.
const Asset<AudioClip>& SpeciesController::clip(std::string_view name) const {
  const int i = table_->ClipIndex(name);
  return i >= 0 ? clips_[static_cast<size_t>(i)] : kNoClip;
}

// Fields are visited under the names the table gives them, so renaming a table entry also renames
// the field the visitor sees.
void SpeciesController::Visit(FieldVisitor& v) {
  Creature::Visit(v);
  for (size_t i = 0; i < bones_.size(); ++i) v(table_->bones[i], bones_[i]);
  for (size_t i = 0; i < clips_.size(); ++i) v(table_->clips[i], clips_[i]);
  if (table_->keepsDir) v("dir", dir);
}

void SpeciesController::Start() {
  Creature::Start();
  // Seeds the turn parameter with the heading the creature was placed at, so that it does not
  // begin from the animator's default.
  if (anm && anm->HasParameter("Turn")) anm->SetFloat(CreatureParam::Turn, transform().eulerAngles().y);
  SenseGround();
}

// ------------------------------------------------------------------ physics step

void SpeciesController::FixedUpdate() {
  // Comes first because the lines below depend on the isDead it may set.
  StatusUpdate();
  // Being alive rearms the death sounds, so a revived creature can cry and thud again at its next
  // death.
  if (!isDead) deathThudPlayed_ = false;
  // A creature that is inactive or has its animation stopped skips the whole step, so its flags
  // keep the values of the last full step.
  if (!isActive || animSpeed == 0) {
    if (body) body->Sleep();
    return;
  }
  // Converting NaN or infinity to int is undefined, hence the finite test.
  if (table_->writesDelta && anm && std::isfinite(delta))
    anm->SetInteger(CreatureParam::Delta, static_cast<int>(delta));
  // The swimming push of an amphibious species runs along its Root bone as it was before the
  // control step turned the body.
  const Transform* root = table_->medium == Medium::Amphibious ? boneAt(rootBone_) : nullptr;
  // Without a Root bone the push falls back to the creature's own right.
  const Vector3 rootRight = root ? root->right() : transform().right();
  const Medium medium = table_->medium;
  // A swimmer whose table names no axis bone counts as not ready: it skips SwimMedium and gets the
  // log line below instead.
  const bool swims = medium == Medium::Swim && !table_->swimming.axisBone.empty();
  if (medium == Medium::Air) {
    if (anm) anm->SetBool(CreatureParam::OnGround, isOnGround);
    ReadFlightStep();
  }
  // Must precede Control and Act, since Act raises these flags again for the current row; clearing
  // later would wipe them.
  ClearPhaseFlags();
  if (swims) {
    const Transform* axisBone = boneAt(swimAxisBone_);
    // Taken before Control can turn the body, and used by the SwimAxis push in Act. A missing bone
    // gives a zero axis and so a push without direction.
    axis_ = axisBone ? axisBone->up() : Vector3::zero;
  }
  Control();
  switch (medium) {
    case Medium::Land: LandMedium(); break;
    case Medium::Air: AirMedium(); break;
    case Medium::Amphibious: AmphibiousMedium(rootRight); break;
    case Medium::Swim:
      if (swims) {
        SwimMedium();
        break;
      }
      // Keyed by the shared table and not by this creature, so a herd of one species does not
      // repeat the line.
      Debug::LogOnce(LogLevel::Info, table_, "medium", [&] {
        return Format(
            "[Species] {0}: the {1} medium is not available yet; the body gets no drag, hold or gravity "
            "from its controller",
            table_->className, MediumName(medium));
      });
      break;
  }
  if (!table_->dispatchBuilt)
    Debug::LogOnce(LogLevel::Info, table_, "dispatch", [&] {
      return Format("[Species] {0}: its animation states are not dispatched yet; no state moves it or plays a sound",
                    table_->className);
    });
  // Runs after the medium so that a row's Land or NoFall flag corrects the vertical velocity the
  // medium left behind.
  if (const StateRow* row = CurrentRow()) Act(*row);
  if (medium == Medium::Air) WindLoop();
  // Comes after the medium and the row, so the edge check sees the velocity that their pushes
  // produced.
  if (table_->medium == Medium::Land || table_->medium == Medium::Amphibious) KeepOnTerrain();
  const auto& r = table_->rotateBone;
  const bool lookAt = r.lookAt == LookAt::Always || (r.lookAt == LookAt::OnGround && isOnGround);
  RotateBone(table_->ikType, r.maxX, r.maxY, lookAt, r.t);
  // Inverted, the spine's pitch bend is mirrored; the next RotateBone eases from the mirror.
  if (table_->swimming.inverts && onInvert) spineY = -spineY;
}

// These flags describe a single step: they stay up only while a row that raises them is current. A
// land species keeps onJump until a row with the Land flag takes it down, because the jump
// outlasts the state that began it.
void SpeciesController::ClearPhaseFlags() {
  onReset = false;
  isConstrained = false;
  onTailAttack = false;
  // Where the table does not ask for this, onAttack carries over from step to step while the
  // creature lives.
  if (table_->clearsAttack) onAttack = false;
  if (table_->medium == Medium::Swim || table_->medium == Medium::Air) {
    isOnLevitation = false;
    onJump = false;
  }
}

// Picks one source of intent per step: the AI, the player, or nothing for a dead creature. The
// table's idles must hold at least seven entries, as they are passed on one by one.
void SpeciesController::Control() {
  // StatusUpdate marks a creature dead once its health is not above 0; a negative health set
  // from outside counts as dead here too, so a dead creature never reads the player's input.
  const bool alive = health > 0;
  const auto& i = table_->idles;
  if (useAI && alive) {
    AICore(i[0], i[1], i[2], i[3], i[4], i[5], i[6]);
    // Hunting, feeding or fighting, a shelled swimmer turns over.
    if (table_->swimming.inverts) {
      // Read after AICore, which may have changed the behaviour in this very step.
      const std::string_view b = behavior;
      // The size test keeps the unsigned subtraction from wrapping when the behaviour is shorter
      // than the ending.
      auto endsWith = [&](std::string_view e) { return b.size() >= e.size() && b.substr(b.size() - e.size()) == e; };
      onInvert = endsWith("Hunt") || endsWith("Food") || b == "Battle";
    }
  } else if (alive) {
    GetUserInputs(i[0], i[1], i[2], i[3], i[4], i[5], i[6], table_->rise);
  } else {
    // A dead creature never bites, whatever its species leaves in "Attack".
    onAttack = false;
    // onAttack is cleared before this return, so a dead creature without an animator stops biting
    // too.
    if (!anm) return;
    if (table_->deadClearsAttack) anm->SetBool(CreatureParam::Attack, false);
    anm->SetInteger(CreatureParam::Move, 0);
    anm->SetInteger(CreatureParam::Idle, -1);
  }
}

// Any contact with ground or water holds the body at its height through ApplyYPos; gravity acts
// only when there is none.
void SpeciesController::LandMedium() {
  if (isOnGround || isInWater || isOnWater) {
    if (body) {
      // Floating on the water without being in it or on the ground gives the light drag of 1; the
      // other contacts give 4.
      const float d = isOnGround || isInWater ? 4.0f : 1.0f;
      body->drag = d;
      body->angularDrag = d;
    }
    ApplyYPos();
    if (table_->writesOnGround && anm) anm->SetBool(CreatureParam::OnGround, true);
    // The heading a jump carries on, flat but not renormalised.
    if (table_->keepsDir) dir = Vector3(transform().forward().x, 0, transform().forward().z);
  } else {
    // dir is not refreshed in this branch, so a push along it keeps the last heading taken during
    // contact.
    ApplyGravity(table_->gravity);
    if (table_->writesOnGround && anm) anm->SetBool(CreatureParam::OnGround, false);
  }
}

// Finds the row for the playing state, or null when none applies. The first match in table order
// wins, so a row with a narrow time window has to stand before a broader one for the same state.
const StateRow* SpeciesController::CurrentRow() const {
  const std::string& name = OnAnm.name;
  const std::string_view prefix = table_->prefix;
  // With the prefix "Rex", the name "Rex|Walk" passes and leaves "Walk". "Rex" alone is too short,
  // and "RexB|Walk" fails because its fourth character is not the bar.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] != '|')
    return nullptr;
  // The view is made before the cut: substr on the string itself would return a temporary, and the
  // view would dangle.
  const std::string_view state = std::string_view(name).substr(prefix.size() + 1);
  const float t = OnAnm.normalizedTime;
  for (const StateRow& row : table_->dispatch) {
    if (!row.window.Holds(t)) continue;
    if ((row.flags & RowFlag::InWater) && !isInWater) continue;
    for (std::string_view s : row.states)
      if (s == state) return &row;
  }
  return nullptr;
}

Vector3 SpeciesController::PushDirection(Push push) const {
  // This local hides the member t, which KeepOnTerrain uses as the terrain.
  const Transform& t = transform();
  switch (push) {
    case Push::Forward: return t.forward();
    case Push::Backward: return -t.forward();
    case Push::Right: return t.right();
    case Push::Left: return -t.right();
    case Push::WorldUp: return Vector3::up;
    case Push::Dir: return dir;
    case Push::HalfDir: return dir * 0.5f;
    // Push::Zero lands here on purpose: it still leads to a Move call, with no direction.
    default: return Vector3::zero;
  }
}

bool SpeciesController::MoveIs(WhenMove when) const {
  if (when == WhenMove::Any) return true;
  // Without an animator the creature counts as standing.
  const int move = anm ? anm->GetInteger(CreatureParam::Move) : 0;
  switch (when) {
    case WhenMove::NotStanding: return move != 0;
    case WhenMove::Walking: return move == 1;
    case WhenMove::Running: return move == 2;
    case WhenMove::WalkingOrRunning: return move == 1 || move == 2;
    default: return true;
  }
}

// Carries out one row in a fixed order: roll, main push, extra pushes, swing, flags, velocity,
// sounds. The flags come after the pushes, so the pushes still see the onInvert of before the row.
void SpeciesController::Act(const StateRow& row) {
  if (row.flags & RowFlag::EaseRoll) {
    const auto& k = table_->roll;
    const float rate = k.byAngT ? Mathf::Clamp01(ang_T) : k.rate;
    // The roll eases towards spineX times the gain and is then limited. From roll 0 with spineX
    // 10, gain 2, rate 0.5 and limit 8, the step gives 10, which is cut to 8.
    roll = Mathf::Clamp(roll + (spineX * k.gain - roll) * rate, -k.limit, k.limit);
  }
  Push push = row.push;
  // Zero and None differ: Zero calls Move without a direction, None makes no call at all.
  if (push == Push::IdleStop) push = table_->stopInIdles ? Push::Zero : Push::None;
  switch (push) {
    case Push::None: break;
    case Push::Run:
    case Push::Lift:
    case Push::Flight:
    case Push::Hover: AirPush(row); break;
    case Push::InsectAir: InsectAirPush(row); break;
    case Push::SwimAxis: {
      // The normal push runs against the axis; an inverted shell flips the sign, so it runs along
      // the axis.
      const float s = table_->swimming.inverts && onInvert ? -1.0f : 1.0f;
      Move(-s * axis_, row.force, false);
      break;
    }
    default: Move(PushDirection(push), row.force, false);
  }
  for (const PushCall& p : row.more) {
    if (p.push == Push::None || !MoveIs(p.when)) continue;
    // A lift is scaled to the length of the physics step: at twice kLiftStep it gets twice the
    // force, so the climb per second does not depend on the step rate.
    const float force = p.lift ? p.force * engine().time().fixedDeltaTime / kLiftStep : p.force;
    Move(PushDirection(p.push), force, p.lift);
  }
  if (row.swing != 0) {
    // Multiplying on the right turns about the creature's own vertical axis. The turn parameter is
    // then rewritten so that it agrees with the new heading.
    transform().SetRotation(transform().rotation() * Quaternion::Euler(0, row.swing, 0));
    if (anm) anm->SetFloat(CreatureParam::Turn, transform().eulerAngles().y);
  }
  // A flier that may not fly takes none of the flight flags of its gated rows.
  const bool gatedShut =
      !GateOpen() && (push == Push::Run || push == Push::Lift || push == Push::Flight || push == Push::Hover);
  if (!gatedShut) {
    if (row.flags & RowFlag::Levitate) isOnLevitation = true;
    if (row.flags & RowFlag::Jump) onJump = true;
  }
  if (row.flags & RowFlag::Fall) {
    isOnLevitation = true;
    if (isInWater && anm) anm->SetBool(CreatureParam::OnGround, true);
    const FlightConstants& f = table_->flight;
    // The fall cry is a plain one-shot outside the frame gate, on every step of its window.
    if (!f.fallCry.empty() && OnAnm.normalizedTime < f.fallCryBelow && !source.empty() && source[0] && clip(f.fallCry))
      source[0]->PlayOneShot(clip(f.fallCry), 0.5f);
  }
  if (row.flags & RowFlag::ClearsInvert) onInvert = false;
  if (row.flags & RowFlag::OnReset) onReset = true;
  if (row.flags & RowFlag::Constrained) isConstrained = true;
  if (row.flags & RowFlag::Attack) onAttack = true;
  if (row.flags & RowFlag::TailAttack) onTailAttack = true;
  // If StatusUpdate leaves the creature alive, the next FixedUpdate also rearms its death sounds.
  if (row.flags & RowFlag::Revive) isDead = false;
  if ((row.flags & (RowFlag::Land | RowFlag::NoFall)) && body) {
    Vector3 v = body->velocity();
    // Land stops vertical motion both ways, NoFall only downwards: a speed of 2 becomes 0 with
    // Land and stays 2 with NoFall, while -3 becomes 0 with either. Land wins when both are set.
    v.y = row.flags & RowFlag::Land ? 0.0f : std::max(v.y, 0.0f);
    body->SetVelocity(v);
  }
  // Follows the Jump flag above, so a row with both flags ends the jump.
  if (row.flags & RowFlag::Land) onJump = false;
  // A death state cries and thuds once per death, also for a creature that lost its health and
  // so was marked dead before its death state began.
  if ((row.flags & RowFlag::DeathCry) && deathThudPlayed_) return;
  // At most one cue sounds per animation frame, because PlaySound records the frame; of several
  // cues that match the same frame, the first known one wins.
  for (const Cue& cue : row.sounds)
    PlaySound(cue.sound, cue.frame == kEveryFrame ? static_cast<int>(currframe) : cue.frame);
}

// ------------------------------------------------------------------ sounds

void SpeciesController::PlaySound(std::string_view name, int time) {
  if (!table_->directSounds && source.empty()) return;
  // Several physics steps can fall within one animation frame; lastframe keeps the sound from
  // repeating in them.
  if (currframe != static_cast<float>(time) || lastframe == currframe) return;
  Random& random = engine().random();
  const float firstPitch = random.Range(0.75f, 1.25f);
  const SoundRow* row = table_->FindSound(name);
  // An unknown name leaves lastframe alone, so another cue may still sound in this frame.
  if (!row) return;
  // Direct sounds play on their row's source as it is; the others leave the body's sounds to
  // creatures with a second source.
  if (table_->directSounds || !row->needsTwoSources || source.size() >= 2) {
    const float pitch = row->usesFirstPitch ? firstPitch : random.Range(row->pitch.min, row->pitch.max);
    const float volume =
        row->volume.min == row->volume.max ? row->volume.min : random.Range(row->volume.min, row->volume.max);
    if (table_->directSounds)
      PlayOn(*row, pitch, volume);
    else
      PlaySoundRPC(row->name, time, pitch, volume);
  }
  // The death mark does not depend on the sound being heard: it is also set when the second source
  // is missing or no clip was chosen.
  if (row->marksDead) {
    isDead = true;
    deathThudPlayed_ = true;
  }
  lastframe = currframe;
}

// Looks the row up again by name and repeats the source test, so it can be called without going
// through PlaySound. The frame number is ignored.
void SpeciesController::PlaySoundRPC(std::string_view soundName, int, float pitch, float volume) {
  if (source.empty()) return;
  const SoundRow* row = table_->FindSound(soundName);
  if (!row || (row->needsTwoSources && source.size() < 2)) return;
  PlayOn(*row, pitch, volume);
}

void SpeciesController::PlayOn(const SoundRow& row, float pitch, float volume) {
  AudioSource* s = row.source >= 0 && static_cast<size_t>(row.source) < source.size()
                       ? source[static_cast<size_t>(row.source)].get()
                       : nullptr;
  if (!s) {
    Debug::LogWarningOnce(
        this, "source" + std::to_string(row.source),
        Format("[Species] {0}: audio source {1} is missing; its sounds are skipped", gameObject().name(), row.source));
    return;
  }
  // The pitch stays on the source, also when the medium gives no clip.
  s->pitch = pitch;
  // The index serves both the clip list and the volume list; a negative one means silence.
  const int k = ChooseClip(row);
  if (k < 0) return;
  const Asset<AudioClip>& chosen = clip(row.clip.clips[static_cast<size_t>(k)]);
  if (!chosen) return;
  const auto& volumes = row.clip.volumes;
  // A volume listed for the chosen clip replaces the one passed in; clips beyond the end of that
  // list keep the caller's.
  if (static_cast<size_t>(k) < volumes.size()) {
    const Range& v = volumes[static_cast<size_t>(k)];
    volume = v.min == v.max ? v.min : engine().random().Range(v.min, v.max);
  }
  s->PlayOneShot(chosen, volume);
}

// Returns an index into the row's clip names, or -1 for silence. Water and ground flags can hold
// together, so the order of the tests decides which clip wins.
int SpeciesController::ChooseClip(const SoundRow& row) const {
  const auto& names = row.clip.clips;
  auto set = [&](size_t i) { return i < names.size() && !names[i].empty() && clip(names[i]); };
  switch (row.clip.kind) {
    case ClipRule::Kind::OneOf: {
      if (names.empty()) return -1;
      const int n = static_cast<int>(names.size());
      return n == 1 ? 0 : engine().random().Range(0, n);
    }
    case ClipRule::Kind::ByMedium:
      // An unset clip passes the choice on to the next medium. InMedium below does not: in water
      // it returns 0 even if that clip is unset, and PlayOn then stays silent.
      if (isInWater && set(0)) return 0;
      if (isOnWater && set(1)) return 1;
      if (isOnGround && set(2)) return 2;
      return -1;
    case ClipRule::Kind::InMedium:
      if (names.size() < 3) return -1;
      if (isInWater) return 0;
      if (isOnWater) return 1;
      if (isOnGround) return 2;
      return -1;
    case ClipRule::Kind::OnWater: return names.empty() || !isOnWater ? -1 : 0;
    case ClipRule::Kind::WetOrDry: return names.size() < 2 ? -1 : (isOnWater || isInWater ? 0 : 1);
    case ClipRule::Kind::SwimByMedium:
      // Wading, on water and ground at once, is tested first, since either of the later tests
      // could also match it.
      if (isOnWater && isOnGround && set(0)) return 0;
      if (isOnGround && !isInWater && set(2)) return 2;
      if (isOnWater && set(1)) return 1;
      return -1;
    case ClipRule::Kind::InWaterOr: return names.size() < 2 ? -1 : (isInWater ? 0 : 1);
  }
  return -1;
}

// ------------------------------------------------------------------ contacts

void SpeciesController::Contact(const Collision& c) {
  // The tag is read at the root, because the contact may be with a child object of the creature.
  const Creature* other = c.gameObject && c.transform && c.transform->root().gameObject().CompareTag("Creature")
                              ? ComponentOf(c.gameObject, contactCreature_)
                              : nullptr;
  if (table_->logsAttackContacts && other) {
    switch (table_->attackLog) {
      case SpeciesTable::AttackLog::Own:
        if (onAttack)
          Debug::Log("COLISIÓN ATAQUE: {0} (onAttack={1}) colisiona con {2}", gameObject().name(), onAttack,
                     c.gameObject->name());
        break;
      case SpeciesTable::AttackLog::OwnOrTail:
        if (onAttack || onTailAttack)
          Debug::Log("COLISIÓN ATAQUE: {0} (onAttack={1}, onTailAttack={2}) colisiona con {3}", gameObject().name(),
                     onAttack, onTailAttack, c.gameObject->name());
        break;
      case SpeciesTable::AttackLog::Others:
        if (other->onAttack)
          Debug::Log(gameObject().name() + " colisionó con " + c.gameObject->name() + " que está atacando");
        break;
    }
  }
  const auto& voices = table_->painVoices;
  const Asset<AudioClip>& pain =
      voices.empty() ? kNoClip
                     : clip(voices[static_cast<size_t>(engine().random().Range(0, static_cast<int>(voices.size())))]);
  // Called for every contact, also with things that are not creatures; the lookup above serves the
  // log alone.
  ManageCollision(c, source, pain, clip("Hit_jaw"), clip("Hit_head"), clip("Hit_tail"));
}

// ------------------------------------------------------------------ bone pass

void SpeciesController::LateUpdate() {
  if (!isActive) return;

  // The tip of the snout: Head's first child (the jaw) and, for most, its first child.
  if (Head && Head->childCount() > 0) {
    Transform* jaw = Head->GetChild(0);
    // A depth below 2 takes the jaw itself. Otherwise its first child is used, and if there is
    // none headPos keeps its previous value.
    if (table_->headPosDepth < 2)
      headPos = jaw->position();
    else if (jaw->childCount() > 0)
      headPos = jaw->GetChild(0)->position();
  }
  // The shell turns over gradually, about the vertical through the creature.
  if (table_->swimming.inverts) {
    // Closes a share of the remaining angle per frame: with a factor of 0.1 the turn goes from 0
    // to 18 and then to 34.2 degrees.
    reverse += ((onInvert ? 180.0f : 0.0f) - reverse) * Mathf::Clamp01(ang_T);
    if (Transform* root = boneAt(rootBone_)) root->RotateAround(transform().position(), Vector3::up, reverse);
  }

  BendInput in;
  in.headX = headX;
  in.headY = headY;
  in.spineX = spineX;
  in.spineY = spineY;
  in.roll = roll;
  in.lastHit = lastHit;
  in.pitch = pitch;
  // The twist terms divide by yaw_Max; without a limit there is no twist.
  if (yaw_Max != 0) {
    // With headX 30, headY 20 and yaw_Max 60 the head twists by 10.
    in.headTwist = headX * headY / yaw_Max;
    in.spineTwist = spineY * spineX / yaw_Max;
  }
  for (size_t k = 0; k < table_->bends.size(); ++k) {
    const BendStep& step = table_->bends[k];
    if (step.usesYawMax && yaw_Max == 0)
      Debug::LogOnce(LogLevel::Warning, this, "yaw_Max", [&] {
        return Format("[Species] {0}: yaw_Max is 0; its bones bend without the twist term", gameObject().name());
      });
    if (!step.angles) continue;
    const Vector3 a = step.angles(in);
    // Every bone of a step turns by the same angles: the turns are made once per step.
    const bool zThenX = step.turn == BendStep::Turn::ZThenX;
    // ZThenX needs two separate turns, made in that order; the other kind fits into one, so its
    // second turn is the identity.
    const Quaternion first = zThenX ? Quaternion::AngleAxis(a.z, Vector3::forward) : Quaternion::Euler(a.x, a.y, a.z);
    const Quaternion second = zThenX ? Quaternion::AngleAxis(a.x, Vector3::right) : Quaternion::identity;
    for (const auto& [index, child] : bendBones_[k]) {
      Transform* b = boneAt(index);
      // The child is looked up at use, as only the parent has an index; a parent without children
      // is skipped.
      if (b && child) b = b->childCount() > 0 ? b->GetChild(0) : nullptr;
      if (!b) continue;
      if (zThenX)
        b->TurnWorldRotation(first, second);
      else
        BendBone(b, first);
    }
  }
  // A dead creature's jaw is left to its animation.
  if (table_->jaw && !isDead && Head && Head->childCount() > 0) {
    const Vector3 a = table_->jaw(in);
    BendBone(Head->GetChild(0), a.x, a.y, a.z);
  }

  // Must follow the bends, so that the legs are passed on in their final pose of this frame.
  SenseGround();
  if (table_->senseWritesOnGround && anm) anm->SetBool(CreatureParam::OnGround, isOnGround);
}

// Passes the legs in the order of the table's list, with null for those the species lacks. The
// foot distance grows with the creature: size 2 and feetK 0.5 give 1.
void SpeciesController::SenseGround() {
  Transform* leg[12];
  for (size_t i = 0; i < 12; ++i) leg[i] = boneAt(legBones_[i]);
  GetGroundPos(table_->ikType, leg[0], leg[1], leg[2], leg[3], leg[4], leg[5], leg[6], leg[7], leg[8], leg[9], leg[10],
               leg[11], size * table_->feetK);
}

}  // namespace vel
