#include "frontend/frontend_registration.h"

#include "frontend/dinosaur_selection_manager.h"
#include "frontend/player_selection_manager.h"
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
}

}  // namespace vel
