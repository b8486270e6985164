#include "backend/backend_registration.h"

#include "backend/database_manager.h"
#include "backend/hash_generator.h"
#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/http/http_module.h"

namespace vel {

void RegisterBackend(Engine& engine) {
  RegisterHttp(engine);
  RegisterLocalStores(engine);
  ComponentRegistry& r = engine.components();
  r.Register<DatabaseManager>("DatabaseManager");
  r.RegisterMethod<DatabaseManager>("ForceSyncNow", &DatabaseManager::ForceSyncNow);
  r.RegisterMethod<DatabaseManager>("ForceNetworkCheck", &DatabaseManager::ForceNetworkCheck);
  r.RegisterMethod<DatabaseManager>("Logout", &DatabaseManager::Logout);
  r.RegisterMethod<DatabaseManager>("ClearAllData", &DatabaseManager::ClearAllData);
  r.RegisterMethod<DatabaseManager>("AddOro", &DatabaseManager::AddOro);
  r.RegisterMethod<DatabaseManager>("AddSilver", &DatabaseManager::AddSilver);
  r.RegisterMethod<DatabaseManager>("SpendOro", &DatabaseManager::SpendOro);
  r.RegisterMethod<DatabaseManager>("SpendSilver", &DatabaseManager::SpendSilver);
  r.RegisterMethod<DatabaseManager>("SetNetworkChecksEnabled", &DatabaseManager::SetNetworkChecksEnabled);
  r.Register<HashGenerator>("HashGenerator");
  r.RegisterMethod<HashGenerator>("GenerarHash", &HashGenerator::GenerarHash);
}

}  // namespace vel
