#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vel {

class Dropdown;
class Engine;
class RoomsClient;
class Text;

struct RegionInfo {
  std::string regionCode;
  std::string displayName;

  template <class V>
  void Visit(V& v) {
    v("regionCode", regionCode);
    v("displayName", displayName);
  }
};

// The region dropdown: eight regions of the rooms service, a default from the device's time
// zone the first time, the choice kept in "SelectedRegion". Changing the region while
// connected disconnects and then connects again in the new region, so the player is not left
// without a connection.
class RegionSelector : public Component {
public:
  static constexpr const char* kRegionKey = "SelectedRegion";

  Ref<Dropdown> regionDropdown;
  Ref<Text> regionStatusText;
  std::vector<RegionInfo> availableRegions = {{"us", "Estados Unidos (Este)"},
                                              {"usw", "Estados Unidos (Oeste)"},
                                              {"eu", "Europa"},
                                              {"asia", "Asia"},
                                              {"jp", "Japón"},
                                              {"au", "Australia"},
                                              {"sa", "Sudamérica"},
                                              {"cae", "Canadá"}};

  std::string currentRegion;
  bool hasAutoSelectedRegion = false;

  // The live selector of `engine`, or null.
  static RegionSelector* Instance(const Engine& engine);
  // The region for a UTC offset in hours.
  static std::string RegionForOffset(double hours);

  void OnRegionChanged(int dropdownIndex);
  const std::string& GetCurrentRegion() const { return currentRegion; }
  void SetRegion(const std::string& regionCode);
  void ConnectToSelectedRegion();
  std::string DisplayName(const std::string& code) const;
  bool reconnectPending() const { return reconnectPending_; }

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override { isInstance_ = false; }

private:
  RoomsClient* client();
  void SelectDropdownEntry();
  void ShowStatus(const std::string& text);
  void Store();

  bool isInstance_ = false;
  bool reconnectPending_ = false;
};

}  // namespace vel
