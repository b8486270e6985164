/*
 * Keeps one engine's creatures in a list of weak references and makes the creature components and
 * their callable operations known to the engine. Creatures are added and removed explicitly. When
 * a listed one is freed instead, the destruction callback only raises a flag, and a later purge
 * erases the entry that has since turned null. Between those two moments the list holds dead
 * entries, so counting tests each one.
 */
#include "creature/creature_registry.h"

#include <algorithm>

#include "creature/creature.h"
#include "creature/creature_movement_debugger.h"
#include "creature/creature_offline_patch.h"
#include "creature/joystick.h"
#include "platform/core/engine.h"

namespace vel {

CreatureRegistry& CreatureRegistry::Of(Engine& engine) {
  if (CreatureRegistry* r = engine.GetModule<CreatureRegistry>()) return *r;
  return engine.AddModule<CreatureRegistry>();
}

CreatureRegistry* CreatureRegistry::Find(const Engine& engine) { return engine.GetModule<CreatureRegistry>(); }

void CreatureRegistry::Add(Creature& c) {
  // A repeated add leaves the creature at its first position, which keeps the start order.
  if (!Contains(c)) entries_.emplace_back(&c);
}

void CreatureRegistry::Remove(const Creature& c) {
  // Matches by address, so null entries are left for the purge; removing an unlisted creature
  // changes nothing.
  std::erase_if(entries_, [&](const Ref<Creature>& e) { return e.get() == &c; });
}

bool CreatureRegistry::Contains(const Creature& c) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Ref<Creature>& e) { return e.get() == &c; });
}

void CreatureRegistry::Purge() {
  if (!dirty_) return;
  // Erasing shifts later entries down, so purging from inside a ForEachOther callback could make
  // that loop skip a creature.
  std::erase_if(entries_, [](const Ref<Creature>& e) { return !e; });
  dirty_ = false;
}

size_t CreatureRegistry::count() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Ref<Creature>& e) { return bool(e); }));
}

void CreatureRegistry::OnObjectDestroyed(Engine&, Object& object) {
  // Called just before the object is freed; its entry turns null right after.
  if (dirty_) return;
  // The entry still resolves here, so it can be matched by address but not yet purged as null.
  // Other objects, and creatures already removed, leave the flag down.
  if (const Creature* c = dynamic_cast<const Creature*>(&object); c && Contains(*c)) dirty_ = true;
}

void RegisterCreature(Engine& engine) {
  // Makes the registry up front, since code that uses Find never creates one.
  CreatureRegistry::Of(engine);
  ComponentRegistry& types = engine.components();
  types.Register<Creature>("Creature");
  types.Register<Joystick>("Joystick");
  types.Register<CreatureOfflinePatch>("CreatureOfflinePatch");
  types.Register<CreatureMovementDebugger>("CreatureMovementDebugger");
  types.RegisterMethod<Creature>("ChangeAI", &Creature::ChangeAI);
  types.RegisterMethod<Creature>("ChangeCreatureName", &Creature::ChangeCreatureName);
  // Every copy of a creature made through the rooms service answers these two calls.
  types.RegisterRemoteMethod<Creature>("ConfigureNewCreature", &Creature::ConfigureNewCreature);
  types.RegisterRemoteMethod<Creature>("SetScale", &Creature::SetScale);
  types.RegisterMethod<Creature>("ChangeScale", &Creature::ChangeScale);
  types.RegisterMethod<Creature>("SetSizeWithScale", &Creature::SetSizeWithScale);
  types.RegisterMethod<Creature>("SetAnimSpeed", &Creature::SetAnimSpeed);
  types.RegisterMethod<Creature>("SetHealth", &Creature::SetHealth);
  types.RegisterMethod<Creature>("SyncHealth", &Creature::SyncHealth);
  types.RegisterMethod<Creature>("SetFood", &Creature::SetFood);
  types.RegisterMethod<Creature>("SetWater", &Creature::SetWater);
  types.RegisterMethod<Creature>("SetStamina", &Creature::SetStamina);
  types.RegisterMethod<Creature>("SetDamageMultiplier", &Creature::SetDamageMultiplier);
  types.RegisterMethod<Creature>("SetArmorMultiplier", &Creature::SetArmorMultiplier);
  Creature::RegisterPlayerControls(types);
}

}  // namespace vel
