/*
 * Settles which region to connect to, from the stored preference or else from the device's UTC
 * offset, and mirrors it in the dropdown and status text. OnRegionChanged and SetRegion replace
 * and store the choice. A dropdown change made while connected drops the connection and sets a
 * flag, which Update watches until the client is disconnected and a new connection can start.
 */
#include "rooms/region_selector.h"

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/rooms_client.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/text.h"
#include "rooms/room_settings.h"

namespace vel {

void RegionSelector::Visit(FieldVisitor& v) {
  v("regionDropdown", regionDropdown);
  v("regionStatusText", regionStatusText);
  v("availableRegions", availableRegions);
  v("currentRegion", currentRegion);
  v("hasAutoSelectedRegion", hasAutoSelectedRegion);
}

// A selector already marked for destruction is passed over, so a successor can claim the role
// before the old one is gone.
RegionSelector* RegionSelector::Instance(const Engine& engine) {
  for (RegionSelector* r : engine.FindObjectsOfType<RegionSelector>(true))
    if (r->isInstance_ && !r->destroyRequested() && !r->gameObject().destroyRequested()) return r;
  return nullptr;
}

void RegionSelector::Awake() {
  RegionSelector* existing = Instance(engine());
  if (existing && existing != this) {
    // The earlier selector wins and the newcomer's whole object goes. Its isInstance_ stays false,
    // so Instance never returns it.
    engine().Destroy(&gameObject());
    return;
  }
  isInstance_ = true;
}

RoomsClient* RegionSelector::client() { return RoomsClientOf(engine(), this); }

std::string RegionSelector::RegionForOffset(double h) {
  if (h >= -12 && h <= -5) return h >= -8 ? "usw" : "us";
  if (h >= -1 && h <= 3) return "eu";
  if (h >= 4 && h <= 12) return h >= 9 ? "jp" : "asia";
  return "us";
}

std::string RegionSelector::DisplayName(const std::string& code) const {
  for (const RegionInfo& r : availableRegions)
    if (r.regionCode == code) return r.displayName;
  // An unlisted code is shown as it is, so the status text still names the region.
  return code;
}

void RegionSelector::ShowStatus(const std::string& text) {
  if (Text* t = regionStatusText.get()) t->text = text;
}

void RegionSelector::SelectDropdownEntry() {
  Dropdown* d = regionDropdown.get();
  if (!d) return;
  for (size_t i = 0; i < availableRegions.size(); ++i) {
    if (availableRegions[i].regionCode == currentRegion) {
      // Notifying here would call OnRegionChanged for a value set by code. A region missing from
      // the list leaves the dropdown as it was.
      d->SetValueWithoutNotify(static_cast<int>(i));
      return;
    }
  }
}

void RegionSelector::Store() {
  if (LocalStores* stores = engine().GetModule<LocalStores>()) {
    stores->prefs().SetString(kRegionKey, currentRegion);
    stores->prefs().Save();
  }
}

void RegionSelector::Start() {
  if (Dropdown* d = regionDropdown.get()) {
    d->ClearOptions();
    std::vector<std::string> names;
    for (const RegionInfo& r : availableRegions) names.push_back(r.displayName);
    d->AddOptions(names);
    // The listener holds a Ref and tests it, because the dropdown may outlive this selector.
    d->onValueChanged.AddListener([self = Ref<RegionSelector>(this)](int i) {
      if (self) self->OnRegionChanged(i);
    });
  }
  // With the flag already set, currentRegion is taken as it stands and neither the preference nor
  // the time zone is read.
  if (hasAutoSelectedRegion) return;
  std::string stored;
  if (LocalStores* stores = engine().GetModule<LocalStores>()) stored = stores->prefs().GetString(kRegionKey, "");
  if (stored.empty()) {
    // The offset arrives in minutes; converting before dividing keeps half hours, so 330 becomes
    // 5.5.
    const double hours = static_cast<double>(DeviceOf(engine()).utcOffset().count()) / 60.0;
    currentRegion = RegionForOffset(hours);
    // Once stored, the guess is read back as a saved choice on later starts, and the time zone is
    // not consulted again.
    Store();
    SelectDropdownEntry();
    hasAutoSelectedRegion = true;
    ShowStatus("Región auto-seleccionada: " + DisplayName(currentRegion));
    Debug::Log("[REGION] Región auto-seleccionada por la zona horaria (UTC {0:F1}): {1}", hours, currentRegion);
  } else {
    currentRegion = stored;
    SelectDropdownEntry();
    hasAutoSelectedRegion = true;
    ShowStatus("Región: " + DisplayName(currentRegion));
    Debug::Log("[REGION] Región guardada: {0}", currentRegion);
  }
}

void RegionSelector::OnRegionChanged(int dropdownIndex) {
  if (dropdownIndex < 0 || dropdownIndex >= static_cast<int>(availableRegions.size())) return;
  const std::string& code = availableRegions[static_cast<size_t>(dropdownIndex)].regionCode;
  // Choosing the current region again must not drop a working connection.
  if (code == currentRegion) return;
  currentRegion = code;
  Store();
  Debug::Log("[REGION] Región cambiada a {0}", currentRegion);
  ShowStatus("Región: " + DisplayName(currentRegion));
  RoomsClient* c = client();
  if (c && c->isConnected()) {
    ShowStatus("Cambiando a " + DisplayName(currentRegion) + "...");
    c->Disconnect();
    // The new connection waits for Update, since the client may need time to reach the
    // Disconnected state. When not connected, the choice is just stored for the next connection.
    reconnectPending_ = true;
  }
}

// The code is not checked against the list, and an open connection stays in its old region:
// reconnecting belongs to OnRegionChanged.
void RegionSelector::SetRegion(const std::string& regionCode) {
  currentRegion = regionCode;
  Store();
  SelectDropdownEntry();
  ShowStatus("Región: " + DisplayName(currentRegion));
}

// The connection of a region change comes back in the new region once the old one is gone.
void RegionSelector::Update() {
  if (!reconnectPending_) return;
  RoomsClient* c = client();
  if (!c || c->state() != ClientState::Disconnected) return;
  // Cleared before connecting, so one region change leads to one attempt.
  reconnectPending_ = false;
  ConnectToSelectedRegion();
}

void RegionSelector::ConnectToSelectedRegion() {
  // Covers a call made before Start has settled a region.
  if (currentRegion.empty()) currentRegion = "us";
  Debug::Log("[REGION] Conectando a la región {0}", currentRegion);
  RoomsClient* c = client();
  if (!c) return;
  ConnectSettings settings;
  settings.appId = c->projectSettings().appId;
  settings.appVersion = c->projectSettings().appVersion;
  settings.fixedRegion = currentRegion;
  settings.useNameServer = true;
  c->ConnectUsingSettings(settings);
}

}  // namespace vel
