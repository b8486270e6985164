#pragma once
// One dinosaur of the selection screen's roster.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"

namespace vel {

enum class CurrencyType { Gold = 0, Silver = 1 };

// Filled by the scene data. `prefabName` is the dinosaur's identity everywhere: the account's
// unlocked list, the "LocalPurchase_" flags and "SelectedPlayerPrefab".
struct PlayerInfo {
  std::string prefabName;
  std::string playerName;
  int health = 0;
  int attack = 0;
  Ref<GameObject> dinoObj;  // preview, shown only while this entry is selected
  Ref<Button> selectButton;
  bool isAquatic = false;
  Ref<GameObject> aquaticIcon;  // shown only for aquatic entries
  bool requiresPurchase = false;
  int cost = 0;
  CurrencyType currencyType = CurrencyType::Gold;
  bool unlockedByDefault = true;  // overrides requiresPurchase
  std::string creatureUniqueID;   // growth id of the dinosaur's growth saves
  bool hasGrowthSystem = false;

  // Run time: owned (loaded or bought), and unlocked by ads for this visit. Never stored.
  bool IsPurchased() const { return isPurchased_; }
  void SetPurchased(bool value) { isPurchased_ = value; }
  bool IsTemporarilyUnlocked() const { return isTemporarilyUnlocked_; }
  void SetTemporarilyUnlocked(bool value) { isTemporarilyUnlocked_ = value; }

  // Can be bought: every other entry is free.
  bool IsLocked() const { return requiresPurchase && !unlockedByDefault; }
  bool IsAvailableToPlay() const {
    return !requiresPurchase || unlockedByDefault || isPurchased_ || isTemporarilyUnlocked_;
  }
  // Locked and neither owned nor unlocked by ads.
  bool CanUseTrial() const { return IsLocked() && !isPurchased_ && !isTemporarilyUnlocked_; }
  bool HasGrowthBar() const { return hasGrowthSystem && !creatureUniqueID.empty(); }

  template <class V>
  void Visit(V& v) {
    v("prefabName", prefabName);
    v("playerName", playerName);
    v("health", health);
    v("attack", attack);
    v("dinoObj", dinoObj);
    v("selectButton", selectButton);
    v("isAquatic", isAquatic);
    v("aquaticIcon", aquaticIcon);
    v("requiresPurchase", requiresPurchase);
    v("cost", cost);
    v("currencyType", currencyType);
    v("unlockedByDefault", unlockedByDefault);
    v("creatureUniqueID", creatureUniqueID);
    v("hasGrowthSystem", hasGrowthSystem);
  }

private:
  bool isPurchased_ = false;
  bool isTemporarilyUnlocked_ = false;
};

}  // namespace vel
