#pragma once
// What the platform knows about the running application: its package identifier (the store
// page's id), whether this is a development build (developer aids: test buttons, hot keys,
// development switches), and the hosted database the game is pointed at when it is run.
#include <string>

#include "platform/core/engine_module.h"

namespace vel {

class Engine;

// Builds made with VELDARRA_DEVELOPMENT start as development builds; a release build starts
// as one only when code (tests) says so.
#ifdef VELDARRA_DEVELOPMENT
inline constexpr bool kDevelopmentBuildDefault = true;
#else
inline constexpr bool kDevelopmentBuildDefault = false;
#endif

struct ApplicationSettings {
  std::string identifier = "com.veldarra.game";
  bool isDevelopmentBuild = kDevelopmentBuildDefault;
  // The hosted database given when the game is started (empty: the scene data's own).
  std::string databaseUrl;
  std::string databaseKey;

  bool hasDatabase() const { return !databaseUrl.empty() && !databaseKey.empty(); }
};

class ApplicationModule final : public EngineModule {
public:
  ApplicationSettings& settings() { return settings_; }

private:
  ApplicationSettings settings_;
};

// The engine's application settings; the module is added on first use.
ApplicationSettings& ApplicationOf(Engine& engine);

}  // namespace vel
