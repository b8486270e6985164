#pragma once
// The rewarded-ads configuration row of the table "ad_reward_config": what an ad pays, how many
// ads a day each currency allows, and three texts of the menu.
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// The row as read; the JSON keys are the column names.
struct AdConfigData {
  int silver_reward_amount = 0;
  int gold_reward_amount = 0;
  int max_ads_per_day = 0;
  std::optional<std::string> free_text;
  std::optional<std::string> gold_reward_text;
  std::optional<std::string> silver_reward_text;

  template <class V>
  void Visit(V& v) {
    v("silver_reward_amount", silver_reward_amount);
    v("gold_reward_amount", gold_reward_amount);
    v("max_ads_per_day", max_ads_per_day);
    v("free_text", free_text);
    v("gold_reward_text", gold_reward_text);
    v("silver_reward_text", silver_reward_text);
  }
};

// A row taken over and found within range.
struct AdRewardConfig {
  int silverRewardAmount = 0;
  int goldRewardAmount = 0;
  int maxAdsPerDay = 0;
  std::string freeText = "Free!";
  std::string goldRewardText = "Get 4 Gold";
  std::string silverRewardText = "Get 75 Silver";
};

struct AdConfigReading {
  std::optional<AdRewardConfig> config;  // set when the row is valid
  std::string error;                     // why not, as the error line says it
};

// The query of the enabled row with the id `configId` (percent-encoded).
std::string AdConfigQuery(std::string_view configId);
// Reads an answer of that query: the first row, null texts as their defaults, then the checks in
// order (silver 1-1000, gold 1-100, ads a day 1-50).
AdConfigReading ReadAdConfigAnswer(std::string_view answer);

}  // namespace vel
