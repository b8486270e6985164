// The selection screen's roster: purchase states, purchases, the info panel, growth bars and
// the hand-off to the game scene.
#include "frontend/player_selection_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/storage/player_prefs.h"

namespace vel {

namespace {

// Turns clicks on the roster and the buy button into redraws, purchases and saved choices, with
// availablePlayers and selectedPlayerIndex_ as the state that the drawing code reads through
// Selected(). Ownership comes from the linked backend client or from flags in the preferences;
// LoadPlayerPurchaseStates copies it into the entries, and the entries then decide which buttons
// work. Purchase and login events from the client lead back to that loader or update a single
// entry. The choice reaches the game scene through preferences, so it is written before the scene
// load starts. Growth progress is read from preferences too, by a routine that repeats while an
// entry is selected.
constexpr float kGrowthRedrawStep = 0.01f;
// Lower bound in seconds for the refresh wait: a growthUpdateInterval of 0 in the scene data would
// otherwise make GrowthRefresh read the preferences without a real pause.
constexpr float kMinGrowthInterval = 0.1f;

// Switches the component's whole game object, not just the component, so anything else on that
// object appears and disappears with it. Null is accepted, which lets callers pass an unassigned
// reference's get() directly.
void SetShown(Component* c, bool shown) {
  if (c) c->gameObject().SetActive(shown);
}
void SetShown(GameObject* g, bool shown) {
  if (g) g->SetActive(shown);
}

void SetLabel(Text* label, const std::string& text) {
  if (label) label->text = text;
}

// A stat over its range, clamped to 0..1; an empty or broken range gives 0.
float Fraction(int value, float range) {
  // The negated comparison also catches NaN, which a plain "range <= 0" would let through; the
  // finite test removes infinity. With a range of 100, a value of 40 gives 0.4 and 150 is cut to
  // 1.
  if (!(range > 0) || !std::isfinite(range)) return 0;
  return std::clamp(static_cast<float>(value) / range, 0.0f, 1.0f);
}

// The thresholds are tested from the highest down, so the first match wins: 0.8 fails the first
// test and is yellow, 0.5 is exactly cyan, 0.49 stays white.
Color GrowthColor(float progress) {
  if (progress >= 1) return Color::green;
  if (progress >= 0.75f) return Color::yellow;
  if (progress >= 0.5f) return Color::cyan;
  return Color::white;
}

}  // namespace

std::string GrowthSaveKey(std::string_view growthId, std::string_view field) {
  return "CreatureGrowth_" + std::string(growthId) + "_" + std::string(field);
}

// ---------------------------------------------------------------------------- settings

void PlayerSelectionManager::Visit(FieldVisitor& v) {
  v("availablePlayers", availablePlayers);
  v("gameSceneName", gameSceneName);
  v("maxHealthRange", maxHealthRange);
  v("maxAttackRange", maxAttackRange);
  v("growthUpdateInterval", growthUpdateInterval);
  v("enableDebugLogs", enableDebugLogs);
  v("debugPurchaseVerifications", debugPurchaseVerifications);
  v("databaseCheckInterval", databaseCheckInterval);
  v("maxReconnectionAttempts", maxReconnectionAttempts);
  v("enableReconnectionLogs", enableReconnectionLogs);
  v("currentLanguage", currentLanguage);
  v("autoDetectLanguage", autoDetectLanguage);
  v("showLanguageDebugInfo", showLanguageDebugInfo);

  v("playerNameText", playerNameText);
  v("healthText", healthText);
  v("attackText", attackText);
  v("typeText", typeText);
  v("costText", costText);
  v("adCounterText", adCounterText);
  v("rewardedAdUnitId", rewardedAdUnitId);
  v("requiredAdsCount", requiredAdsCount);
  v("growthProgressText", growthProgressText);
  v("healthBar", healthBar);
  v("attackBar", attackBar);
  v("growthProgressBar", growthProgressBar);
  v("connectButton", connectButton);
  v("buyButton", buyButton);
  v("tryButton", tryButton);
  v("connectButtonTextComponent", connectButtonTextComponent);
  v("buyButtonTextComponent", buyButtonTextComponent);
  v("tryButtonTextComponent", tryButtonTextComponent);
  v("selectionPanel", selectionPanel);
  v("connectionPanel", connectionPanel);
  v("loadErrorText", loadErrorText);

  v("healthLabelText", healthLabelText);
  v("attackLabelText", attackLabelText);
  v("nameLabelText", nameLabelText);
  v("typeLabelText", typeLabelText);
  v("aquaticText", aquaticText);
  v("terrestrialText", terrestrialText);
  v("connectButtonText", connectButtonText);
  v("noSelectionText", noSelectionText);
  v("buyButtonText", buyButtonText);
  v("ownedText", ownedText);
  v("freeText", freeText);
  v("insufficientFundsText", insufficientFundsText);
  v("purchaseSuccessText", purchaseSuccessText);
  v("goldText", goldText);
  v("silverText", silverText);
  v("tryButtonText", tryButtonText);
  v("watchAdText", watchAdText);
  v("adCounterFormatText", adCounterFormatText);
  v("temporarilyUnlockedText", temporarilyUnlockedText);
  v("growthProgressLabelText", growthProgressLabelText);

  v("databaseManager", databaseManager);
}

std::optional<std::vector<std::string>> PlayerSelectionManager::RosterPrefabNames() const {
  std::vector<std::string> names;
  names.reserve(availablePlayers.size());
  // Every entry goes in, free or locked, in roster order and with empty names included. The result
  // always holds a list, so an empty roster gives an empty list and not nullopt.
  for (const PlayerInfo& e : availablePlayers) names.push_back(e.prefabName);
  return names;
}

// ---------------------------------------------------------------------------- lifecycle

void PlayerSelectionManager::Start() {
  ReportMissingReferences();
  // Roster mistakes are only reported. The entry stays in the list, because buttons and the
  // selection address entries by their index; a negative price is refused later by CanAfford.
  for (size_t i = 0; i < availablePlayers.size(); ++i) {
    const PlayerInfo& e = availablePlayers[i];
    if (e.prefabName.empty()) Debug::LogWarning("[PlayerSelection] La entrada {0} del roster no tiene prefabName", i);
    if (e.IsLocked() && e.cost < 0)
      Debug::LogWarning("[PlayerSelection] Precio negativo para '{0}' ({1}): no se puede comprar", e.prefabName,
                        e.cost);
  }
  // Local() reads currentLanguage at the moment of drawing, so the language has to be settled
  // before RedrawAllTexts runs below.
  if (autoDetectLanguage) DetectLanguage();
  ResetScreen();
  SetUpRosterButtons();
  RedrawAllTexts();
  // The icon depends on the entry and not on the selection, so it is set once here and
  // SelectPlayer leaves it alone.
  for (const PlayerInfo& e : availablePlayers) SetShown(e.aquaticIcon.get(), e.isAquatic);
  SetUpActionButtons();
  StartAds();
  SetUpGrowthBar();
  StartLinkCheck();
  // Started last, when the entries are reset and the buttons have their listeners, so a link can
  // only find a screen that is already set up.
  StartRoutine(InitialLink());
}

// The screen works without any of its references; what it lacks is named once.
void PlayerSelectionManager::ReportMissingReferences() const {
  std::string missing;
  // Takes the common base of the references, so one lambda serves texts, images, buttons and
  // panels. Names are joined with commas: a missing buyButton and a roster entry "Rex" without its
  // button give "buyButton, Rex.selectButton".
  auto check = [&](const RefBase& ref, const char* name) {
    if (ref.object()) return;
    missing += missing.empty() ? "" : ", ";
    missing += name;
  };
  check(playerNameText, "playerNameText");
  check(healthText, "healthText");
  check(attackText, "attackText");
  check(typeText, "typeText");
  check(costText, "costText");
  check(growthProgressText, "growthProgressText");
  check(healthBar, "healthBar");
  check(attackBar, "attackBar");
  check(growthProgressBar, "growthProgressBar");
  check(connectButton, "connectButton");
  check(buyButton, "buyButton");
  check(selectionPanel, "selectionPanel");
  check(connectionPanel, "connectionPanel");
  for (const PlayerInfo& e : availablePlayers)
    if (!e.selectButton) missing += (missing.empty() ? "" : ", ") + e.prefabName + ".selectButton";
  if (!missing.empty()) DebugLine("Referencias sin asignar (se omiten): " + missing);
}

// On the first enable Start has not run yet and starts the link check itself; the started() test
// keeps this from doing it before the screen is set up.
void PlayerSelectionManager::OnEnable() {
  // Routines stop while the object is inactive; the link check comes back with it.
  if (started()) StartLinkCheck();
}

void PlayerSelectionManager::OnDisable() {
  // The engine stops this component's routines now.
  growthRefresh_ = 0;
  // The handles are cleared without StopRoutine because the routines are already gone. A stale
  // non-zero growthRefresh_ would make ApplyGrowthBarToSelection believe a refresh is still
  // running and start none.
  linkCheck_ = 0;
  loadPending_ = false;
}

// The client may outlive this screen, so the handlers are taken off it before the component goes
// away; otherwise a later event would call into a destroyed object.
void PlayerSelectionManager::OnDestroy() {
  if (DatabaseManager* client = databaseManager.get()) {
    Unsubscribe(*client);
    if (enableReconnectionLogs) Debug::Log("Eventos de DatabaseManager desconectados");
  }
  isConnectedToDatabase_ = false;
  ReleaseAds();
}

// ---------------------------------------------------------------------------- preferences

PlayerPrefs* PlayerSelectionManager::prefs() {
  // Returns null when the module is absent, so each caller has to test the pointer. The screen
  // then still works, but choices and purchases are not kept.
  if (LocalStores* stores = engine().GetModule<LocalStores>()) return &stores->prefs();
  Debug::LogErrorOnce(this, "prefs", "[PlayerSelection] No hay LocalStores: la selección y las compras no se guardan");
  return nullptr;
}

// Only a stored 1 counts as a purchase. A missing key, another number or a missing store all read
// as not bought.
bool PlayerSelectionManager::HasLocalPurchase(const std::string& prefabName) {
  PlayerPrefs* p = prefs();
  const std::string key = LocalPurchaseKey(prefabName);
  return p && p->HasKey(key) && p->GetInt(key, 0) == 1;
}

void PlayerSelectionManager::WriteLocalPurchase(const std::string& prefabName) {
  if (PlayerPrefs* p = prefs()) {
    p->SetInt(LocalPurchaseKey(prefabName), 1);
    p->Save();
  }
}

// Both keys are written together, so the prefab name and its aquatic flag always describe the same
// entry when the game scene reads them.
void PlayerSelectionManager::WriteSelection(const PlayerInfo& entry) {
  if (PlayerPrefs* p = prefs()) {
    p->SetString(kSelectedPlayerPrefabKey, entry.prefabName);
    p->SetInt(kSelectedPlayerIsAquaticKey, entry.isAquatic ? 1 : 0);
    p->Save();
  }
}

// A stored choice from an earlier visit may name a dinosaur that this device no longer owns
// (an ad unlock that ended, an account's dinosaur after a sign-out) or one that left the
// roster; the game scene would then spawn it. It is replaced by the roster's first free entry.
// A "LocalPurchase_" flag counts as owned: signing in copies it into the account.
void PlayerSelectionManager::ValidateStoredChoice() {
  // With no stored name there is nothing to judge, and no default is written: the first playable
  // entry the player selects will fill the key.
  PlayerPrefs* p = prefs();
  if (!p || !p->HasKey(kSelectedPlayerPrefabKey)) return;
  const std::string stored = p->GetString(kSelectedPlayerPrefabKey, "");
  if (stored.empty()) return;
  auto it = std::find_if(availablePlayers.begin(), availablePlayers.end(),
                         [&](const PlayerInfo& e) { return e.prefabName == stored; });
  // The local flag is accepted even when the entry itself is not marked as owned, which covers a
  // device purchase that the signed-in account does not list.
  if (it != availablePlayers.end() && (it->IsAvailableToPlay() || HasLocalPurchase(stored))) return;

  const char* why = it == availablePlayers.end() ? "no está en el roster" : "no está disponible";
  // The replacement must be free, so that it needs no ownership from any source, and must have a
  // name, since an empty one could not be spawned. The first match in roster order is taken.
  auto fallback = std::find_if(availablePlayers.begin(), availablePlayers.end(),
                               [](const PlayerInfo& e) { return !e.IsLocked() && !e.prefabName.empty(); });
  if (fallback == availablePlayers.end()) {
    Debug::LogWarning("[PlayerSelection] La selección guardada '{0}' {1}; se borra (no hay dinosaurio gratuito)",
                      stored, why);
    // Both keys go together; a leftover aquatic flag would describe a dinosaur that is no longer
    // stored.
    p->DeleteKey(kSelectedPlayerPrefabKey);
    p->DeleteKey(kSelectedPlayerIsAquaticKey);
    p->Save();
    return;
  }
  Debug::LogWarning("[PlayerSelection] La selección guardada '{0}' {1}; se usa '{2}'", stored, why,
                    fallback->prefabName);
  WriteSelection(*fallback);
}

void PlayerSelectionManager::DebugLine(const std::string& text) const {
  if (enableDebugLogs) Debug::Log("[PlayerSelection] " + text);
}

void PlayerSelectionManager::VerificationLine(const std::string& text) const {
  if (debugPurchaseVerifications) Debug::Log("[PlayerSelection] " + text);
}

// ---------------------------------------------------------------------------- screen set-up

PlayerInfo* PlayerSelectionManager::Selected() {
  // Null before the first selection, when the index is -1, and also if the roster has become
  // shorter than the index. The pointer leads into availablePlayers, so it must not be kept across
  // anything that may resize that vector.
  return ValidIndex(selectedPlayerIndex_) ? &availablePlayers[static_cast<size_t>(selectedPlayerIndex_)] : nullptr;
}

const PlayerInfo* PlayerSelectionManager::selectedPlayer() const {
  return ValidIndex(selectedPlayerIndex_) ? &availablePlayers[static_cast<size_t>(selectedPlayerIndex_)] : nullptr;
}

void PlayerSelectionManager::ResetScreen() {
  SetShown(connectionPanel.get(), false);
  SetShown(loadErrorText.get(), false);
  if (Button* b = connectButton.get()) b->SetInteractable(false);
  SetShown(buyButton.get(), false);
  SetShown(tryButton.get(), false);
  SetShown(costText.get(), false);
  SetShown(adCounterText.get(), false);
  if (Image* i = healthBar.get()) i->SetFillAmount(0);
  if (Image* i = attackBar.get()) i->SetFillAmount(0);
  // An ad unlock lasts one visit, so the flags of the entries and the shared ad count are cleared
  // in the same place.
  for (PlayerInfo& e : availablePlayers) e.SetTemporarilyUnlocked(false);
  globalAdsWatched = 0;
}

void PlayerSelectionManager::SetUpRosterButtons() {
  for (size_t i = 0; i < availablePlayers.size(); ++i) {
    PlayerInfo& e = availablePlayers[i];
    SetShown(e.dinoObj.get(), false);
    if (Button* b = e.selectButton.get()) {
      // Old listeners are dropped first so that a click selects exactly once.
      b->onClick.RemoveAllListeners();
      const int index = static_cast<int>(i);
      // The listener holds a reference that is tested on each click, and the index by value. A
      // click after the screen is destroyed does nothing, and the loop variable is not captured.
      b->onClick.AddListener([self = Ref<PlayerSelectionManager>(this), index] {
        if (self) self->SelectPlayer(index);
      });
    }
  }
}

void PlayerSelectionManager::SetUpActionButtons() {
  if (Button* b = buyButton.get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([self = Ref<PlayerSelectionManager>(this)] {
      if (self) self->PurchaseSelectedPlayer();
    });
    // The button stays hidden until RedrawPurchaseControls finds a selected entry that is locked
    // and not yet owned.
    SetShown(b, false);
  }
  // The try button's ad request comes with the rewarded-ad unlock; until then it stays hidden.
  if (Button* b = tryButton.get()) {
    b->onClick.RemoveAllListeners();
    SetShown(b, false);
  }
}

void PlayerSelectionManager::SetUpGrowthBar() {
  if (Image* bar = growthProgressBar.get()) {
    bar->SetFillAmount(0);
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    SetShown(bar, false);
  }
  // Bar and text stay hidden until DrawGrowthBar finds a stored progress for the selected entry,
  // so an entry without data does not show an empty bar.
  SetShown(growthProgressText.get(), false);
}

// The label is passed by reference and filled in, so the search runs once per button and later
// calls return the stored text. If nothing is found the reference stays empty and the next call
// searches again; callers must accept null.
Text* PlayerSelectionManager::ButtonLabel(Ref<Text>& label, const Ref<Button>& button) {
  if (!label && button) {
    Text* found = button->GetComponent<Text>();
    if (!found) found = button->gameObject().GetComponentInChildren<Text>(true);
    label = Ref<Text>(found);
  }
  return label.get();
}

// ---------------------------------------------------------------------------- drawing

void PlayerSelectionManager::RedrawAllTexts() {
  SetLabel(ButtonLabel(connectButtonTextComponent, connectButton), Local(connectButtonText));
  SetLabel(ButtonLabel(buyButtonTextComponent, buyButton), Local(buyButtonText));
  RedrawInfoPanel();
  const PlayerInfo* e = Selected();
  if (e && e->HasGrowthBar()) {
    // The stored progress is forgotten so that DrawGrowthBar does not skip the redraw for an
    // unchanged value. After a language change the number is the same, but the label in front of
    // it is not.
    lastGrowthProgress_ = -1;
    DrawGrowthBar(false);
  }
}

// Two layouts share the same texts: without a selection the name field shows its label and a
// placeholder, with one it shows the bare name. Prices and buttons are left to
// RedrawPurchaseControls, so both calls are needed after a selection.
void PlayerSelectionManager::RedrawInfoPanel() {
  const PlayerInfo* e = Selected();
  if (!e) {
    SetLabel(playerNameText.get(), Local(nameLabelText) + " " + Local(noSelectionText));
    SetLabel(healthText.get(), Local(healthLabelText));
    SetLabel(attackText.get(), Local(attackLabelText));
    SetLabel(typeText.get(), Local(typeLabelText));
    SetShown(costText.get(), false);
    return;
  }
  SetLabel(playerNameText.get(), e->playerName);
  SetLabel(healthText.get(), Local(healthLabelText));
  SetLabel(attackText.get(), Local(attackLabelText));
  SetLabel(typeText.get(), Local(typeLabelText) + " " + Local(e->isAquatic ? aquaticText : terrestrialText));
  if (Image* bar = healthBar.get()) bar->SetFillAmount(Fraction(e->health, maxHealthRange));
  if (Image* bar = attackBar.get()) bar->SetFillAmount(Fraction(e->attack, maxAttackRange));
}

void PlayerSelectionManager::ShowCost(const std::string& text, const Color& color) {
  if (Text* label = costText.get()) {
    SetShown(label, true);
    label->text = text;
    label->color = color;
  }
}

void PlayerSelectionManager::RedrawPurchaseControls() {
  const PlayerInfo* e = Selected();
  if (!e) return;
  RedrawTryButton();
  // Free entries have to be handled before the ownership test. LoadPlayerPurchaseStates marks them
  // as purchased as well, so with the order reversed they would read "OWNED" instead of "FREE".
  if (!e->IsLocked()) {
    ShowCost(Local(freeText), Color::cyan);
    SetShown(buyButton.get(), false);
    return;
  }
  if (e->IsPurchased()) {
    ShowCost(Local(ownedText), Color::green);
  } else if (e->IsTemporarilyUnlocked()) {
    ShowCost(Local(temporarilyUnlockedText), Color::yellow);
  } else {
    // Any currency other than Silver is shown as gold, the same split that CanAfford and the
    // purchase use. A cost of 500 in silver reads "500 Silver" in English.
    const LocalizedText& currency = e->currencyType == CurrencyType::Silver ? silverText : goldText;
    ShowCost(Format("{0} {1}", e->cost, Local(currency)), Color::white);
  }
  Button* buy = buyButton.get();
  if (!buy) return;
  if (e->IsPurchased() || e->IsTemporarilyUnlocked()) {
    SetShown(buy, false);
    return;
  }
  // An entry that is too expensive keeps its button visible but not clickable, with a red label,
  // so the player sees that it can be bought later. The balance is read at this moment only.
  const bool affordable = CanAfford(*e);
  SetShown(buy, true);
  buy->SetInteractable(affordable);
  if (Text* label = ButtonLabel(buyButtonTextComponent, buyButton)) {
    label->text = Local(buyButtonText);
    label->color = affordable ? Color::white : Color::red;
  }
}

// An entry can be played when it is available in any way, including an ad unlock, so this has to
// run after each change of the ownership or unlock flags of the selected entry.
void PlayerSelectionManager::RedrawConnectButton() {
  Button* connect = connectButton.get();
  const PlayerInfo* e = Selected();
  if (!connect || !e) return;
  const bool available = e->IsAvailableToPlay();
  connect->SetInteractable(available);
  VerificationLine(std::string("Botón conectar: ") + (available ? "HABILITADO" : "DESHABILITADO"));
}

// False without a linked client, which is what blocks purchases while offline. A negative cost is
// refused explicitly, because even a balance of 0 would pass the comparison with -5.
bool PlayerSelectionManager::CanAfford(const PlayerInfo& entry) {
  DatabaseManager* client = LinkedClient();
  if (!client || entry.cost < 0) return false;
  const int balance = entry.currencyType == CurrencyType::Silver ? client->GetSilverValue() : client->GetOroValue();
  return balance >= entry.cost;
}

// An account with a nickname needs nothing. Otherwise a name such as "Player_4821" is generated
// once and saved; the test for an existing name matters because this runs on every valid selection
// and login change and must not rename the player.
void PlayerSelectionManager::NicknameStep() {
  if (DatabaseManager* client = LinkedClient())
    if (const UserRef& user = client->currentUser(); user && !user->nickname.empty()) return;
  PlayerPrefs* p = prefs();
  if (!p || !p->GetString(kPlayerNameKey, "").empty()) return;
  p->SetString(kPlayerNameKey, "Player_" + std::to_string(engine().random().Range(1000, 9999)));
  p->Save();
}

// ---------------------------------------------------------------------------- selection

void PlayerSelectionManager::SelectPlayer(int index) {
  if (!ValidIndex(index)) {
    Debug::LogWarning("Índice de player inválido: {0}", index);
    return;
  }
  // All models are hidden before one is shown, so no record of the previous choice is needed and
  // reselecting the same entry works too.
  for (PlayerInfo& e : availablePlayers) SetShown(e.dinoObj.get(), false);
  // Set before the redraws, since each of them finds its entry through Selected() and takes no
  // argument.
  selectedPlayerIndex_ = index;
  PlayerInfo& chosen = availablePlayers[static_cast<size_t>(index)];
  SetShown(chosen.dinoObj.get(), true);
  DebugLine("Player seleccionado: " + chosen.playerName + " (" + chosen.prefabName + ")");

  NicknameStep();
  RedrawInfoPanel();
  RedrawPurchaseControls();
  RedrawAdCounter();
  RedrawConnectButton();
  // A locked entry is only previewed. The stored choice then stays at the last playable one, so
  // the game scene is never handed a dinosaur just because it was looked at.
  if (chosen.IsAvailableToPlay()) WriteSelection(chosen);
  // A handler may change the roster; the entry is looked up again after it.
  OnPlayerSelected.Invoke(chosen);
  ApplyGrowthBarToSelection();
}

bool PlayerSelectionManager::IsSelectedPlayerAquatic() const {
  const PlayerInfo* e = selectedPlayer();
  return e && e->isAquatic;
}

bool PlayerSelectionManager::IsSelectedPlayerAvailable() const {
  const PlayerInfo* e = selectedPlayer();
  return e && e->IsAvailableToPlay();
}

// ---------------------------------------------------------------------------- purchase

void PlayerSelectionManager::PurchaseSelectedPlayer() {
  PlayerInfo* e = Selected();
  // Free entries are never bought (their buy button is hidden).
  if (!e || e->IsPurchased() || !e->IsLocked()) return;
  // Also the exit for a missing client or a negative price. This refusal is only logged;
  // OnPlayerPurchased is not raised for it.
  if (!CanAfford(*e)) {
    Debug::Log("[PURCHASE MESSAGE] " + Local(insufficientFundsText));
    return;
  }
  // The dereference relies on CanAfford, which has just returned true and does so only with a
  // linked client.
  DatabaseManager& client = *LinkedClient();
  const bool silver = e->currencyType == CurrencyType::Silver;
  // Values are copied here so that the later steps and the final event do not depend on the entry
  // pointer once the client and the listeners have run.
  const std::string prefabName = e->prefabName;
  const std::string playerName = e->playerName;
  const int cost = e->cost;
  if ((silver ? client.GetSilverValue() : client.GetOroValue()) < cost) {
    OnPlayerPurchased.Invoke(playerName, false);
    return;
  }
  if (silver)
    client.SpendSilver(cost);
  else
    client.SpendOro(cost);
  e->SetPurchased(true);

  // Every purchase made on the device leaves its flag, signed in or not.
  if (client.isLoggedIn()) {
    // Each branch first writes the source that LoadPlayerPurchaseStates would read: the account
    // when signed in, the device flag for a guest. A reload set off by the second write therefore
    // already finds the purchase.
    client.SetPlayerPurchased(prefabName, true);
    WriteLocalPurchase(prefabName);
  } else {
    WriteLocalPurchase(prefabName);
    client.SetPlayerPurchased(prefabName, true);
  }

  RedrawPurchaseControls();
  if (Button* connect = connectButton.get()) connect->SetInteractable(true);
  // The selection is looked up again and compared by name, so a choice that changed in the
  // meantime is not overwritten by the bought entry's data.
  if (PlayerInfo* now = Selected(); now && now->prefabName == prefabName) WriteSelection(*now);
  Debug::Log("[PURCHASE MESSAGE] " + Local(purchaseSuccessText));
  OnPlayerPurchased.Invoke(playerName, true);
}

// ---------------------------------------------------------------------------- purchase states

void PlayerSelectionManager::LoadPlayerPurchaseStates() {
  DatabaseManager* client = LinkedClient();
  if (!client) {
    // With no source for ownership, only free entries count as owned. The method returns before
    // ValidateStoredChoice, so a stored paid dinosaur is not discarded merely because the client
    // is not linked yet.
    for (PlayerInfo& e : availablePlayers) {
      e.SetPurchased(!e.IsLocked());
      e.SetTemporarilyUnlocked(false);
    }
    globalAdsWatched = 0;
    return;
  }
  const bool signedIn = client->isLoggedIn();
  for (PlayerInfo& e : availablePlayers) {
    bool owned = !e.IsLocked();
    // One source is used at a time: a signed-in player is judged by the account alone, a guest by
    // this device's flags. Device purchases reach the account through HandleLoginStateChanged.
    if (!owned) owned = signedIn ? client->IsPlayerPurchased(e.prefabName) : HasLocalPurchase(e.prefabName);
    e.SetPurchased(owned);
    e.SetTemporarilyUnlocked(false);
    VerificationLine("Estado de compra: " + e.playerName + " (" + e.prefabName + ") - " +
                     (!e.IsLocked() ? "GRATIS"
                      : owned       ? "COMPRADO"
                                    : "BLOQUEADO") +
                     (signedIn ? " [cuenta]" : " [local]"));
  }
  if (Selected()) {
    RedrawPurchaseControls();
    RedrawConnectButton();
  }
  // The account is known only once the client has one (not while a remembered sign-in runs).
  if (client->currentUser()) ValidateStoredChoice();
}

// The list in the event is ignored; the loader asks the client about each entry, so there is one
// path that sets ownership.
void PlayerSelectionManager::HandlePurchasedPlayersLoaded(const std::vector<std::string>&) {
  LoadPlayerPurchaseStates();
}

void PlayerSelectionManager::HandlePlayerPurchaseChanged(const std::string& prefabName, bool isPurchased) {
  for (size_t i = 0; i < availablePlayers.size(); ++i) {
    // The first entry with the name is updated and the search ends there. A name that is not in
    // the roster changes nothing.
    if (availablePlayers[i].prefabName != prefabName) continue;
    availablePlayers[i].SetPurchased(isPurchased);
    if (static_cast<int>(i) == selectedPlayerIndex_) {
      RedrawPurchaseControls();
      RedrawConnectButton();
    }
    return;
  }
}

void PlayerSelectionManager::HandleLoginStateChanged(bool isLoggedIn) {
  if (isLoggedIn) {
    // The device's purchases join the account that signs in; the flags stay on the device.
    if (DatabaseManager* client = LinkedClient()) {
      // This has to come before the reload at the end, which reads only the account for a
      // signed-in player. Free entries, entries without a device flag and those the account
      // already holds are skipped, so a repeated sign-in adds nothing twice.
      for (const PlayerInfo& e : availablePlayers) {
        if (!e.IsLocked() || !HasLocalPurchase(e.prefabName) || client->IsPlayerPurchased(e.prefabName)) continue;
        DebugLine("Compra local añadida a la cuenta: " + e.prefabName);
        client->SetPlayerPurchased(e.prefabName, true);
      }
    }
  } else {
    // Account purchases are dropped at once. The reload below then gives back what this device has
    // flags for, so a guest keeps dinosaurs bought here and loses those only the account held.
    for (PlayerInfo& e : availablePlayers) {
      e.SetPurchased(!e.IsLocked());
      e.SetTemporarilyUnlocked(false);
    }
    globalAdsWatched = 0;  // a sign-out ends the ad count too
    if (Selected()) {
      RedrawPurchaseControls();
      RedrawConnectButton();
    }
    RedrawAdCounter();
  }
  LoadPlayerPurchaseStates();
  NicknameStep();
}

void PlayerSelectionManager::HandleUserDataUpdated(const UserRef&) {
  // A balance change does not redraw the screen: the next selection or reload does.
}

// ---------------------------------------------------------------------------- developer tools

void PlayerSelectionManager::ShowAllPurchaseStates() {
  Debug::Log("[PlayerSelection] === ESTADOS DE COMPRA ({0} players) ===", availablePlayers.size());
  for (size_t i = 0; i < availablePlayers.size(); ++i) {
    const PlayerInfo& e = availablePlayers[i];
    // Free is tested first because free entries carry the purchased mark too and would otherwise
    // be reported as bought.
    const std::string state = !e.IsLocked()               ? "GRATIS"
                              : e.IsPurchased()           ? "COMPRADO"
                              : e.IsTemporarilyUnlocked() ? "DESBLOQUEADO TEMPORALMENTE"
                                                          : "BLOQUEADO";
    Debug::Log("[PlayerSelection] {0}: {1} ({2}) - {3} - LocalPurchase: {4}", i, e.playerName, e.prefabName, state,
               HasLocalPurchase(e.prefabName) ? "1" : "0");
  }
}

void PlayerSelectionManager::ClearAllLocalPurchases() {
#ifdef VELDARRA_DEVELOPMENT
  PlayerPrefs* p = prefs();
  if (!p) return;
  int cleared = 0;
  for (const PlayerInfo& e : availablePlayers) {
    const std::string key = LocalPurchaseKey(e.prefabName);
    // Only keys that exist are counted, and free entries are passed over because their ownership
    // never comes from a flag.
    if (!e.IsLocked() || !p->HasKey(key)) continue;
    p->DeleteKey(key);
    ++cleared;
  }
  p->Save();
  Debug::Log("[PlayerSelection] {0} compras locales eliminadas", cleared);
  // Reads ownership again without the flags. A signed-in player keeps what the account holds,
  // since the flags are not consulted then.
  LoadPlayerPurchaseStates();
  // Needed for the case without a linked client, where the reload returns before it redraws
  // anything.
  RedrawPurchaseControls();
  RedrawConnectButton();
#else
  Debug::LogWarning("[DEBUG] Operación de desarrollo no disponible en esta build");
#endif
}

// ---------------------------------------------------------------------------- hand-off

void PlayerSelectionManager::ConnectToServer() {
  const PlayerInfo* e = Selected();
  if (!e || !e->IsAvailableToPlay()) return;
  // Written again right before the load, because the game scene takes its dinosaur from these
  // preferences and another entry may have been stored since the selection.
  WriteSelection(*e);
  SetShown(selectionPanel.get(), false);
  SetShown(connectionPanel.get(), true);
  DebugLine("Cargando " + gameSceneName + " con " + e->prefabName + (e->isAquatic ? " (acuático)" : " (terrestre)"));
  // Clears the message of an earlier failed attempt, so a retry does not come back with an old
  // error on the panel.
  SetShown(loadErrorText.get(), false);
  StartRoutine(WatchGameSceneLoad(engine().sceneManager().LoadSceneAsync(gameSceneName)));
}

// A game scene that cannot be opened must not leave the player behind the loading panel: the
// selection comes back with the error, and the player may try again.
Routine PlayerSelectionManager::WatchGameSceneLoad(std::shared_ptr<AsyncOperation> load) {
  while (!load->isDone && !load->failed) co_await NextFrame();
  // After a successful load there is nothing to restore; the code below only undoes the panel
  // switch made by ConnectToServer.
  if (!load->failed) co_return;
  Debug::LogError("[PlayerSelection] No se pudo cargar " + gameSceneName + "; vuelta a la selección");
  SetShown(connectionPanel.get(), false);
  SetShown(selectionPanel.get(), true);
  if (Text* t = loadErrorText.get()) {
    t->text = Local(gameLoadErrorText);
    SetShown(t, true);
  }
}

// ---------------------------------------------------------------------------- growth bar

std::optional<float> PlayerSelectionManager::ReadGrowthProgress(const std::string& growthId) {
  PlayerPrefs* p = prefs();
  const std::string timeKey = GrowthSaveKey(growthId, "TimeSeconds");
  if (!p || !p->HasKey(timeKey)) return std::nullopt;
  // NaN serves as the fallback because no valid save holds it. A fallback of 0 could not be told
  // apart from a creature that has just started growing.
  constexpr float kMissing = std::numeric_limits<float>::quiet_NaN();
  // A key that holds text or a broken number reads as NaN here.
  const float time = p->GetFloat(timeKey, kMissing);
  const std::string totalKey = GrowthSaveKey(growthId, "TotalGrowthTime");
  // A missing total counts as one minute, while a total that is present but unreadable is an error
  // and gives no progress.
  const float totalMinutes = p->HasKey(totalKey) ? p->GetFloat(totalKey, kMissing) : 1.0f;
  if (!std::isfinite(time) || !std::isfinite(totalMinutes)) {
    Debug::LogError("[Growth Display] Error cargando datos para '" + growthId +
                    "': " + (std::isfinite(time) ? totalKey : timeKey) + " no es un número válido");
    return std::nullopt;
  }
  // The elapsed time is stored in seconds and the total in minutes. With 90 seconds and a total of
  // 3 minutes this is 90 / 180, so the progress is 0.5.
  const float total = totalMinutes * 60;
  if (!(total > 0)) return std::nullopt;
  return std::clamp(time / total, 0.0f, 1.0f);
}

void PlayerSelectionManager::DrawGrowthBar(bool force) {
  const PlayerInfo* e = Selected();
  if (!e || !e->HasGrowthBar()) {
    HideGrowthBar();
    return;
  }
  const std::optional<float> progress = ReadGrowthProgress(e->creatureUniqueID);
  // Changes below 0.01 are skipped, measured from the last drawn value and not the last reading,
  // so slow growth still adds up: after 0.500, a reading of 0.506 is skipped and 0.512 is drawn. A
  // missing progress is never skipped, so the bar can be hidden.
  if (!force && lastGrowthProgress_ >= 0 && progress && std::abs(*progress - lastGrowthProgress_) < kGrowthRedrawStep)
    return;
  // Without a progress this becomes -1, which fails the ">= 0" test above and makes the next valid
  // reading draw whatever its value.
  lastGrowthProgress_ = progress.value_or(-1);
  Image* bar = growthProgressBar.get();
  Text* text = growthProgressText.get();
  SetShown(bar, progress.has_value());
  SetShown(text, progress.has_value());
  if (!progress) return;
  if (bar) {
    bar->SetFillAmount(*progress);
    bar->color = GrowthColor(*progress);
  }
  if (text) text->text = Local(growthProgressLabelText) + " " + Format("{0:P1}", *progress);
  if (showLanguageDebugInfo) Debug::Log("[Growth Display] {0}: {1:P1}", e->creatureUniqueID, *progress);
}

void PlayerSelectionManager::HideGrowthBar() {
  SetShown(growthProgressBar.get(), false);
  SetShown(growthProgressText.get(), false);
  lastGrowthProgress_ = -1;
}

void PlayerSelectionManager::ApplyGrowthBarToSelection() {
  const PlayerInfo* e = Selected();
  if (e && e->HasGrowthBar()) {
    DrawGrowthBar(false);
    // One routine serves all selections because it looks up the current entry on each pass. The
    // test for 0 keeps a second selection from starting another one beside it.
    if (growthRefresh_ == 0) growthRefresh_ = StartRoutine(GrowthRefresh());
  } else {
    HideGrowthBar();
    StopGrowthRefresh();
  }
}

void PlayerSelectionManager::StopGrowthRefresh() {
  if (growthRefresh_ != 0) StopRoutine(growthRefresh_);
  growthRefresh_ = 0;
}

Routine PlayerSelectionManager::GrowthRefresh() {
  while (true) {
    // The wait comes first because the caller has already drawn the bar before starting this
    // routine.
    co_await WaitForSeconds(std::max(growthUpdateInterval, kMinGrowthInterval));
    if (!ValidIndex(selectedPlayerIndex_)) break;
    DrawGrowthBar(false);
  }
  // Reached when the selection is no longer valid. Clearing the handle lets the next suitable
  // selection start a new routine.
  growthRefresh_ = 0;
}

void PlayerSelectionManager::SetupPlayerGrowthSystem(int playerIndex, std::string creatureUniqueID,
                                                     bool hasGrowthSystem) {
  // An invalid index is ignored without a log line. For a valid entry that is not selected the
  // values are only stored, and the bar picks them up when it is selected.
  if (!ValidIndex(playerIndex)) return;
  PlayerInfo& e = availablePlayers[static_cast<size_t>(playerIndex)];
  e.creatureUniqueID = std::move(creatureUniqueID);
  e.hasGrowthSystem = hasGrowthSystem;
  if (playerIndex != selectedPlayerIndex_) return;
  // The last drawn value belongs to the previous growth id, so it is dropped; otherwise a close
  // value under the new id would count as unchanged.
  lastGrowthProgress_ = -1;
  ApplyGrowthBarToSelection();
}

void PlayerSelectionManager::ForceUpdateGrowthDisplay() {
  const PlayerInfo* e = Selected();
  if (!e || !e->HasGrowthBar()) {
    Debug::LogWarning("[Growth Display] El player seleccionado no tiene sistema de crecimiento configurado");
    return;
  }
  // Forcing bypasses the 0.01 step, so the bar is redrawn even when the stored progress has not
  // moved.
  DrawGrowthBar(true);
}

void PlayerSelectionManager::ShowSelectedPlayerGrowthData() {
  const PlayerInfo* e = Selected();
  if (!e) {
    Debug::Log("[Growth Display] Ningún player seleccionado");
    return;
  }
  if (!e->HasGrowthBar()) {
    Debug::Log("[Growth Display] {0}: sin sistema de crecimiento", e->playerName);
    return;
  }
  PlayerPrefs* p = prefs();
  const std::string id = e->creatureUniqueID;
  const std::string timeKey = GrowthSaveKey(id, "TimeSeconds");
  if (!p || !p->HasKey(timeKey)) {
    Debug::Log("[Growth Display] {0} ('{1}'): sin datos guardados", e->playerName, id);
    return;
  }
  // Uses the same reading as the bar, so the reported progress matches what would be drawn. The
  // raw values next to it show why it may be absent, for example a total of 0.
  const std::optional<float> progress = ReadGrowthProgress(id);
  Debug::Log("[Growth Display] {0} ('{1}'): TimeSeconds {2:F1}, TotalGrowthTime {3:F1} min, Progreso {4}",
             e->playerName, id, p->GetFloat(timeKey, 0), p->GetFloat(GrowthSaveKey(id, "TotalGrowthTime"), 1),
             progress ? Format("{0:P1}", *progress) : std::string("sin valor"));
}

}  // namespace vel
