/*
 * Registers the progression components by name with the engine's component registry, so that scene
 * data can create them and wire buttons to their methods. RegisterProgression first sets up the
 * device and local store services, then goes through the component classes, registering the type
 * and binding text names to member functions. Several names can lead to one function, which gives
 * developer buttons and player buttons the same behaviour. The player template source is added
 * last, and it does its work later, when a template is asked for.
 */
#include "progression/progression_registration.h"

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/device/device_module.h"
#include "progression/ad_mob_reward_manager.h"
#include "progression/creature_growth_system.h"
#include "progression/creature_growth_ui.h"
#include "progression/death_panel_manager.h"
#include "progression/mission_collectable.h"
#include "progression/mission_system.h"
#include "progression/mission_system_ui.h"
#include "progression/mission_ui_item.h"
#include "progression/player_templates.h"

namespace vel {

// The services and the registry all belong to the engine passed in, and this function keeps no
// state of its own. A new component needs both its Register line and one RegisterMethod line for
// each method that a scene wires by name.
void RegisterProgression(Engine& engine) {
  RegisterDevice(engine);
  RegisterLocalStores(engine);
  ComponentRegistry& r = engine.components();
  using G = CreatureGrowthSystem;
  // The text is the name that scene data uses, and it is separate from the C++ name. If the class
  // is renamed, the text has to stay as it is or the existing scenes no longer match it.
  r.Register<G>("CreatureGrowthSystem");
  // Developer buttons.
  r.RegisterMethod<G>("SetBalancedThresholds", &G::SetBalancedThresholds);
  r.RegisterMethod<G>("SetFastThresholds", &G::SetFastThresholds);
  r.RegisterMethod<G>("SetLateThresholds", &G::SetLateThresholds);
  // The extra float is the type of the method's one parameter, so the wired value reaches it as a
  // number. The bindings without it are for methods that take no argument.
  r.RegisterMethod<G, float>("SetGrowthTime", &G::SetGrowthTime);
  r.RegisterMethod<G, float>("AddGrowthTime", &G::AddGrowthTime);
  r.RegisterMethod<G>("GrowInstantly", &G::GrowInstantly);
  r.RegisterMethod<G>("ResetToBaby", &G::ResetToBaby);
  r.RegisterMethod<G>("FillHealthCompletely", &G::FillHealthCompletely);
  r.RegisterMethod<G>("AssignCreature", &G::AssignCreature);
  r.RegisterMethod<G>("ReinitializeCameraSystem", &G::ReinitializeCameraSystem);
  r.RegisterMethod<G>("ForceUpdateSounds", &G::ForceUpdateSounds);
  r.RegisterMethod<G>("ForceCreatureRecalculation", &G::ForceCreatureRecalculation);
  r.RegisterMethod<G>("SaveProgressManually", &G::SaveProgressManually);
  r.RegisterMethod<G>("LoadProgressManually", &G::LoadProgressManually);
  r.RegisterMethod<G>("DeleteSaveDataManually", &G::DeleteSaveDataManually);
  using D = DeathPanelManager;
  r.Register<D>("DeathPanelManager");
  r.RegisterMethod<D>("RequestExitToMenu", &D::RequestExitToMenu);
  r.RegisterMethod<D>("ConfirmExitWithoutSaving", &D::ConfirmExitWithoutSaving);
  r.RegisterMethod<D>("CancelExit", &D::CancelExit);
  // The same four language names are bound again for the growth panel and the mission system. Each
  // binding belongs to its own class, so a button wired to one component changes the language
  // through that component's method.
  r.RegisterMethod<D>("SetLanguageToEnglish", &D::SetLanguageToEnglish);
  r.RegisterMethod<D>("SetLanguageToSpanish", &D::SetLanguageToSpanish);
  r.RegisterMethod<D>("SetLanguageToRussian", &D::SetLanguageToRussian);
  r.RegisterMethod<D>("SetLanguageToPortuguese", &D::SetLanguageToPortuguese);
  // The Test names are second names for the language setters above: TestEnglish runs
  // SetLanguageToEnglish itself, so a change to the setter changes both.
  r.RegisterMethod<D>("TestEnglish", &D::SetLanguageToEnglish);
  r.RegisterMethod<D>("TestSpanish", &D::SetLanguageToSpanish);
  r.RegisterMethod<D>("TestRussian", &D::SetLanguageToRussian);
  r.RegisterMethod<D>("TestPortuguese", &D::SetLanguageToPortuguese);
  r.RegisterMethod<D>("SimulateDeath", &D::SimulateDeath);
  r.RegisterMethod<D>("HandleSaveGrowthButtonClick", &D::HandleSaveGrowthButtonClick);
  r.RegisterMethod<D>("TestLoadAd", &D::TestLoadAd);
  r.RegisterMethod<D>("SimulateStoreRedirect", &D::SimulateStoreRedirect);
  using A = AdMobRewardManager;
  r.Register<A>("AdMobRewardManager");
  r.RegisterMethod<A>("ShowSilverAd", &A::ShowSilverAd);
  r.RegisterMethod<A>("ShowGoldAd", &A::ShowGoldAd);
  r.RegisterMethod<A>("ForceRefreshTexts", &A::ForceRefreshTexts);
  r.RegisterMethod<A>("ResetDailyLimits", &A::ResetDailyLimits);
  r.RegisterMethod<A>("ForceReloadConfig", &A::ForceReloadConfig);
  using U = CreatureGrowthUI;
  r.Register<U>("CreatureGrowthUI");
  r.RegisterMethod<U>("OpenGrowthPanel", &U::OpenGrowthPanel);
  r.RegisterMethod<U>("CloseGrowthPanel", &U::CloseGrowthPanel);
  r.RegisterMethod<U>("ToggleGrowthPanel", &U::ToggleGrowthPanel);
  r.RegisterMethod<U>("ForceUpdateUI", &U::ForceUpdateUI);
  r.RegisterMethod<U>("UpdateProgressBarColorByStage", &U::UpdateProgressBarColorByStage);
  r.RegisterMethod<U>("SetLanguageToEnglish", &U::SetLanguageToEnglish);
  r.RegisterMethod<U>("SetLanguageToSpanish", &U::SetLanguageToSpanish);
  r.RegisterMethod<U>("SetLanguageToRussian", &U::SetLanguageToRussian);
  r.RegisterMethod<U>("SetLanguageToPortuguese", &U::SetLanguageToPortuguese);
  // The developer twins of the same operations, for scene bindings.
  r.RegisterMethod<U>("OpenPanelDebug", &U::OpenGrowthPanel);
  r.RegisterMethod<U>("ClosePanelDebug", &U::CloseGrowthPanel);
  r.RegisterMethod<U>("TogglePanelDebug", &U::ToggleGrowthPanel);
  r.RegisterMethod<U>("ForceUpdateDebug", &U::ForceUpdateUI);
  r.RegisterMethod<U>("SetEnglishDebug", &U::SetLanguageToEnglish);
  r.RegisterMethod<U>("SetSpanishDebug", &U::SetLanguageToSpanish);
  r.RegisterMethod<U>("SetRussianDebug", &U::SetLanguageToRussian);
  r.RegisterMethod<U>("SetPortugueseDebug", &U::SetLanguageToPortuguese);
  using M = MissionSystem;
  r.Register<M>("MissionSystem");
  r.Register<MissionCollectable>("MissionCollectable");
  r.RegisterMethod<M>("ForceResetAllMissions", &M::ForceResetAllMissions);
  r.RegisterMethod<M>("TestSimulateNewDay", &M::TestSimulateNewDay);
  r.RegisterMethod<M>("SetLanguageToEnglish", &M::SetLanguageToEnglish);
  r.RegisterMethod<M>("SetLanguageToSpanish", &M::SetLanguageToSpanish);
  r.RegisterMethod<M>("SetLanguageToRussian", &M::SetLanguageToRussian);
  r.RegisterMethod<M>("SetLanguageToPortuguese", &M::SetLanguageToPortuguese);
  using P = MissionSystemUI;
  r.Register<P>("MissionSystemUI");
  r.Register<MissionUIItem>("MissionUIItem");
  r.RegisterMethod<P>("OpenPanel", &P::OpenPanel);
  r.RegisterMethod<P>("ClosePanel", &P::ClosePanel);
  r.RegisterMethod<P>("TogglePanel", &P::TogglePanel);
  r.RegisterMethod<P>("RefreshUI", &P::RefreshUI);
  r.RegisterMethod<P>("ForceRefresh", &P::ForceRefresh);
  // This only hands the resource store a callback; the player kit is read at the first request for
  // a player template, so a bad kit is reported then and not here. The callback keeps a reference
  // to the engine, which must outlive it.
  AddPlayerTemplates(engine);
}

}  // namespace vel
