#pragma once
// The daily missions' records: a catalogue entry (scene data) and the saved progress of one
// mission.
#include <string>
#include <vector>

#include "common/localized_text.h"
#include "platform/core/asset.h"
#include "platform/core/game_object.h"
#include "platform/math/color.h"

namespace vel {

enum class MissionType { Collection = 0, PlayTime = 1, Maturity = 2 };

struct MissionData {
  std::string missionId;
  LocalizedText missionTitle;
  LocalizedText missionDescription;
  MissionType missionType = MissionType::Collection;
  int requiredAmount = 10;         // items to collect
  float requiredTimeMinutes = 15;  // minutes to play in one go
  int goldReward = 50;
  int silverReward = 200;
  Color missionColor = Color(1, 1, 1, 1);
  int dayOfWeek = -1;  // -1 any day, else Sunday 0 .. Saturday 6
  Asset<GameObject> collectablePrefab;
  std::string spawnPointTag = "MissionSpawn";
  Asset<GameObject> spawnPointPrefab;
  std::string requiredPlayerPrefab;  // maturity only: the dinosaur to play; empty for any

  const std::string& GetLocalizedTitle(SupportedLanguage language) const { return missionTitle.GetText(language); }
  const std::string& GetLocalizedDescription(SupportedLanguage language) const {
    return missionDescription.GetText(language);
  }

  template <class V>
  void Visit(V& v) {
    v("missionId", missionId);
    v("missionTitle", missionTitle);
    v("missionDescription", missionDescription);
    v("missionType", missionType);
    v("requiredAmount", requiredAmount);
    v("requiredTimeMinutes", requiredTimeMinutes);
    v("goldReward", goldReward);
    v("silverReward", silverReward);
    v("missionColor", missionColor);
    v("dayOfWeek", dayOfWeek);
    v("collectablePrefab", collectablePrefab);
    v("spawnPointTag", spawnPointTag);
    v("spawnPointPrefab", spawnPointPrefab);
    v("requiredPlayerPrefab", requiredPlayerPrefab);
  }
};

// One mission's progress; also its saved form. A completed mission stays active.
struct MissionProgress {
  std::string missionId;
  int currentAmount = 0;
  bool isActive = false;
  bool isCompleted = false;
  bool isRewardClaimed = false;
  int startDay = 0;  // local day of the year when created or started
  float accumulatedTimeSeconds = 0;
  float sessionStartTime = 0;  // game time when the running play-time stretch began
  bool wasAdultWhenStarted = false;

  template <class V>
  void Visit(V& v) {
    v("missionId", missionId);
    v("currentAmount", currentAmount);
    v("isActive", isActive);
    v("isCompleted", isCompleted);
    v("isRewardClaimed", isRewardClaimed);
    v("startDay", startDay);
    v("accumulatedTimeSeconds", accumulatedTimeSeconds);
    v("sessionStartTime", sessionStartTime);
    v("wasAdultWhenStarted", wasAdultWhenStarted);
  }
};

struct MissionProgressWrapper {
  std::vector<MissionProgress> missions;
  template <class V>
  void Visit(V& v) {
    v("missions", missions);
  }
};

}  // namespace vel
