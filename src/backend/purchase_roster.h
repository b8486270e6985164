#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vel {

// The selection screen's roster as the backend client sees it at registration: the template
// names whose "LocalPurchase_" flags it carries into the new account and then deletes. The
// selection screen component implements it; the client takes the first one in the loaded scenes.
class PurchaseRoster {
public:
  virtual ~PurchaseRoster() = default;
  // The roster's template names in order; nullopt when the screen has no roster.
  virtual std::optional<std::vector<std::string>> RosterPrefabNames() const = 0;
};

// The selection screen's flag of a dinosaur bought on the device (1 = bought).
inline std::string LocalPurchaseKey(const std::string& prefabName) { return "LocalPurchase_" + prefabName; }

}  // namespace vel
