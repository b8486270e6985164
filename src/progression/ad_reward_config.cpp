/*
 * Builds the query for the one enabled configuration row and turns the answer into a checked
 * AdRewardConfig. A reading holds either a config or an error text, so the caller never gets
 * values out of range.
 */
#include "progression/ad_reward_config.h"

#include <vector>

#include "backend/database_request.h"
#include "backend/json_helper.h"
#include "platform/log/format.h"

namespace vel {

std::string AdConfigQuery(std::string_view configId) {
  return JoinQuery({EqFilter("id", configId), EqFilter("config_enabled", "true"), LimitRows(1)});
}

AdConfigReading ReadAdConfigAnswer(std::string_view answer) {
  std::vector<AdConfigData> rows;
  std::string error;
  if (!JsonHelper::FromJson(answer, rows, &error)) return {std::nullopt, "Error leyendo la configuración: " + error};
  // An unknown id and a disabled row both end here, since the query filters on both.
  if (rows.empty()) return {std::nullopt, "No se encontró configuración activa"};
  const AdConfigData& row = rows.front();
  AdRewardConfig config;
  config.silverRewardAmount = row.silver_reward_amount;
  config.goldRewardAmount = row.gold_reward_amount;
  config.maxAdsPerDay = row.max_ads_per_day;
  // A missing text keeps the default of AdRewardConfig.
  if (row.free_text) config.freeText = *row.free_text;
  if (row.gold_reward_text) config.goldRewardText = *row.gold_reward_text;
  if (row.silver_reward_text) config.silverRewardText = *row.silver_reward_text;
  // Both bounds are allowed: 1 and 1000 pass, 0 and 1001 fail. One bad number rejects the whole
  // row.
  if (config.silverRewardAmount < 1 || config.silverRewardAmount > 1000)
    return {std::nullopt, Format("Recompensa de silver fuera de rango: {0}", config.silverRewardAmount)};
  if (config.goldRewardAmount < 1 || config.goldRewardAmount > 100)
    return {std::nullopt, Format("Recompensa de oro fuera de rango: {0}", config.goldRewardAmount)};
  if (config.maxAdsPerDay < 1 || config.maxAdsPerDay > 50)
    return {std::nullopt, Format("Máximo de anuncios por día fuera de rango: {0}", config.maxAdsPerDay)};
  return {config, ""};
}

}  // namespace vel
