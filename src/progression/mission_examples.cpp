// The example catalogue, for scenes that ask for it instead of listing their own.
#include "progression/mission_system.h"

namespace vel {

namespace {

// Fills what the examples have in common. Other fields keep the MissionData defaults, so a day of
// -1 lets an example be picked on any weekday. Texts go in the order English, Spanish, Russian,
// Portuguese.
MissionData Example(std::string id, MissionType type, int gold, int silver, Color color, LocalizedText title,
                    LocalizedText description) {
  MissionData m;
  m.missionId = std::move(id);
  m.missionType = type;
  m.goldReward = gold;
  m.silverReward = silver;
  m.missionColor = color;
  m.missionTitle = std::move(title);
  m.missionDescription = std::move(description);
  return m;
}

}  // namespace

// Replaces the catalogue, entries from the scene data included. It has to run before the spawn
// points are cached and the saved ids are looked up, since both read availableMissions.
void MissionSystem::CreateExampleMissions() {
  availableMissions.clear();
  MissionData bones = Example(
      "collect_bones", MissionType::Collection, 50, 200, Color(1, 0.9f, 0.7f, 1),
      {"Bone Collector", "Recolector de Huesos", "Сборщик костей", "Coletor de Ossos"},
      {"Find and collect 10 bones scattered across the map", "Encuentra y recolecta 10 huesos dispersos por el mapa",
       "Найдите и соберите 10 костей, разбросанных по карте", "Encontre e colete 10 ossos espalhados pelo mapa"});
  // The number is also written in the four description texts, so the two must change together.
  bones.requiredAmount = 10;
  // Takes the place of the default tag, and also serves as the name part in the last spawn point
  // search.
  bones.spawnPointTag = "BoneSpawn";
  availableMissions.push_back(bones);
  MissionData play = Example("play_15_minutes", MissionType::PlayTime, 75, 250, Color(0.5f, 0.8f, 1, 1),
                             {"Play Session", "Sesión de Juego", "Игровая сессия", "Sessão de Jogo"},
                             {"Play consecutively for 15 minutes", "Juega consecutivamente durante 15 minutos",
                              "Играйте подряд в течение 15 минут", "Jogue consecutivamente por 15 minutos"});
  // Compared as 15 * 60 = 900 seconds of play, and repeated in the texts above.
  play.requiredTimeMinutes = 15;
  availableMissions.push_back(play);
  // No required prefab is set, so any creature may start this one.
  availableMissions.push_back(
      Example("reach_adult", MissionType::Maturity, 150, 500, Color(1, 0.84f, 0, 1),
              {"Reach Maturity", "Alcanza la Madurez", "Достичь зрелости", "Alcançar a Maturidade"},
              {"Complete your growth until you reach the Adult stage (100%)",
               "Completa tu crecimiento hasta llegar a la etapa Adulta (100%)",
               "Завершите свой рост до достижения взрослой стадии (100%)",
               "Complete seu crescimento até atingir o estágio Adulto (100%)"}));
  MissionData raptor = Example(
      "reach_adult_velociraptor", MissionType::Maturity, 200, 750, Color(0.8f, 0.2f, 0.2f, 1),
      {"Velociraptor Mastery", "Maestría del Velociraptor", "Мастерство велоцираптора", "Maestria do Velociraptor"},
      {"Complete maturity playing as Velociraptor until reaching Adult",
       "Completa la madurez jugando como Velociraptor hasta llegar a Adulto",
       "Завершите взросление, играя за велоцираптора, до достижения взрослой стадии",
       "Complete a maturidade jogando como Velociraptor até atingir Adulto"});
  // Compared without marks and letter case: a selected "velociraptor(Clone)" also fits.
  raptor.requiredPlayerPrefab = "Velociraptor";
  availableMissions.push_back(raptor);
}

}  // namespace vel
