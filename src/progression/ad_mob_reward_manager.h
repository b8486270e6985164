#pragma once
// The menu's rewarded ads for currency: a silver ad and a gold ad, each paying its amount within
// a daily limit, with amounts, limit and texts from the database's configuration row.
#include <memory>
#include <optional>
#include <string>

#include "backend/user_data.h"
#include "platform/ads/rewarded_ad_service.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "progression/ad_reward_config.h"

namespace vel {

class Button;
class DatabaseManager;
class Engine;
class PlayerPrefs;
class Text;

// Local preference keys of the daily counters, and of the ads watched but not paid yet.
inline constexpr const char* kSilverAdDateKey = "SecureSilverAdDate";
inline constexpr const char* kSilverAdRemainingKey = "SecureSilverAdRemaining";
inline constexpr const char* kGoldAdDateKey = "SecureGoldAdDate";
inline constexpr const char* kGoldAdRemainingKey = "SecureGoldAdRemaining";
inline constexpr const char* kSilverAdUnpaidKey = "SecureSilverAdUnpaid";
inline constexpr const char* kGoldAdUnpaidKey = "SecureGoldAdUnpaid";

// One instance lives across scene loads. Until the configuration row has been read and found
// valid it offers no ad. A watched ad is counted against the day at once and paid through the
// backend client once the row has been read again and an account is there; until then it is
// kept, across quits too, and never paid twice.
class AdMobRewardManager : public Component {
public:
  // ---- Settings ----
  std::string silverAdUnitId = kTestRewardedAdUnitId;
  std::string goldAdUnitId = kTestRewardedAdUnitId;
  std::string configTableName = "ad_reward_config";
  std::string configId = "default";
  float textUpdateInterval = 60;
  bool enableAutoTextUpdate = true;
  bool enableDebugLogs = true;
  Ref<Button> silverAdButton, goldAdButton;
  Ref<Text> silverCounterText, goldCounterText;
  Ref<Text> freeText, goldRewardText, silverRewardText;

  // ---- Run-time state ----
  bool isSystemReady = false;
  int silverRewardAmount = 0;
  int goldRewardAmount = 0;
  int maxAdsPerDay = 0;
  std::string currentFreeText = "Free!";
  std::string currentGoldRewardText = "Get 4 Gold";
  std::string currentSilverRewardText = "Get 75 Silver";
  bool isSilverAdLoaded = false;
  bool isGoldAdLoaded = false;
  int silverAdsRemaining = 0;
  int goldAdsRemaining = 0;
  std::string currentDateKey;

  // The live manager of this engine, or null.
  static AdMobRewardManager* Instance(const Engine& engine);

  // "silver" or "gold"; anything else does nothing.
  void ShowRewardedAd(std::string adType);
  void ShowSilverAd() { ShowRewardedAd("silver"); }
  void ShowGoldAd() { ShowRewardedAd("gold"); }
  void ForceRefreshTexts();
  // Development builds only.
  void ResetDailyLimits();
  void ForceReloadConfig();

  // Ads watched and not paid yet, per kind.
  int unpaidSilverAds() const { return unpaid_[0]; }
  int unpaidGoldAds() const { return unpaid_[1]; }
  bool configurationReadRunning() const { return reading_; }

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

private:
  enum Kind { Silver = 0, Gold = 1 };
  struct AdSlot {
    std::shared_ptr<RewardedAd> ad;
    std::uint64_t load = 0;  // a load's answer counts only while it is the latest
  };

  void Info(const std::string& line) const;
  PlayerPrefs* prefs();
  RewardedAdService* ads();
  DatabaseManager* backend();
  static const char* NameOf(Kind kind) { return kind == Gold ? "gold" : "silver"; }
  bool& LoadedFlag(Kind kind) { return kind == Gold ? isGoldAdLoaded : isSilverAdLoaded; }
  int& Remaining(Kind kind) { return kind == Gold ? goldAdsRemaining : silverAdsRemaining; }
  const std::string& UnitOf(Kind kind) const { return kind == Gold ? goldAdUnitId : silverAdUnitId; }

  Routine ReadConfiguration();
  Routine LoadConfiguration();
  Routine PeriodicReRead();
  void AfterRead();
  void SetUp();
  void WireButtons();
  void AdoptScreenOf(const AdMobRewardManager& other);
  void LoadAd(Kind kind);
  void OnAdLoaded(Kind kind, std::uint64_t load, std::shared_ptr<RewardedAd> ad, const std::string& error);
  void ShowAd(Kind kind);
  void OnAdGone(Kind kind);
  void OnReward(Kind kind);
  Routine ReadAndPay();
  void PayUnpaid();
  void LoadDailyCounters();
  void SaveDailyCounters();
  bool StartNewDayIfNeeded();
  std::string TodayKey();
  void UpdateButtons();
  void DrawButton(Kind kind, Button* button, Text* counter);
  void HandleUserDataUpdated(const UserRef& user);

  bool duplicate_ = false;
  bool isInstance_ = false;
  bool setUpDone_ = false;
  bool reading_ = false;
  bool paying_ = false;
  bool buttonsWired_ = false;
  bool reportedNoDatabase_ = false;
  std::string reportedConfiguration_;  // the last "Configuración válida" line logged
  int unpaid_[2] = {0, 0};
  AdSlot slots_[2];
  std::uint64_t nextLoad_ = 0;
  Ref<DatabaseManager> listenedBackend_;
};

}  // namespace vel
