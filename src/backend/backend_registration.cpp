/*
 * Makes the backend components and a chosen set of their methods reachable by string. The modules
 * that DatabaseManager looks up at run time go onto the engine first, then each component type is
 * entered in the engine's registry, followed directly by its callable methods. The strings are
 * separate from the C++ names: renaming a member needs an edit here only for the pointer, while
 * changing a string breaks whatever still uses the old one.
 */
#include "backend/backend_registration.h"

#include "backend/currency_adder.h"
#include "backend/database_manager.h"
#include "backend/hash_generator.h"
#include "backend/local_stores.h"
#include "backend/player_prefs_manager.h"
#include "backend/recuperacion_password_on_gui.h"
#include "backend/ui_manager.h"
#include "platform/core/engine.h"
#include "platform/http/http_module.h"

namespace vel {

void RegisterBackend(Engine& engine) {
  // DatabaseManager::Send fetches HttpModule from the engine for each request and aborts the
  // request when there is none, so the client cannot reach its database without this call.
  RegisterHttp(engine);
  // Saved sign-in data, guest balances and preferences go through the LocalStores module. Without
  // it DatabaseManager still runs, but keeps nothing on the device.
  RegisterLocalStores(engine);
  ComponentRegistry& r = engine.components();
  r.Register<DatabaseManager>("DatabaseManager");
  // Only part of the class is callable by name. LoginUser and RegisterUser, which are routines
  // taking credentials, are not in this list and have to be started from code.
  r.RegisterMethod<DatabaseManager>("ForceSyncNow", &DatabaseManager::ForceSyncNow);
  r.RegisterMethod<DatabaseManager>("ForceNetworkCheck", &DatabaseManager::ForceNetworkCheck);
  r.RegisterMethod<DatabaseManager>("Logout", &DatabaseManager::Logout);
  r.RegisterMethod<DatabaseManager>("ClearAllData", &DatabaseManager::ClearAllData);
  r.RegisterMethod<DatabaseManager>("AddOro", &DatabaseManager::AddOro);
  r.RegisterMethod<DatabaseManager>("AddSilver", &DatabaseManager::AddSilver);
  r.RegisterMethod<DatabaseManager>("SpendOro", &DatabaseManager::SpendOro);
  r.RegisterMethod<DatabaseManager>("SpendSilver", &DatabaseManager::SpendSilver);
  r.RegisterMethod<DatabaseManager>("SetNetworkChecksEnabled", &DatabaseManager::SetNetworkChecksEnabled);
  r.Register<UIManager>("UIManager");
  // Each entry pairs a string with a member pointer. The compiler checks that the member exists
  // but not that the string matches it, so a copied line with one half left unedited still builds.
  r.RegisterMethod<UIManager>("ShowLoginPanel", &UIManager::ShowLoginPanel);
  r.RegisterMethod<UIManager>("ShowRegisterPanel", &UIManager::ShowRegisterPanel);
  r.RegisterMethod<UIManager>("HideRegisterPanel", &UIManager::HideRegisterPanel);
  r.RegisterMethod<UIManager>("ShowRecoveryPanel", &UIManager::ShowRecoveryPanel);
  r.RegisterMethod<UIManager>("HideRecoveryPanel", &UIManager::HideRecoveryPanel);
  r.RegisterMethod<UIManager>("AttemptLogin", &UIManager::AttemptLogin);
  r.RegisterMethod<UIManager>("AttemptRegister", &UIManager::AttemptRegister);
  r.RegisterMethod<UIManager>("SendRecoveryEmail", &UIManager::SendRecoveryEmail);
  r.RegisterMethod<UIManager>("LogoutUser", &UIManager::LogoutUser);
  r.RegisterMethod<UIManager>("ForceSync", &UIManager::ForceSync);
  r.RegisterMethod<UIManager>("ToggleStatusPanel", &UIManager::ToggleStatusPanel);
  r.RegisterMethod<UIManager>("ToggleTestingPanel", &UIManager::ToggleTestingPanel);
  r.RegisterMethod<UIManager>("ShowClearDataConfirmation", &UIManager::ShowClearDataConfirmation);
  r.RegisterMethod<UIManager>("ConfirmClearAllData", &UIManager::ConfirmClearAllData);
  r.RegisterMethod<UIManager>("HideClearDataConfirmation", &UIManager::HideClearDataConfirmation);
  r.RegisterMethod<UIManager>("HideMessage", &UIManager::HideMessage);
  r.RegisterMethod<UIManager>("ForceReconnect", &UIManager::ForceReconnect);
  r.RegisterMethod<UIManager>("ForceCompleteRefresh", &UIManager::ForceCompleteRefresh);
  // "TestAddOro" and "TestAddSilver" are registered again for CurrencyAdder below. The template
  // argument tells the entries apart, so a method name has to be unique only within its type.
  r.RegisterMethod<UIManager>("TestAddOro", &UIManager::TestAddOro);
  r.RegisterMethod<UIManager>("TestSpendOro", &UIManager::TestSpendOro);
  r.RegisterMethod<UIManager>("TestAddSilver", &UIManager::TestAddSilver);
  r.RegisterMethod<UIManager>("TestSpendSilver", &UIManager::TestSpendSilver);
  r.RegisterMethod<UIManager>("TestBulkOperations", &UIManager::TestBulkOperations);
  r.RegisterMethod<UIManager>("TestTemporaryUserLoad", &UIManager::TestTemporaryUserLoad);
  r.RegisterMethod<UIManager>("ForceReloadTemporaryUser", &UIManager::ForceReloadTemporaryUser);
  r.Register<RecuperacionPasswordOnGUI>("RecuperacionPasswordOnGUI");
  r.RegisterMethod<RecuperacionPasswordOnGUI>("IniciarRecuperacionPassword",
                                              &RecuperacionPasswordOnGUI::IniciarRecuperacionPassword);
  r.RegisterMethod<RecuperacionPasswordOnGUI>("ConfirmarEnvioEmail", &RecuperacionPasswordOnGUI::ConfirmarEnvioEmail);
  r.RegisterMethod<RecuperacionPasswordOnGUI>("CancelarOperacion", &RecuperacionPasswordOnGUI::CancelarOperacion);
  // Registered in every build. The limit to development builds is applied at run time by
  // CurrencyAdder itself, when it starts and again on each grant.
  r.Register<CurrencyAdder>("CurrencyAdder");
  // These entries take no argument: each wrapper passes on an amount from the component's fields.
  // AddOro(int), AddSilver(int) and AddBoth(int, int) of the same class are not callable by name.
  r.RegisterMethod<CurrencyAdder>("AddSmallOro", &CurrencyAdder::AddSmallOro);
  r.RegisterMethod<CurrencyAdder>("TestAddOro", &CurrencyAdder::TestAddOro);
  r.RegisterMethod<CurrencyAdder>("AddSmallSilver", &CurrencyAdder::AddSmallSilver);
  r.RegisterMethod<CurrencyAdder>("TestAddSilver", &CurrencyAdder::TestAddSilver);
  r.RegisterMethod<CurrencyAdder>("AddLargeOro", &CurrencyAdder::AddLargeOro);
  r.RegisterMethod<CurrencyAdder>("AddLargeSilver", &CurrencyAdder::AddLargeSilver);
  r.RegisterMethod<CurrencyAdder>("TestAddBoth", &CurrencyAdder::TestAddBoth);
  r.Register<PlayerPrefsManager>("PlayerPrefsManager");
  r.RegisterMethod<PlayerPrefsManager>("ClearAllPlayerPrefs", &PlayerPrefsManager::ClearAllPlayerPrefs);
  r.RegisterMethod<PlayerPrefsManager>("ClearAllButton", &PlayerPrefsManager::ClearAllButton);
  r.RegisterMethod<PlayerPrefsManager>("ClearSpecificPlayerPrefs", &PlayerPrefsManager::ClearSpecificPlayerPrefs);
  r.RegisterMethod<PlayerPrefsManager>("ClearSpecificButton", &PlayerPrefsManager::ClearSpecificButton);
  r.RegisterMethod<PlayerPrefsManager>("ListPlayerPrefsStatus", &PlayerPrefsManager::ListPlayerPrefsStatus);
  r.RegisterMethod<PlayerPrefsManager>("ListStatusButton", &PlayerPrefsManager::ListStatusButton);
  r.Register<HashGenerator>("HashGenerator");
  r.RegisterMethod<HashGenerator>("GenerarHash", &HashGenerator::GenerarHash);
}

}  // namespace vel
