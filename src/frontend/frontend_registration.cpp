#include "frontend/frontend_registration.h"

#include "frontend/dinosaur_selection_manager.h"
#include "frontend/player_selection_manager.h"
#include "frontend/startup_simulator.h"
#include "platform/core/engine.h"

namespace vel {

void RegisterFrontend(Engine& engine) {
  ComponentRegistry& r = engine.components();
  using Screen = PlayerSelectionManager;
  r.Register<Screen>("PlayerSelectionManager");
  r.RegisterMethod<Screen>("SelectPlayer", &Screen::SelectPlayer);
  r.RegisterMethod<Screen>("PurchaseSelectedPlayer", &Screen::PurchaseSelectedPlayer);
  r.RegisterMethod<Screen>("ConnectToServer", &Screen::ConnectToServer);
  r.RegisterMethod<Screen>("ForceUpdateGrowthDisplay", &Screen::ForceUpdateGrowthDisplay);
  r.RegisterMethod<Screen>("ShowSelectedPlayerGrowthData", &Screen::ShowSelectedPlayerGrowthData);
  r.RegisterMethod<Screen>("ShowAllPurchaseStates", &Screen::ShowAllPurchaseStates);
  r.RegisterMethod<Screen>("ClearAllLocalPurchases", &Screen::ClearAllLocalPurchases);
  r.RegisterMethod<Screen>("LoadPlayerPurchaseStates", &Screen::LoadPlayerPurchaseStates);
  r.RegisterMethod<Screen>("SetLanguageToEnglish", &Screen::SetLanguageToEnglish);
  r.RegisterMethod<Screen>("SetLanguageToSpanish", &Screen::SetLanguageToSpanish);
  r.RegisterMethod<Screen>("SetLanguageToRussian", &Screen::SetLanguageToRussian);
  r.RegisterMethod<Screen>("SetLanguageToPortuguese", &Screen::SetLanguageToPortuguese);
  using Selector = DinosaurSelectionManager;
  r.Register<Selector>("DinosaurSelectionManager");
  r.RegisterMethod<Selector>("Confirm", &Selector::Confirm);
  using Startup = StartupSimulator;
  r.Register<Startup>("StartupSimulator");
  r.RegisterMethod<Startup>("StartLoading", &Startup::StartLoading);
  r.RegisterMethod<Startup>("SkipLoading", &Startup::SkipLoading);
  r.RegisterMethod<Startup>("RestartLoading", &Startup::RestartLoading);
  r.RegisterMethod<Startup>("ManualVersionCheck", &Startup::ManualVersionCheck);
  r.RegisterMethod<Startup>("OnUpdateButtonClicked", &Startup::OnUpdateButtonClicked);
  r.RegisterMethod<Startup>("OnForceEnterButtonClicked", &Startup::OnForceEnterButtonClicked);
  r.Register<SceneChanger>("SceneChanger");
  r.RegisterMethod<SceneChanger>("ChangeScene", &SceneChanger::ChangeScene);
}

}  // namespace vel
