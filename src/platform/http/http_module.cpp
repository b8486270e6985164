/*
 * Hands out the engine's one HTTP module, adding it on first request.
 */
#include "platform/http/http_module.h"

#include "platform/core/engine.h"

namespace vel {

HttpModule& RegisterHttp(Engine& engine) {
  if (HttpModule* m = engine.GetModule<HttpModule>()) return *m;
  return engine.AddModule<HttpModule>();
}

}  // namespace vel
