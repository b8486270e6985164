// The selection screen's rewarded ad: one count for the whole screen, and at the required count
// every locked dinosaur is playable until the screen loads its purchase states again.
#include <algorithm>
#include <exception>

#include "frontend/player_selection_manager.h"
#include "platform/ads/ads_module.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/format.h"
#include "platform/log/log.h"

namespace vel {

namespace {

// How long a closed ad may still report its reward.
constexpr float kLateReportSeconds = 3;
// A failed load is tried again this many times, waiting longer each time.
constexpr int kLoadRetries = 3;
constexpr float kLoadRetryStepSeconds = 5;

void Show(Component* c, bool shown) {
  if (c) c->gameObject().SetActive(shown);
}

}  // namespace

RewardedAdService* PlayerSelectionManager::adService() {
  AdsModule* module = engine().GetModule<AdsModule>();
  return module ? &module->service() : nullptr;
}

void PlayerSelectionManager::StartAds() {
  if (Button* b = tryButton.get()) {
    b->onClick.AddListener([self = Ref<PlayerSelectionManager>(this)] {
      if (self) self->WatchAdForPlayer();
    });
  }
  RewardedAdService* service = adService();
  if (!service) {
    DebugLine("Sin servicio de anuncios: el desbloqueo por anuncios no está disponible");
    return;
  }
  try {
    // Loading waits for the service to report that it is initialised; the Ref makes a report after
    // the screen is gone do nothing.
    service->Initialize([self = Ref<PlayerSelectionManager>(this)](const InitializationStatus&) {
      if (self) self->LoadAd();
    });
  } catch (const std::exception& e) {
    Debug::LogError(Format("Error al cargar anuncio: {0}", e.what()));
  }
}

void PlayerSelectionManager::LoadAd() {
  // Releases the held ad before asking for another. A closed ad still waiting for its reward sits
  // in closedAd_ and is untouched.
  if (rewardedAd_) rewardedAd_->Destroy();
  rewardedAd_.reset();
  RewardedAdService* service = adService();
  if (!service) return;
  // Each load takes a new number, and its answer carries it. If load 4 is asked for while load 3
  // is still running, the answer of 3 no longer matches adLoad_ and is discarded.
  const std::uint64_t load = ++adLoad_;
  try {
    service->Load(rewardedAdUnitId, [self = Ref<PlayerSelectionManager>(this), load](std::shared_ptr<RewardedAd> ad,
                                                                                     std::optional<AdError> error) {
      if (self) {
        self->OnAdLoaded(load, std::move(ad), error ? error->message : "sin anuncio");
      } else if (ad) {
        // The screen is gone, so nobody else would release this ad.
        ad->Destroy();
      }
    });
  } catch (const std::exception& e) {
    // A throw is handled like a failed answer: its number is passed along, so it reaches the same
    // retry logic.
    OnAdLoaded(load, nullptr, e.what());
  }
}

void PlayerSelectionManager::OnAdLoaded(std::uint64_t load, std::shared_ptr<RewardedAd> ad, const std::string& error) {
  if (load != adLoad_) {  // overtaken by a newer load
    if (ad) ad->Destroy();
    return;
  }
  if (!ad) {
    Debug::LogError(Format("Error al cargar anuncio: {0}", error));
    isAdLoaded = false;
    // Without an ad the try button stays locked for the rest of the visit: try a few more times.
    if (adLoadFailures_ < kLoadRetries) {
      // The first three failures in a row plan a retry after 5, 10 and 15 seconds, the fourth
      // plans none; a successful load sets the count back to 0.
      ++adLoadFailures_;
      StartRoutine(LoadAfter(kLoadRetryStepSeconds * static_cast<float>(adLoadFailures_)));
    }
    RedrawPurchaseControls();
    return;
  }
  rewardedAd_ = std::move(ad);
  isAdLoaded = true;
  adLoadFailures_ = 0;
  const Ref<PlayerSelectionManager> self(this);
  rewardedAd_->onAdFullScreenContentOpened.Add([self] {
    if (self) self->adOpenedSuccessfully = true;
  });
  rewardedAd_->onAdFullScreenContentClosed.Add([self] {
    if (self) self->OnAdClosed();
  });
  rewardedAd_->onAdFullScreenContentFailed.Add([self](const AdError& e) {
    if (self) self->OnAdFailedToShow(e.message);
  });
  RedrawPurchaseControls();
}

Routine PlayerSelectionManager::LoadAfter(float seconds) {
  co_await WaitForSeconds(seconds);
  LoadAd();
}

// isAdLoaded alone is not enough: after a close it is still true while rewardedAd_ has been moved
// away.
bool PlayerSelectionManager::IsAdReady() const { return isAdLoaded && rewardedAd_ && rewardedAd_->CanShowAd(); }

void PlayerSelectionManager::WatchAdForPlayer() {
  // The second condition covers the frame between the last counted ad and AfterCount, when the
  // count stands at its limit.
  if (isShowingAd || globalAdsWatched >= requiredAdsCount) return;
  // The three flags describe one show and must be cleared before it, or a reward reported for the
  // previous ad would count for this one.
  rewardGranted = false;
  adOpenedSuccessfully = false;
  userEarnedRewardCallbackReceived = false;
  if (!IsAdReady()) {
    DebugLine("STATUS: Anuncio no disponible. Cargando...");
    LoadAd();
    return;
  }
  isShowingAd = true;
  // The reward callback names its show: a report of an earlier ad never counts for this one.
  const std::uint64_t show = ++adShow_;
  rewardedAd_->Show([self = Ref<PlayerSelectionManager>(this), show](const Reward& reward) {
    if (self) self->OnAdReward(show, reward);
  });
  RedrawPurchaseControls();
}

void PlayerSelectionManager::OnAdReward(std::uint64_t show, const Reward& reward) {
  if (show != adShow_) return;
  DebugLine(Format("Recompensa del anuncio: {0} {1}", reward.type, reward.amount));
  userEarnedRewardCallbackReceived = true;
  // While the ad is open the report is just noted and OnAdClosed counts it; once it has closed, a
  // late report is counted here. rewardGranted keeps the two paths from counting one ad twice.
  if (!isShowingAd && !rewardGranted) CountAd();
}

void PlayerSelectionManager::OnAdClosed() {
  isShowingAd = false;
  // The next load must not release the closed ad while its reward may still be reported.
  closedAd_ = std::move(rewardedAd_);
  if (!userEarnedRewardCallbackReceived) {
    StartRoutine(WaitForLateReport(adShow_));
  } else {
    if (!rewardGranted) CountAd();
  }
  // The next load can start during the wait for a late reward, 2 seconds against 3, which works
  // because the closed ad has its own slot.
  StartRoutine(LoadAfter(2));
  RedrawPurchaseControls();
}

void PlayerSelectionManager::OnAdFailedToShow(const std::string& message) {
  Debug::LogError(Format("Error al mostrar anuncio: {0}", message));
  isShowingAd = false;
  LoadAd();
}

// Only the service's reward report counts: an ad that opened and closed without one is no
// reward. The wait counts real frames, so it also ends while the game stands still.
Routine PlayerSelectionManager::WaitForLateReport(std::uint64_t show) {
  float elapsed = 0;
  while (!userEarnedRewardCallbackReceived && elapsed < kLateReportSeconds) {
    co_await NextFrame();
    elapsed += engine().time().unscaledDeltaTime;
  }
  // A newer show has reset the flag, which now speaks for that ad, so this wait must not read it.
  if (show != adShow_) co_return;
  if (userEarnedRewardCallbackReceived) {
    if (!rewardGranted) CountAd();
  } else {
    DebugLine(adOpenedSuccessfully ? "STATUS: Anuncio cerrado sin recompensa: no cuenta"
                                   : "STATUS: El anuncio no se abrió: no cuenta");
  }
  if (closedAd_) closedAd_->Destroy();
  closedAd_.reset();
}

void PlayerSelectionManager::CountAd() {
  if (rewardGranted) return;
  rewardGranted = true;
  // The limit keeps the count at requiredAdsCount: with 3 required, 2 becomes 3 and stays there
  // until UnlockAll sets it to 0.
  globalAdsWatched = std::min(globalAdsWatched + 1, requiredAdsCount);
  StartRoutine(AfterCount());
}

Routine PlayerSelectionManager::AfterCount() {
  // The count is already raised here; the redraw, the events and a possible unlock follow one
  // frame later.
  co_await NextFrame();
  if (globalAdsWatched >= requiredAdsCount) {
    UnlockAll();
    co_return;
  }
  RedrawAdCounter();
  RedrawPurchaseControls();
  const int needed = requiredAdsCount - globalAdsWatched;
  DebugLine(Format("STATUS: Te faltan {0} anuncios", needed));
  if (const PlayerInfo* e = Selected()) OnAdWatched.Invoke(e->playerName, globalAdsWatched, needed);
}

void PlayerSelectionManager::UnlockAll() {
  // Reset before the redraws, so they see no count in progress and hide the counter.
  globalAdsWatched = 0;
  for (PlayerInfo& e : availablePlayers)
    if (e.CanUseTrial()) e.SetTemporarilyUnlocked(true);
  RedrawPurchaseControls();
  RedrawAdCounter();
  const PlayerInfo* e = Selected();
  if (e && connectButton) {
    connectButton->SetInteractable(e->IsAvailableToPlay());
    if (e->IsAvailableToPlay()) WriteSelection(*e);
  }
  DebugLine("STATUS: " + Local(temporarilyUnlockedText));
  if (e && e->IsTemporarilyUnlocked()) OnPlayerTemporarilyUnlocked.Invoke(e->playerName);
}

void PlayerSelectionManager::ResetTrialState() {
  globalAdsWatched = 0;
  for (PlayerInfo& e : availablePlayers) e.SetTemporarilyUnlocked(false);
  if (Selected()) {
    RedrawPurchaseControls();
    RedrawAdCounter();
  }
}

// Entries unlocked by ads still count as left, because that unlock is temporary; a purchase alone
// takes a locked entry off.
bool PlayerSelectionManager::LockedOnesLeft() const {
  return std::any_of(availablePlayers.begin(), availablePlayers.end(),
                     [](const PlayerInfo& e) { return e.IsLocked() && !e.IsPurchased(); });
}

void PlayerSelectionManager::RedrawTryButton() {
  Button* button = tryButton.get();
  const PlayerInfo* e = Selected();
  if (!button || !e) return;
  const bool counting = globalAdsWatched >= 1 && globalAdsWatched < requiredAdsCount;
  const bool lockedLeft = LockedOnesLeft();
  const bool ready = IsAdReady();
  // A free entry shows the button just while a count is in progress and something is left to
  // unlock; a locked one also shows it before the first ad. With 3 required and 1 watched, a free
  // dinosaur still offers the button if another is locked and unowned.
  const bool shown = !e->IsLocked() ? counting && lockedLeft : e->CanUseTrial() || (counting && lockedLeft);
  Show(button, shown);
  if (!shown) return;
  button->SetInteractable(ready && globalAdsWatched < requiredAdsCount && !isShowingAd);
  Text* label = ButtonLabel(tryButtonTextComponent, tryButton);
  if (!label) return;
  label->text = Local(globalAdsWatched >= requiredAdsCount ? temporarilyUnlockedText
                      : globalAdsWatched == 0              ? tryButtonText
                                                           : watchAdText);
  // Cyan is for a selected entry that needs no unlocking itself; otherwise white or gray tells
  // whether an ad is ready.
  if (!e->IsLocked() || (counting && e->IsTemporarilyUnlocked()))
    label->color = Color::cyan;
  else
    label->color = ready && globalAdsWatched < requiredAdsCount ? Color::white : Color::gray;
}

void PlayerSelectionManager::RedrawAdCounter() {
  Text* counter = adCounterText.get();
  if (!counter) return;
  const PlayerInfo* e = Selected();
  const bool counting = globalAdsWatched >= 1 && globalAdsWatched < requiredAdsCount;
  const bool shown = e && counting && (LockedOnesLeft() || e->CanUseTrial());
  Show(counter, shown);
  if (!shown) return;
  const int needed = requiredAdsCount - globalAdsWatched;
  counter->text = Format("x{0} {1}", needed, Local(adCounterFormatText));
  // With 3 required the first ad leaves 2, shown as x2 in yellow, and the second leaves x1 in red;
  // larger remainders are white.
  counter->color = needed == 2 ? Color::yellow : needed == 1 ? Color::red : Color::white;
}

void PlayerSelectionManager::ReleaseAds() {
  // Either slot can hold an ad: closedAd_ keeps one after closing while rewardedAd_ may already
  // have the next.
  for (std::shared_ptr<RewardedAd>* ad : {&rewardedAd_, &closedAd_}) {
    if (*ad) (*ad)->Destroy();
    ad->reset();
  }
}

}  // namespace vel
