/*
 * Offers silver and gold rewarded ads and pays currency for them. Start launches a read of the
 * configuration row; once it is valid, SetUp initializes the ad service, wires the buttons and
 * loads the day's counters. A click then goes through ShowAd to OnReward, which counts the ad,
 * saves it as unpaid and starts ReadAndPay; only PayUnpaid changes the balance. Reads and payments
 * run as routines that overlap with clicks and events, so reading_ and paying_ keep them from
 * running twice, while isSystemReady bars showing and paying after a failed read.
 */
#include "progression/ad_mob_reward_manager.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "backend/database_manager.h"
#include "backend/database_request.h"
#include "backend/local_stores.h"
#include "platform/ads/ads_module.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/device_module.h"
#include "platform/http/http_module.h"
#include "platform/log/format.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vel {

namespace {

constexpr const char* kBlocked = " - SISTEMA BLOQUEADO";
// A closed ad may still report its reward a moment later; it is released after that.
constexpr float kClosedAdLingerSeconds = 3;

// The backend client's placeholder address: a reserved host that can never answer, so a build
// without a database configured has no ads rather than an error every minute.
bool NoDatabaseConfigured(const std::string& url) {
  // Cuts the host out of the address: what follows the scheme, up to the first port colon or
  // slash. An address without a scheme is taken from its start.
  const std::size_t scheme = url.find("://");
  std::string host = url.substr(scheme == std::string::npos ? 0 : scheme + 3);
  host = host.substr(0, host.find_first_of(":/"));
  constexpr std::string_view kReserved = ".invalid";
  // The size test must come first, or the subtraction would wrap around for a short host. For
  // db.invalid it is 10 >= 8, and the compare starts at 2.
  return host.size() >= kReserved.size() &&
         host.compare(host.size() - kReserved.size(), kReserved.size(), kReserved) == 0;
}

// Takes the pointer by value, so the routine itself keeps the ad alive through the wait after the
// slot has let go of it. The wait is in real time, so a changed game time scale does not stretch
// it.
Routine ReleaseLater(std::shared_ptr<RewardedAd> ad) {
  co_await WaitForSecondsRealtime(kClosedAdLingerSeconds);
  ad->Destroy();
}

}  // namespace

// Lists the settings and screen references only; run-time state such as isSystemReady and the
// daily counters is not shown to the visitor.
void AdMobRewardManager::Visit(FieldVisitor& v) {
  v("silverAdUnitId", silverAdUnitId);
  v("goldAdUnitId", goldAdUnitId);
  v("configTableName", configTableName);
  v("configId", configId);
  v("textUpdateInterval", textUpdateInterval);
  v("enableAutoTextUpdate", enableAutoTextUpdate);
  v("enableDebugLogs", enableDebugLogs);
  v("silverAdButton", silverAdButton);
  v("goldAdButton", goldAdButton);
  v("silverCounterText", silverCounterText);
  v("goldCounterText", goldCounterText);
  v("freeText", freeText);
  v("goldRewardText", goldRewardText);
  v("silverRewardText", silverRewardText);
}

// ---------------------------------------------------------------- instance

AdMobRewardManager* AdMobRewardManager::Instance(const Engine& engine) {
  // A manager counts only once its Awake has claimed isInstance_, and no longer when it or its
  // object is due for destruction. A duplicate never sets the flag, so it is not found here.
  for (AdMobRewardManager* m : engine.FindObjectsOfType<AdMobRewardManager>(true))
    if (m->isInstance_ && !m->destroyRequested() && !m->gameObject().destroyRequested()) return m;
  return nullptr;
}

void AdMobRewardManager::Awake() {
  AdMobRewardManager* existing = Instance(engine());
  if (existing && existing != this) {
    duplicate_ = true;
    // The menu loaded again brings its own buttons and labels: the live manager takes them over,
    // or the menu would show ad buttons that nothing serves.
    existing->AdoptScreenOf(*this);
    // Start and OnDestroy also run their checks on duplicate_, so this copy neither reads the
    // configuration nor undoes anything the live manager owns.
    engine().Destroy(&gameObject());
    return;
  }
  isInstance_ = true;
  engine().DontDestroyOnLoad(gameObject());
}

void AdMobRewardManager::AdoptScreenOf(const AdMobRewardManager& other) {
  silverAdButton = other.silverAdButton;
  goldAdButton = other.goldAdButton;
  silverCounterText = other.silverCounterText;
  goldCounterText = other.goldCounterText;
  freeText = other.freeText;
  goldRewardText = other.goldRewardText;
  silverRewardText = other.silverRewardText;
  // The adopted buttons have no listener of this manager yet. Before set-up they stay unwired
  // here, and SetUp wires them later.
  buttonsWired_ = false;
  if (setUpDone_) WireButtons();
  UpdateButtons();
}

void AdMobRewardManager::Start() {
  if (duplicate_) return;
  if (PlayerPrefs* p = prefs()) {
    // Unpaid ads are read back before the backend listener is added, so the first account event
    // already sees them. A stored 70 becomes 50 and a stored -3 becomes 0; 50 is also the highest
    // daily limit ReadAdConfigAnswer accepts.
    unpaid_[Silver] = std::clamp(p->GetInt(kSilverAdUnpaidKey, 0), 0, 50);
    unpaid_[Gold] = std::clamp(p->GetInt(kGoldAdUnpaidKey, 0), 0, 50);
  }
  if (DatabaseManager* db = backend()) {
    db->OnUserDataUpdated.Add(this, &AdMobRewardManager::HandleUserDataUpdated);
    // Remembered so that OnDestroy removes the listener from the very object it was added to,
    // whatever Find would return by then.
    listenedBackend_ = db;
  }
  // Draws the buttons as not ready until the first read has ended.
  UpdateButtons();
  StartRoutine(LoadConfiguration());
  if (enableAutoTextUpdate && textUpdateInterval > 0) StartRoutine(PeriodicReRead());
}

void AdMobRewardManager::OnDestroy() {
  if (duplicate_) return;
  isInstance_ = false;
  for (AdSlot& slot : slots_) {
    // Dropping the pointer is not enough while others may share the ad, so it is destroyed
    // explicitly first.
    if (slot.ad) slot.ad->Destroy();
    slot.ad.reset();
  }
  if (DatabaseManager* db = listenedBackend_.get())
    db->OnUserDataUpdated.Remove(this, &AdMobRewardManager::HandleUserDataUpdated);
}

void AdMobRewardManager::Info(const std::string& line) const {
  if (enableDebugLogs) Debug::Log(line);
}

// Null when the LocalStores module is not registered. The manager then still works, but starts
// each run with full counters and nothing unpaid.
PlayerPrefs* AdMobRewardManager::prefs() {
  LocalStores* stores = engine().GetModule<LocalStores>();
  return stores ? &stores->prefs() : nullptr;
}

RewardedAdService* AdMobRewardManager::ads() {
  AdsModule* module = engine().GetModule<AdsModule>();
  return module ? &module->service() : nullptr;
}

DatabaseManager* AdMobRewardManager::backend() { return DatabaseManager::Find(engine()); }

// ---------------------------------------------------------------- the configuration row

Routine AdMobRewardManager::ReadConfiguration() {
  if (reading_) {  // one read at a time: a second asker takes the running read's outcome
    co_await WaitWhile([this] { return reading_; });
    co_return;
  }
  reading_ = true;
  DatabaseManager* db = backend();
  HttpModule* http = engine().GetModule<HttpModule>();
  if (!db) {
    isSystemReady = false;
    Debug::LogError(std::string("[AdMob] DatabaseManager.Instance no encontrado") + kBlocked);
  } else if (db->supabaseUrl.empty() || db->supabaseAnonKey.empty()) {
    isSystemReady = false;
    Debug::LogError(
        std::string(db->supabaseUrl.empty() ? "[AdMob] supabaseUrl vacío" : "[AdMob] supabaseAnonKey vacío") +
        kBlocked);
  } else if (NoDatabaseConfigured(db->supabaseUrl)) {
    isSystemReady = false;
    // Said once per manager. The flag set below also keeps LoadConfiguration from logging its
    // error for a build that simply has no database.
    if (!reportedNoDatabase_) Info("[AdMob] Sin base de datos configurada: anuncios de recompensa deshabilitados");
    reportedNoDatabase_ = true;
  } else if (!http) {
    isSystemReady = false;
    Debug::LogError(std::string("[AdMob] Sin cliente HTTP") + kBlocked);
  } else {
    WebRequest request = MakeDatabaseRequest(
        db->connection(), {HttpMethod::Get, configTableName, AdConfigQuery(configId), std::nullopt, 10});
    http->client().Send(request);
    // The request is a local of this coroutine and lives across the wait, so capturing it by
    // reference holds.
    co_await WaitUntil([&request] { return request.isDone(); });
    if (request.result() != WebRequestResult::Success) {
      isSystemReady = false;
      Debug::LogError("[AdMob] Error al obtener configuración: " + request.error() + kBlocked);
      Debug::LogError(Format("[AdMob] Código de respuesta: {0}", request.responseCode()) + kBlocked);
    } else if (AdConfigReading reading = ReadAdConfigAnswer(request.text()); !reading.config) {
      isSystemReady = false;
      Debug::LogError("[AdMob] " + reading.error + kBlocked);
    } else {
      // Fields are replaced only by a row that passed every check. After a failed read the earlier
      // amounts and texts stay in place, and isSystemReady alone stops their use.
      silverRewardAmount = reading.config->silverRewardAmount;
      goldRewardAmount = reading.config->goldRewardAmount;
      maxAdsPerDay = reading.config->maxAdsPerDay;
      currentFreeText = reading.config->freeText;
      currentGoldRewardText = reading.config->goldRewardText;
      currentSilverRewardText = reading.config->silverRewardText;
      isSystemReady = true;
      // The row is read again every minute and before each reward: say so only when it changed.
      const std::string valid = Format("[AdMob] Configuración válida: {0} silver, {1} oro, {2} anuncios por día",
                                       silverRewardAmount, goldRewardAmount, maxAdsPerDay);
      if (valid != reportedConfiguration_) Info(valid);
      reportedConfiguration_ = valid;
    }
  }
  if (!isSystemReady) reportedConfiguration_.clear();  // valid again later is news again
  reading_ = false;
}

// The first read after Start. If it fails, set-up is left to PeriodicReRead, which tries again
// after each interval.
Routine AdMobRewardManager::LoadConfiguration() {
  co_await ReadConfiguration();
  if (!isSystemReady) {
    if (!reportedNoDatabase_) Debug::LogError("[AdMob] Sistema bloqueado: anuncios deshabilitados");
    UpdateButtons();
    co_return;
  }
  SetUp();
  PayUnpaid();
}

// Reads on also while the system is not ready, so that it comes back with the database.
Routine AdMobRewardManager::PeriodicReRead() {
  while (enableAutoTextUpdate && textUpdateInterval > 0) {
    // Waits before reading, because LoadConfiguration makes the first read. Both settings are
    // looked at again on each pass, so switching the updates off ends the loop after the pass in
    // progress.
    co_await WaitForSeconds(textUpdateInterval);
    co_await ReadConfiguration();
    if (!isSystemReady) continue;
    // Reached when the first read failed and a later one succeeded.
    if (!setUpDone_) SetUp();
    if (StartNewDayIfNeeded()) UpdateButtons();
    PayUnpaid();
  }
}

Routine AdMobRewardManager::ReadAndPay() {
  // Held during the read, so that rewards and account events arriving meanwhile do not start a
  // second routine. They only raise unpaid_, and the PayUnpaid at the end picks them up.
  paying_ = true;
  co_await ReadConfiguration();
  if (!isSystemReady)
    Debug::LogError("[AdMob] Recompensa bloqueada: la configuración no es válida; se pagará cuando lo sea");
  // Must be cleared before PayUnpaid, which returns at once while it is set. After a failed read
  // PayUnpaid returns too, and the unpaid ads stay stored.
  paying_ = false;
  PayUnpaid();
}

void AdMobRewardManager::ForceRefreshTexts() {
  if (isSystemReady && !paying_) StartRoutine(ReadAndPay());
}

// ---------------------------------------------------------------- set-up

void AdMobRewardManager::SetUp() {
  // Set first: SaveDailyCounters, called through LoadDailyCounters below, writes the dates and
  // counters only when this is true.
  setUpDone_ = true;
  if (enableDebugLogs) {
    Debug::Log("[AdMob] Botón silver: {0}, botón oro: {1}, contador silver: {2}, contador oro: {3}",
               static_cast<bool>(silverAdButton), static_cast<bool>(goldAdButton), static_cast<bool>(silverCounterText),
               static_cast<bool>(goldCounterText));
    if (!silverCounterText) Debug::LogError("[AdMob] silverCounterText no asignado");
    if (!goldCounterText) Debug::LogError("[AdMob] goldCounterText no asignado");
  }
  if (RewardedAdService* service = ads()) {
    try {
      // Ads are requested only once the service reports that it is initialized. The callback holds
      // a Ref instead of this, so an answer that comes after the manager is gone does nothing.
      service->Initialize([self = Ref<AdMobRewardManager>(this)](const InitializationStatus&) {
        if (!self) return;
        self->LoadAd(Silver);
        self->LoadAd(Gold);
      });
    } catch (const std::exception& e) {
      Debug::LogError(std::string("[AdMob] Error al inicializar anuncios: ") + e.what());
    }
  } else {
    Debug::LogWarning("[AdMob] Sin servicio de anuncios");
  }
  WireButtons();
  // Comes before UpdateButtons, which would otherwise draw the counters as they were before
  // today's values were read.
  LoadDailyCounters();
  UpdateButtons();
}

void AdMobRewardManager::WireButtons() {
  if (buttonsWired_) return;  // a reload of the configuration must not add a second listener
  buttonsWired_ = true;
  const Ref<AdMobRewardManager> self(this);
  if (Button* b = silverAdButton.get())
    b->onClick.AddListener([self] {
      if (self) self->ShowRewardedAd("silver");
    });
  if (Button* b = goldAdButton.get())
    b->onClick.AddListener([self] {
      if (self) self->ShowRewardedAd("gold");
    });
}

// ---------------------------------------------------------------- ads

void AdMobRewardManager::LoadAd(Kind kind) {
  AdSlot& slot = slots_[kind];
  if (slot.ad) slot.ad->Destroy();
  slot.ad.reset();
  RewardedAdService* service = ads();
  if (!service) return;
  // Numbered before the call, so even an answer given inside Load matches. If load 7 is overtaken
  // by load 8, the answer carrying 7 no longer equals slot.load and OnAdLoaded destroys its ad.
  // Both kinds draw from one sequence.
  const std::uint64_t load = slot.load = ++nextLoad_;
  try {
    service->Load(UnitOf(kind), [self = Ref<AdMobRewardManager>(this), kind, load](std::shared_ptr<RewardedAd> ad,
                                                                                   std::optional<AdError> error) {
      if (self) {
        self->OnAdLoaded(kind, load, std::move(ad), error ? error->message : "sin anuncio");
      } else if (ad) {
        // The manager is gone and no slot will own this ad, so it is released here.
        ad->Destroy();
      }
    });
  } catch (const std::exception& e) {
    // An exception ends like a failed load: flag cleared and button redrawn.
    Debug::LogError(Format("[AdMob] Error al cargar anuncio {0}: {1}", NameOf(kind), e.what()));
    LoadedFlag(kind) = false;
    UpdateButtons();
  }
}

void AdMobRewardManager::OnAdLoaded(Kind kind, std::uint64_t load, std::shared_ptr<RewardedAd> ad,
                                    const std::string& error) {
  AdSlot& slot = slots_[kind];
  if (load != slot.load) {  // overtaken by a newer load
    if (ad) ad->Destroy();
    return;
  }
  if (!ad) {
    Debug::LogError(Format("[AdMob] Error al cargar anuncio {0}: {1}", NameOf(kind), error));
    LoadedFlag(kind) = false;
    UpdateButtons();
    return;
  }
  slot.ad = ad;
  LoadedFlag(kind) = true;
  const Ref<AdMobRewardManager> self(this);
  ad->onAdFullScreenContentOpened.Add([self, kind] {
    if (self) self->Info(Format("[AdMob] Anuncio {0} abierto", NameOf(kind)));
  });
  // Closing and failing to show both end in OnAdGone, so either way the next ad is requested.
  ad->onAdFullScreenContentClosed.Add([self, kind] {
    if (self) self->OnAdGone(kind);
  });
  ad->onAdFullScreenContentFailed.Add([self, kind](const AdError& e) {
    if (!self) return;
    Debug::LogError(Format("[AdMob] Error al mostrar anuncio {0}: {1}", NameOf(kind), e.message));
    self->OnAdGone(kind);
  });
  Info(Format("[AdMob] Anuncio {0} cargado", NameOf(kind)));
  UpdateButtons();
}

void AdMobRewardManager::OnAdGone(Kind kind) {
  // Moving the pointer out empties the slot before LoadAd runs. Otherwise LoadAd would destroy the
  // ad at once, and a reward reported just after closing could be lost.
  if (std::shared_ptr<RewardedAd> shown = std::move(slots_[kind].ad)) StartRoutine(ReleaseLater(std::move(shown)));
  LoadAd(kind);
}

void AdMobRewardManager::ShowRewardedAd(std::string adType) {
  if (adType != "silver" && adType != "gold") return;
  if (!isSystemReady) {
    Debug::LogError("[AdMob] Sistema no listo: no se puede mostrar el anuncio");
    return;
  }
  ShowAd(adType == "gold" ? Gold : Silver);
}

void AdMobRewardManager::ShowAd(Kind kind) {
  // Checked before the limit, so a click after midnight draws on the new day's ads instead of
  // yesterday's zero.
  if (StartNewDayIfNeeded()) UpdateButtons();
  if (Remaining(kind) <= 0) {
    Debug::Log(Format("[AdMob] Límite diario de anuncios {0} alcanzado", NameOf(kind)));
    return;
  }
  AdSlot& slot = slots_[kind];
  // A loaded ad can stop being showable, so the ad itself is asked as well as the flag.
  if (!LoadedFlag(kind) || !slot.ad || !slot.ad->CanShowAd()) {
    Debug::Log(Format("[AdMob] El anuncio {0} no está listo; cargando otro", NameOf(kind)));
    LoadAd(kind);
    return;
  }
  // The shown ad is spent: the button waits for the next one.
  LoadedFlag(kind) = false;
  auto paid = std::make_shared<bool>(false);  // one reward per shown ad
  // The flag is shared by pointer, so copies of this callback see the same value, and a second
  // report for the same ad is ignored.
  slot.ad->Show([self = Ref<AdMobRewardManager>(this), kind, paid](const Reward&) {
    if (*paid || !self) return;
    *paid = true;
    self->OnReward(kind);
  });
  UpdateButtons();
}

// ---------------------------------------------------------------- rewards

void AdMobRewardManager::OnReward(Kind kind) {
  Info(Format("[AdMob] Recompensa obtenida: anuncio {0}", NameOf(kind)));
  // An ad watched across midnight counts against the new day: with a limit of 5, yesterday's 0
  // becomes 5 here and 4 below.
  StartNewDayIfNeeded();
  // Counted against the day once, now; kept until it is paid.
  Remaining(kind) = std::max(0, Remaining(kind) - 1);
  unpaid_[kind] = std::min(unpaid_[kind] + 1, 50);
  // Saved before the read and the payment, so quitting in between loses neither the count nor the
  // reward owed.
  SaveDailyCounters();
  UpdateButtons();
  // With a ReadAndPay already running, its closing PayUnpaid covers this ad too.
  if (!paying_) StartRoutine(ReadAndPay());
}

void AdMobRewardManager::PayUnpaid() {
  // Called after each successful read as well, so it must cost nothing when no ad is owed.
  if (paying_ || !isSystemReady || (unpaid_[Silver] == 0 && unpaid_[Gold] == 0)) return;
  DatabaseManager* db = backend();
  if (!db || !db->currentUser()) {
    Debug::LogWarning(
        Format("[AdMob] Sin cuenta activa: {0} recompensas de silver y {1} de oro se pagarán cuando la haya",
               unpaid_[Silver], unpaid_[Gold]));
    return;
  }
  paying_ = true;  // the balance events raised below must not start another payment
  for (Kind kind : {Silver, Gold}) {
    // With 12 unpaid and a limit of 5, 5 are paid and the other 7 are dropped.
    unpaid_[kind] = std::min(unpaid_[kind], maxAdsPerDay);  // at most a day's worth
    while (unpaid_[kind] > 0) {
      const int before = kind == Gold ? db->GetOroValue() : db->GetSilverValue();
      if (kind == Gold) {
        db->AddOro(goldRewardAmount);
      } else {
        db->AddSilver(silverRewardAmount);
      }
      const int after = kind == Gold ? db->GetOroValue() : db->GetSilverValue();
      // Success is judged by the balance itself. With a gold reward of 4, a move from 10 to 14
      // takes one ad off unpaid_; an unchanged balance leaves the rest of this kind for a later
      // try, and the loop goes on with the other kind.
      if (after == before) {
        Debug::LogError(Format("[AdMob] La recompensa {0} no se pudo añadir; queda guardada", NameOf(kind)));
        break;
      }
      --unpaid_[kind];
      Info(Format("[AdMob] Recompensa pagada: {0} {1}", kind == Gold ? goldRewardAmount : silverRewardAmount,
                  kind == Gold ? "oro" : "silver"));
    }
  }
  paying_ = false;
  SaveDailyCounters();
  UpdateButtons();
}

void AdMobRewardManager::HandleUserDataUpdated(const UserRef& user) {
  // Pays what was kept while no account was there. The events raised by AddOro and AddSilver
  // arrive with paying_ set and are ignored.
  if (user && !paying_ && (unpaid_[Silver] > 0 || unpaid_[Gold] > 0)) StartRoutine(ReadAndPay());
}

// ---------------------------------------------------------------- daily counters

std::string AdMobRewardManager::TodayKey() { return ToString(DeviceOf(engine()).now(), "yyyy-MM-dd"); }

void AdMobRewardManager::LoadDailyCounters() {
  currentDateKey = TodayKey();
  PlayerPrefs* p = prefs();
  auto load = [&](const char* dateKey, const char* remainingKey) {
    // A stored date other than today, or no preferences at all, gives the full allowance. Each
    // kind has its own date key.
    if (!p || p->GetString(dateKey) != currentDateKey) return maxAdsPerDay;
    // Preferences can be edited: never more than the day allows.
    return std::clamp(p->GetInt(remainingKey, maxAdsPerDay), 0, maxAdsPerDay);
  };
  silverAdsRemaining = load(kSilverAdDateKey, kSilverAdRemainingKey);
  goldAdsRemaining = load(kGoldAdDateKey, kGoldAdRemainingKey);
  // Writes today's date back at once, so a restart on the same day finds matching keys.
  SaveDailyCounters();
}

bool AdMobRewardManager::StartNewDayIfNeeded() {
  // Before set-up currentDateKey is still empty and would pass for an old day, and maxAdsPerDay
  // may not have been read.
  if (!setUpDone_) return false;
  const std::string today = TodayKey();
  if (today == currentDateKey) return false;
  Info("[AdMob] Nuevo día: contadores diarios reiniciados");
  currentDateKey = today;
  silverAdsRemaining = goldAdsRemaining = maxAdsPerDay;
  SaveDailyCounters();
  return true;
}

void AdMobRewardManager::SaveDailyCounters() {
  PlayerPrefs* p = prefs();
  if (!p) return;
  // Before set-up the counters are still zero; saving them would overwrite the real ones. Unpaid
  // ads are valid from Start on and are written either way.
  if (setUpDone_) {
    p->SetString(kSilverAdDateKey, currentDateKey);
    p->SetInt(kSilverAdRemainingKey, silverAdsRemaining);
    p->SetString(kGoldAdDateKey, currentDateKey);
    p->SetInt(kGoldAdRemainingKey, goldAdsRemaining);
  }
  p->SetInt(kSilverAdUnpaidKey, unpaid_[Silver]);
  p->SetInt(kGoldAdUnpaidKey, unpaid_[Gold]);
  if (!p->Save()) Debug::LogError("[AdMob] Los contadores de anuncios no se pudieron guardar");
}

void AdMobRewardManager::ResetDailyLimits() {
#ifdef VELDARRA_DEVELOPMENT
  // Refills the day's ads only; rewards still owed are left alone.
  silverAdsRemaining = goldAdsRemaining = maxAdsPerDay;
  SaveDailyCounters();
  UpdateButtons();
#else
  Debug::LogWarning("[AdMob] ResetDailyLimits solo está disponible en builds de desarrollo");
#endif
}

void AdMobRewardManager::ForceReloadConfig() {
#ifdef VELDARRA_DEVELOPMENT
  // Runs the whole set-up again on success: new ads are loaded and the counters read back, while
  // buttonsWired_ keeps the listeners single.
  StartRoutine(LoadConfiguration());
#else
  Debug::LogWarning("[AdMob] ForceReloadConfig solo está disponible en builds de desarrollo");
#endif
}

// ---------------------------------------------------------------- drawing

void AdMobRewardManager::DrawButton(Kind kind, Button* button, Text* counter) {
  const int remaining = Remaining(kind);
  const bool loaded = LoadedFlag(kind);
  // Remaining ads, then the limit, as in "3 - 5". Drawn before the button test, so a counter works
  // without its button.
  if (counter) counter->text = Format("{0} - {1}", remaining, maxAdsPerDay);
  if (!button) return;
  button->SetInteractable(remaining > 0 && loaded && isSystemReady);
  // The label may sit on the button's own object or on a child.
  Text* label = button->gameObject().GetComponent<Text>();
  if (!label) label = button->gameObject().GetComponentInChildren<Text>(true);
  if (!label) return;
  // The first reason that applies wins: with no ads remaining the label gives the limit even if an
  // ad is loaded.
  label->text = !isSystemReady   ? "Sistema no listo"
                : remaining <= 0 ? "Límite alcanzado"
                : loaded         ? "Ver Anuncio"
                                 : "Cargando...";
}

void AdMobRewardManager::UpdateButtons() {
  // Unassigned references come out as null here and are skipped one by one, so a menu with only
  // some of the labels still works.
  DrawButton(Silver, silverAdButton.get(), silverCounterText.get());
  DrawButton(Gold, goldAdButton.get(), goldCounterText.get());
  if (Text* t = freeText.get()) t->text = currentFreeText;
  if (Text* t = goldRewardText.get()) t->text = currentGoldRewardText;
  if (Text* t = silverRewardText.get()) t->text = currentSilverRewardText;
}

}  // namespace vel
