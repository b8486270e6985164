#pragma once
// A selection screen over TestRoster() with (by default) a guest backend client, opened and
// linked: the client's Start made the guest and the screen has loaded its purchase states.

#include <gtest/gtest.h>

#include <memory>

#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "selection_world.h"

namespace vel::test {

class ScreenTest : public ::testing::Test {
protected:
  struct Options {
    bool withClient = true;
    std::function<void(PlayerSelectionManager&)> configure;
    std::vector<PlayerInfo> roster = TestRoster();
  };

  // The world exists before Open so that tests can prepare the device's preferences.
  SelectionWorld& World() {
    if (!world) world = std::make_unique<SelectionWorld>(dir.path());
    return *world;
  }
  void Open(Options options) {
    SelectionWorld& w = World();
    if (options.withClient) db = &w.AddClient();
    screen = &AddScreen(w.engine, parts, std::move(options.roster), options.configure);
    w.Step();  // Start of the client and the screen; the screen links at once
    w.Step();  // the load after linking
  }
  void Open() { Open(Options{}); }
  static Options NoClient() {
    Options o;
    o.withClient = false;
    return o;
  }
  static Options Configured(std::function<void(PlayerSelectionManager&)> configure) {
    Options o;
    o.configure = std::move(configure);
    return o;
  }
  PlayerPrefs& prefs() { return World().prefs(); }
  // Closes the world (as quitting the game) and opens the same device again.
  void Reopen(Options options) {
    world.reset();
    parts = ScreenParts{};
    db = nullptr;
    screen = nullptr;
    Open(std::move(options));
  }
  bool Shown(const Component* c) const { return c->gameObject().activeSelf(); }
  const PlayerInfo& Entry(int i) const { return screen->availablePlayers[static_cast<size_t>(i)]; }

  TempDir dir;
  LogCapture log{false};
  std::unique_ptr<SelectionWorld> world;
  ScreenParts parts;
  DatabaseManager* db = nullptr;
  PlayerSelectionManager* screen = nullptr;
};

}  // namespace vel::test
