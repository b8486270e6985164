// The activity feed's built-in lists: made-up player tags, the dinosaurs and the feats.
#include "frontend/sistema_notificaciones_falsas.h"

namespace vel {

// Builds the stock word lists for an activity feed: player tags, dinosaur names and feat phrases.
// The three functions share no state and read no members; each makes its strings from literals on
// every call and returns a new vector, so a caller may edit or shuffle its copy without changing
// what the next call yields. The tags stand in blocks of 36, so block n, counted from 0, starts at
// index 36 * n: the framed tags begin at 36, the Spanish nicknames at 108, and the last index is
// 251.
std::vector<std::string> SistemaNotificacionesFalsas::DefaultNombresUsuarios() {
  // 252 invented tags, 36 of each style: compound words, framed xX..Xx, with numbers, Spanish
  // nicknames, myths and Greek letters, animal-and-weapon compounds, gamer slang.
  return {
      "ShadowHunter",   "StormBreaker",   "NightRider",    "FrostBite",      "ThunderStrike", "BlazeRunner",
      "SilentStorm",    "IronWill",       "StarGazer",     "StoneHeart",     "FireStarter",   "IceQueen",
      "CrimsonTide",    "SteelNerve",     "WildCard",      "DreamChaser",    "RiverStone",    "SunBurst",
      "NightOwl",       "RockSolid",      "DeadShot",      "CloudBreaker",   "SandStorm",     "BoneCrusher",
      "DustDevil",      "WindWalker",     "StarFall",      "FlameHeart",     "NightShade",    "TrailBlazer",
      "HighVoltage",    "DeepRoot",       "GoldRush",      "RedComet",       "EchoVoid",      "MudSlinger",
      "xXDarkSlayerXx", "xXRaptorKingXx", "xXShadowXx",    "xXNoMercyXx",    "xXDinoLordXx",  "xXFireStormXx",
      "xXSniperXx",     "xXBloodFangXx",  "xXIceColdXx",   "xXToxicXx",      "xXReaperXx",    "xXLegendXx",
      "xXPhantomXx",    "xXVenomXx",      "xXRexRageXx",   "xXSilentKillXx", "xXStormXx",     "xXFuryXx",
      "xXChaosXx",      "xXAlphaXx",      "xXCyberXx",     "xXDoomXx",       "xXKillerBeeXx", "xXNinjaXx",
      "xXSpinoXx",      "xXHunterXx",     "xXWolfXx",      "xXThunderXx",    "xXGhostXx",     "xXBlazeXx",
      "xXNovaXx",       "xXTitanXx",      "xXRogueXx",     "xXJurasicXx",    "xXOmegaXx",     "xXViperXx",
      "DinoMaster99",   "RexHunter2000",  "Raptor_77",     "Carlos1998",     "Mateo_23",      "Lucia2005",
      "Gamer4821",      "Spino_3000",     "TriceTop88",    "Sofia_12",       "Diego777",      "Andres_2k10",
      "Valen_01",       "Ptera_404",      "Juan1234",      "Nico_42",        "Bronto_5",      "Leo2024",
      "Alex_0707",      "Camila_15",      "Stego_321",     "Mosa_999",       "Kevin_86",      "Ana2003",
      "Tomi_44",        "Raptor9000",     "Zeta_13",       "Bruno_2011",     "Maxi_17",       "Dilo_1001",
      "Pedro_55",       "Fer_2009",       "Ankylo_60",     "Isa_2121",       "Rex_1",         "Allo_808",
      "ElTerrible",     "LaBestia",       "ElRayo",        "LaSombra",       "ElChamaco",     "LaReina",
      "ElTigre",        "LaLoba",         "ElMago",        "LaFlaca",        "ElGuerrero",    "LaCazadora",
      "ElFantasma",     "LaTormenta",     "ElCapitan",     "LaPantera",      "ElToro",        "LaBruja",
      "ElLobo",         "LaRosa",         "ElHalcon",      "LaGata",         "ElCuervo",      "ElRey",
      "LaDiosa",        "ElGordo",        "LaChispa",      "ElVaquero",      "LaNieve",       "ElDragon",
      "LaFuria",        "ElPirata",       "LaLuna",        "ElCometa",       "LaEstrella",    "ElNinja",
      "ZeusThunder",    "AthenaWise",     "OdinRaven",     "LokiTrickster",  "AlphaPrime",    "OmegaX",
      "SigmaRex",       "ThorHammer",     "ApolloSun",     "HadesFire",      "AresWar",       "FenrirBite",
      "Valkyria",       "AnubisDark",     "RaSunGod",      "PerseusBlade",   "MedusaGaze",    "HermesSwift",
      "PoseidonTide",   "ArtemisArrow",   "KronosTime",    "GammaRay",       "DeltaStrike",   "BetaRex",
      "EpsilonNova",    "ThetaWave",      "LambdaCore",    "KappaMind",      "OmicronX",      "ZetaStorm",
      "TitanAtlas",     "HeliosFlare",    "NyxNight",      "ChimeraX",       "HydraHeads",    "IcarusWing",
      "WolfBlade",      "RaptorSpear",    "TigerAxe",      "SharkDagger",    "ViperBow",      "BearHammer",
      "FalconSword",    "CobraWhip",      "LionLance",     "HawkArrow",      "PantherClaw",   "RhinoMace",
      "ScorpionSting",  "EagleSaber",     "JaguarKnife",   "BullCannon",     "CrocBlade",     "FoxRifle",
      "OwlCrossbow",    "RavenScythe",    "SnakePistol",   "ApeClub",        "MantisKatana",  "BadgerPike",
      "BoarTrident",    "LynxShuriken",   "OrcaHarpoon",   "CondorSpear",    "GatorAxe",      "HyenaSickle",
      "StallionLance",  "VultureBlade",   "DragonflyDart", "BisonHammer",    "PythonWhip",    "ToroBlade",
      "NoobSlayer",     "ProGamer",       "GGEasy",        "NoScopeKing",    "CampMaster",    "LagSwitch",
      "RageQuit",       "ClutchGod",      "OneTapper",     "AFKHero",        "SweatLord",     "EZClap",
      "HeadshotHero",   "LootGoblin",     "SpeedRunner",   "BossKiller",     "CritHit",       "FragMaster",
      "GankLord",       "KillStreak",     "RespawnKing",   "BuffedUp",       "GlitchHunter",  "XPFarmer",
      "GrindMaster",    "Pwned",          "TryHardPro",    "CarryMePls",     "MVPTime",       "ComboBreaker",
      "PingLord",       "ZeroDeaths",     "FirstBlood",    "LastHit",        "SpawnCamper",   "OverPowered",
  };
}

// Returns the names as they are to be read, with their capitals and the hyphen in T-Rex. The order
// has no blocks, unlike that of the tags, so a name can go anywhere in the list as long as callers
// take the length from the vector and not from a fixed number.
std::vector<std::string> SistemaNotificacionesFalsas::DefaultDinosaurios() {
  // Two rows of six give indexes 0 to 11. The size of the returned vector follows the braces, so
  // no separate count has to be kept in step.
  return {"T-Rex",         "Velociraptor", "Triceratops", "Stegosaurus",  "Pteranodon",    "Spinosaurus",
          "Brachiosaurus", "Carnotaurus",  "Allosaurus",  "Ankylosaurus", "Dilophosaurus", "Mosasaurus"};
}

// Returns Spanish verb phrases that start with a lower-case infinitive, such as "ganar 5
// partidas", so they fit after other words and not at the start of a sentence; a new entry should
// keep that form. The language is fixed: nothing here chooses another.
std::vector<std::string> SistemaNotificacionesFalsas::DefaultTiposMisiones() {
  // Accented letters take more than one byte in UTF-8: "completar una misión" is 20 characters but
  // 21 bytes, so size() is not a width on screen. The numbers in the phrases are fixed text, not
  // filled in from any value.
  return {"completar una misión", "ganar 5 partidas",     "capturar dinosaurios",
          "alcanzar nivel 50",    "completar el desafío", "ganar el torneo"};
}

}  // namespace vel
