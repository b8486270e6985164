#pragma once

#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/object.h"

namespace vel {

class Creature;
class Engine;

// The live creatures of one engine, in the order they started. A creature joins when it
// starts and leaves when it is destroyed or removed after death. Entries are weak: one whose
// object is gone reads null until the next purge, and every scan skips it.
class CreatureRegistry : public EngineModule {
public:
  // The engine's registry, made on first use.
  static CreatureRegistry& Of(Engine& engine);
  // The engine's registry if one was made, else null.
  static CreatureRegistry* Find(const Engine& engine);

  // Adds `c` unless it is already listed.
  void Add(Creature& c);
  void Remove(const Creature& c);
  bool Contains(const Creature& c) const;
  // Drops the entries whose creature is gone.
  void Purge();

  // Live entries in start order, skipping gone ones and `self`. `fn` returns false to stop.
  template <class F>
  void ForEachOther(const Creature* self, F&& fn) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
      Creature* c = entries_[i].get();
      if (!c || c == self) continue;
      if (!fn(*c)) return;
    }
  }
  // Every entry, gone ones included (null), for inspection.
  const std::vector<Ref<Creature>>& entries() const { return entries_; }
  // Live entries.
  size_t count() const;

  void OnObjectDestroyed(Engine& engine, Object& object) override;

private:
  std::vector<Ref<Creature>> entries_;
  bool dirty_ = false;  // some listed creature was freed since the last purge
};

// Adds the creature registry and registers the creature core's component types and the
// operations scene data may wire to buttons and events.
void RegisterCreature(Engine& engine);

}  // namespace vel
