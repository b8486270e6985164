// Keeping growth on the device: the save, the load with growth for the time away, the deletion,
// the timed save and the growth id.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/storage/player_prefs.h"
#include "progression/creature_growth_system.h"

namespace vel {

namespace {

// The saved fields, in the order they are written and deleted.
constexpr const char* kFields[] = {
    "TimeSeconds",           "Stage",
    "HealthPercentage",      "LastSaveTime",
    "LastSaveDate",          "TotalGrowthTime",
    "JuvenileThreshold",     "SubAdultThreshold",
    "AdultThreshold",        "ClosestDistance",
    "OriginalDistance",      "InitialClosestDistance",
    "FinalClosestDistance",  "InitialOriginalDistance",
    "FinalOriginalDistance",
};

// After an erase the search goes on at the same position, since the text behind it has moved up.
// "Rex(Clone)(Clone)" becomes "Rex"; a name without the mark comes back unchanged.
std::string WithoutClone(std::string name) {
  static constexpr std::string_view kClone = "(Clone)";
  for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at))
    name.erase(at, kClone.size());
  return name;
}

// FNV-1a over the bytes, read as a signed 32-bit number.
std::int32_t Hash32(std::string_view text) {
  // The multiplication is expected to overflow, and for an unsigned type that wraps modulo 2^32 by
  // definition. Reading the text as unsigned char keeps bytes from 128 up, as in accented names,
  // from being sign-extended before the xor.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<std::int32_t>(h);
}

std::string DateValueNow(Engine& engine) { return std::to_string(ToLocalDateBinary(DeviceOf(engine).now().utc)); }

// The moment a "LastSaveDate" text names, or the reason it names none.
std::optional<std::chrono::system_clock::time_point> ParseSaveDate(const std::string& text, std::string* error) {
  std::int64_t binary = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, binary);
  // from_chars stops at the first character that does not fit, so "123abc" yields 123 without an
  // error and is rejected by the second test. An empty text or a number beyond 64 bits fails
  // through ec.
  if (ec != std::errc() || ptr != end) {
    *error = "la fecha guardada '" + text + "' no es un número";
    return std::nullopt;
  }
  std::optional<std::chrono::system_clock::time_point> moment = FromDateBinary(binary);
  if (!moment) *error = "la fecha guardada " + text + " no es un momento válido";
  return moment;
}

}  // namespace

// Null when the LocalStores module is absent, so each caller tests the result before using it.
PlayerPrefs* CreatureGrowthSystem::prefs() const {
  LocalStores* stores = engine().GetModule<LocalStores>();
  return stores ? &stores->prefs() : nullptr;
}

// For the id "Rex_42" and the field "Stage" the key is "CreatureGrowth_Rex_42_Stage". A creature
// whose id changes no longer finds its earlier save, and two creatures with one id share a save.
std::string CreatureGrowthSystem::GetSaveKey(std::string_view field) const {
  std::string key = "CreatureGrowth_";
  key += creatureUniqueID;
  key += '_';
  key += field;
  return key;
}

// Without the clone mark, "Rex(Clone)" and "Rex" lead to the same stored id. Objects with equal
// names therefore share it too.
std::string CreatureGrowthSystem::GeneratedIdKey(std::string_view objectName) {
  return "CreatureGrowthGeneratedID_" + WithoutClone(std::string(objectName));
}

bool CreatureGrowthSystem::SaveGrowthProgress() {
  PlayerPrefs* store = prefs();
  if (!store) {
    Debug::LogError("[Growth] Error al guardar progreso: no hay almacén de preferencias");
    return false;
  }
  // An empty id would give keys such as "CreatureGrowth__Stage", which all creatures without an id
  // would share and overwrite.
  if (creatureUniqueID.empty()) {
    Debug::LogError("[Growth] Error al guardar progreso: sin ID de crecimiento");
    return false;
  }
  const double realtime = engine().time().realtimeSinceStartup;
  store->SetFloat(GetSaveKey("TimeSeconds"), currentTimeSeconds);
  // The enum's number is what gets stored, so renumbering GrowthStage changes the meaning of
  // existing saves.
  store->SetInt(GetSaveKey("Stage"), static_cast<int>(currentStage));
  store->SetFloat(GetSaveKey("HealthPercentage"), healthPercentage);
  store->SetFloat(GetSaveKey("LastSaveTime"), static_cast<float>(realtime));
  // Loading works out the time away from this date. The realtime value above cannot serve for
  // that, since it counts from the start of the present run.
  store->SetString(GetSaveKey("LastSaveDate"), DateValueNow(engine()));
  store->SetFloat(GetSaveKey("TotalGrowthTime"), ConfiguredTotalMinutes());
  store->SetFloat(GetSaveKey("JuvenileThreshold"), juvenileThreshold);
  store->SetFloat(GetSaveKey("SubAdultThreshold"), subAdultThreshold);
  store->SetFloat(GetSaveKey("AdultThreshold"), adultThreshold);
  // When this is skipped, camera values from an earlier save stay in the store. Loading takes
  // "ClosestDistance" as the sign that the whole group exists, so the six belong together.
  if (enableCameraControl && cameraSystemInitialized) {
    store->SetFloat(GetSaveKey("ClosestDistance"), currentClosestDistance);
    store->SetFloat(GetSaveKey("OriginalDistance"), currentOriginalDistance);
    store->SetFloat(GetSaveKey("InitialClosestDistance"), initialClosestDistance);
    store->SetFloat(GetSaveKey("FinalClosestDistance"), finalClosestDistance);
    store->SetFloat(GetSaveKey("InitialOriginalDistance"), initialOriginalDistance);
    store->SetFloat(GetSaveKey("FinalOriginalDistance"), finalOriginalDistance);
  }
  // A failure here comes after the fields were set in the store. Returning before lastSaveTime
  // changes keeps GetSaveStats counting from the last save that succeeded.
  if (!store->Save()) {
    Debug::LogError("[Growth] Error al guardar progreso: las preferencias no se pudieron escribir en el disco");
    return false;
  }
  lastSaveTime = realtime;
  if (debugMode)
    Debug::Log("[Growth] Progreso guardado: {0:F1}s, etapa {1}, vida {2:P0}", currentTimeSeconds, GetStageString(),
               healthPercentage);
  return true;
}

bool CreatureGrowthSystem::LoadGrowthProgress() {
  PlayerPrefs* store = prefs();
  if (!store) {
    Debug::LogError("[Growth] Error al cargar progreso: no hay almacén de preferencias");
    return false;
  }
  // SaveGrowthProgress writes "TimeSeconds" on each save, so this key tells whether there is one.
  // Having none is an ordinary case and logs no error.
  if (creatureUniqueID.empty() || !store->HasKey(GetSaveKey("TimeSeconds"))) return false;

  // Everything is read and checked before anything is taken over, so a bad save changes nothing.
  float t = store->GetFloat(GetSaveKey("TimeSeconds"), 0);
  const int stage = store->GetInt(GetSaveKey("Stage"), 0);
  const float h = store->GetFloat(GetSaveKey("HealthPercentage"), 1);
  const std::string date = store->GetString(GetSaveKey("LastSaveDate"), "");
  const float savedTotal = store->GetFloat(GetSaveKey("TotalGrowthTime"), totalGrowthTimeMinutes);
  const bool hasThresholds = store->HasKey(GetSaveKey("JuvenileThreshold"));
  const float j = store->GetFloat(GetSaveKey("JuvenileThreshold"), juvenileThreshold);
  const float s = store->GetFloat(GetSaveKey("SubAdultThreshold"), subAdultThreshold);
  const float a = store->GetFloat(GetSaveKey("AdultThreshold"), adultThreshold);
  const bool hasCamera = store->HasKey(GetSaveKey("ClosestDistance")) && enableCameraControl;
  const float closest = store->GetFloat(GetSaveKey("ClosestDistance"), initialClosestDistance);
  const float original = store->GetFloat(GetSaveKey("OriginalDistance"), initialOriginalDistance);
  const float initialClosest = store->GetFloat(GetSaveKey("InitialClosestDistance"), initialClosestDistance);
  const float finalClosest = store->GetFloat(GetSaveKey("FinalClosestDistance"), finalClosestDistance);
  const float initialOriginal = store->GetFloat(GetSaveKey("InitialOriginalDistance"), initialOriginalDistance);
  const float finalOriginal = store->GetFloat(GetSaveKey("FinalOriginalDistance"), finalOriginalDistance);

  const std::pair<const char*, float> numbers[] = {
      {"TimeSeconds", t},
      {"HealthPercentage", h},
      {"TotalGrowthTime", savedTotal},
      {"JuvenileThreshold", j},
      {"SubAdultThreshold", s},
      {"AdultThreshold", a},
      {"ClosestDistance", closest},
      {"OriginalDistance", original},
      {"InitialClosestDistance", initialClosest},
      {"FinalClosestDistance", finalClosest},
      {"InitialOriginalDistance", initialOriginal},
      {"FinalOriginalDistance", finalOriginal},
  };
  // One NaN or infinity rejects the whole save, since it could spread through the sums below.
  // Values that came from a default are tested too, so a non-finite setting also stops the load.
  for (const auto& [field, value] : numbers) {
    if (!std::isfinite(value)) {
      Debug::LogError("[Growth] Error al cargar progreso: " +
                      Format("el valor guardado de {0} no es un número", field));
      return false;
    }
  }

  if (hasThresholds) {
    juvenileThreshold = j;
    subAdultThreshold = s;
    adultThreshold = a;
  }
  if (hasCamera) {
    initialClosestDistance = initialClosest;
    finalClosestDistance = finalClosest;
    initialOriginalDistance = initialOriginal;
    finalOriginalDistance = finalOriginal;
    currentClosestDistance = closest;
    currentOriginalDistance = original;
  }

  // A changed total time keeps the progress fraction.
  const float minutes = ConfiguredTotalMinutes();
  // The tolerance of 0.1 minutes ignores differences below six seconds. Beyond it the share of the
  // total is kept: 600 s saved under 20 minutes is half, so with 40 minutes now set it becomes 600
  // / 1200 * 2400 = 1200 s.
  if (std::fabs(savedTotal - minutes) > 0.1f) {
    Debug::LogWarning("[Growth] El tiempo total de crecimiento cambió de {0} a {1} minutos. Ajustando progreso...",
                      savedTotal, minutes);
    // Guards the division against a total of 0 and keeps a negative one from flipping the sign.
    // The saved seconds then stay as they are until the clamp below.
    if (savedTotal > 0)
      t = t / (savedTotal * 60.0f) * (minutes * 60.0f);
    else
      Debug::LogWarning("[Growth] El tiempo total guardado ({0}) no es válido; progreso sin ajustar", savedTotal);
  }

  // Comes after the rescaling, so the seconds gained while away are not stretched along with the
  // saved ones. An unreadable date costs just this gain; the rest of the save still loads.
  if (enableOfflineGrowth && !date.empty()) {
    std::string error;
    if (const auto saved = ParseSaveDate(date, &error)) {
      const double away = std::chrono::duration<double>(DeviceOf(engine()).now().utc - *saved).count();
      // A device clock set back gives a negative time, which fails this test and takes nothing
      // from the growth. Beyond 60 s the whole time counts, not the excess: 3600 s at a speed of
      // 0.5 add 1800 s.
      if (away > 60) {
        const float added = offlineGrowthSpeed * static_cast<float>(away);
        t += added;
        Debug::Log("[Growth] Tiempo fuera del juego: {0:F0}s, crecimiento offline: +{1:F1}s", away, added);
      } else if (debugMode) {
        Debug::Log("[Growth] Tiempo fuera del juego: {0:F0}s, sin crecimiento offline", away);
      }
    } else {
      Debug::LogWarning("[Growth] Error calculando tiempo offline: " + error);
    }
  }

  // Has to precede the clamp, which uses it as the upper bound: with 2400 s in total, 1200 s saved
  // plus 1800 s gained end at 2400 s.
  totalTimeSeconds = ConfiguredTotalSeconds();
  SetGrowthTimeExactly(Mathf::Clamp(t, 0.0f, totalTimeSeconds));
  // The stage comes from the save, not from the time just set, so it can lag behind when the gain
  // from the time away crossed a threshold. The clamp brings a stray number to the nearest stage,
  // 7 to 3, before the cast.
  currentStage = static_cast<GrowthStage>(Mathf::Clamp(stage, 0, 3));
  // Health of 1% or less is restored to full, so a creature saved at the point of death does not
  // return without life: 0.005 gives 1, 0.4 stays and 1.4 is cut to 1.
  healthPercentage = h <= 0.01f ? 1.0f : Mathf::Min(h, 1.0f);
  growthProgress = ProgressOf(exactTimeSeconds_);
  hasLoadedFromSave = true;
  Debug::Log("[Growth] Progreso cargado: {0:F1}/{1:F0}s ({2:P1}), etapa guardada {3}, vida {4:P0}", currentTimeSeconds,
             totalTimeSeconds, growthProgress, GetStageString(), healthPercentage);
  return true;
}

bool CreatureGrowthSystem::DeleteSaveData() {
  PlayerPrefs* store = prefs();
  if (!store) {
    Debug::LogError("[Growth] Error al eliminar progreso: no hay almacén de preferencias");
    return false;
  }
  // kFields must name each field SaveGrowthProgress writes, or remnants stay behind. The generated
  // id has its own key outside the list and survives. Growth in memory is untouched, so a later
  // save would write it again.
  for (const char* field : kFields) store->DeleteKey(GetSaveKey(field));
  if (!store->Save()) {
    Debug::LogError("[Growth] Error al eliminar progreso: las preferencias no se pudieron escribir en el disco");
    return false;
  }
  return true;
}

bool CreatureGrowthSystem::TrySaveProgressManually() {
  // Marks a manual save made while growth is off, so that AutoSave can leave it as it is; with
  // growth on the mark is cleared. It is set before the attempt, so it also holds when the save
  // fails.
  manualChangeWhileOff_ = !enableGrowthSystem;
  if (!SaveGrowthProgress()) return false;
  Debug::Log("[Growth] Progreso guardado manualmente: {0:F1}s, etapa {1}", currentTimeSeconds, GetStageString());
  return true;
}

void CreatureGrowthSystem::DeleteSaveDataManually() {
  // Serves here to keep an automatic save from writing the growth still in memory back and so
  // undoing the deletion.
  manualChangeWhileOff_ = !enableGrowthSystem;
  if (DeleteSaveData()) Debug::Log("[Growth] Datos de crecimiento eliminados: {0}", creatureUniqueID);
}

void CreatureGrowthSystem::LoadProgressManually() {
  // The result is ignored: after a failed load the growth in memory is unchanged and is applied
  // once more.
  LoadGrowthProgress();
  ApplyCurrentGrowth();
}

void CreatureGrowthSystem::ShowSaveInfo() const {
  PlayerPrefs* store = prefs();
  if (!store || !store->HasKey(GetSaveKey("TimeSeconds"))) {
    Debug::Log("[Growth] Sin datos guardados para {0}", creatureUniqueID);
    return;
  }
  Debug::Log("[Growth] Datos guardados de {0}:", creatureUniqueID);
  Debug::Log("[Growth]   Tiempo: {0:F1}s, etapa {1}, vida {2:P1}", store->GetFloat(GetSaveKey("TimeSeconds")),
             store->GetInt(GetSaveKey("Stage")), store->GetFloat(GetSaveKey("HealthPercentage"), 1));
  Debug::Log("[Growth]   Fecha: {0}", store->GetString(GetSaveKey("LastSaveDate")));
  Debug::Log("[Growth]   Umbrales: {0}/{1}/{2}", store->GetFloat(GetSaveKey("JuvenileThreshold"), juvenileThreshold),
             store->GetFloat(GetSaveKey("SubAdultThreshold"), subAdultThreshold),
             store->GetFloat(GetSaveKey("AdultThreshold"), adultThreshold));
  if (store->HasKey(GetSaveKey("ClosestDistance")))
    Debug::Log("[Growth]   Cámara: {0:F2}-{1:F2}", store->GetFloat(GetSaveKey("ClosestDistance")),
               store->GetFloat(GetSaveKey("OriginalDistance")));
}

std::string CreatureGrowthSystem::GetSaveStats() const {
  PlayerPrefs* store = prefs();
  const bool saved = store && store->HasKey(GetSaveKey("TimeSeconds"));
  const bool camera = store && store->HasKey(GetSaveKey("ClosestDistance"));
  // Counts from the last successful save; loading does not set lastSaveTime.
  const float since = static_cast<float>(engine().time().realtimeSinceStartup - lastSaveTime);
  return Format("Guardado: {0} | Cámara: {1} | Último: hace {2:F1}s | Intervalo: {3}min",
                saved ? "Existe" : "No existe", camera ? "Sí" : "No", since, autoSaveIntervalMinutes);
}

std::string CreatureGrowthSystem::GenerateUniqueID() {
  const std::string name = WithoutClone(gameObject().name());
  // The date and this number make a clash between creatures of one name unlikely, not impossible.
  // They also make a second call give a different id, which is why ResolveGrowthId stores the
  // result.
  const int salt = engine().random().Range(1000, 9999);
  const std::int32_t hash = Hash32(name + DateValueNow(engine()) + std::to_string(salt));
  return name + "_" + std::to_string(hash);
}

// An id already set wins, then the one stored under the object's name, and a new one is made last.
// It has to run before saving or loading, which both refuse an empty id. Without a store the new
// id lasts for this run alone.
void CreatureGrowthSystem::ResolveGrowthId() {
  if (!creatureUniqueID.empty()) return;
  // An id made up at run time is kept under the object's name, so the next run finds its save.
  PlayerPrefs* store = prefs();
  const std::string key = GeneratedIdKey(gameObject().name());
  if (store) {
    std::string stored = store->GetString(key, "");
    if (!stored.empty()) {
      creatureUniqueID = std::move(stored);
      Debug::Log("[Growth] ID de crecimiento recuperado: {0}", creatureUniqueID);
      return;
    }
  }
  creatureUniqueID = GenerateUniqueID();
  Debug::Log("[Growth] ID de crecimiento generado: {0}", creatureUniqueID);
  if (!store) return;
  store->SetString(key, creatureUniqueID);
  if (!store->Save())
    Debug::LogError("[Growth] Error al guardar progreso: el ID generado no se pudo escribir en el disco");
}

bool CreatureGrowthSystem::AutoSave(std::string_view reason) {
  // Comes before the test of the hold: once growth is on again, the next automatic save drops the
  // mark left by a manual save or deletion. While growth stays off the mark remains.
  if (enableGrowthSystem) manualChangeWhileOff_ = false;
  if (!started_) return false;
  if (automaticSavesHeld()) {
    if (debugMode)
      Debug::Log(
          "[Growth] Guardado automático ({0}) omitido: el progreso se guardó o eliminó a mano con el crecimiento "
          "detenido",
          reason);
    return false;
  }
  return SaveGrowthProgress();
}

Routine CreatureGrowthSystem::AutoSaveRoutine() {
  for (;;) {
    if (currentStage == GrowthStage::Adult) {
      AutoSave("periódico");
      co_return;
    }
    // Switching growth off ends the routine rather than pausing it, so it has to be started again
    // afterwards. If that happens during the wait, the AutoSave after the wait is still called.
    if (!enableGrowthSystem) co_return;
    float minutes = autoSaveIntervalMinutes;
    // Negated because minutes > 0 is false for NaN as well, so NaN is caught along with 0 and
    // negatives. The field itself is not corrected but read again each round, so a new setting
    // takes effect with the next wait.
    if (!(minutes > 0) || !std::isfinite(minutes)) {
      Debug::LogWarningOnce(this, "save-interval",
                            Format("[Growth] autoSaveIntervalMinutes {0} no es válido; se usa 1 minuto", minutes));
      minutes = 1;
    }
    co_await WaitForSeconds(minutes * 60.0f);
    AutoSave("periódico");
  }
}

}  // namespace vel
