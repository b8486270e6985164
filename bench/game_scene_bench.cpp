// Frame time of the game scene with its whole AI population (herds, carnivores, swimmers in the
// lake, fliers, the player), headless, on the manual clock: one frame is one Engine::Step of
// 1/60 s after a simulated minute has filled every spawner.
#include <benchmark/benchmark.h>

#include "creature/creature_registry.h"
#include "platform/storage/player_prefs.h"
#include "rooms/screens_world.h"

namespace {

void BM_GameSceneFrame(benchmark::State& state) {
  vel::test::GameDevice device;
  device.prefs().SetString("SelectedPlayerPrefab", "CarnLP");
  device.prefs().SetInt("SelectedPlayerIsAquatic", 0);
  vel::Engine& engine = *device.engine;
  if (!engine.sceneManager().LoadSceneNow("GameScene")) {
    state.SkipWithError("GameScene did not load");
    return;
  }
  for (int i = 0; i < 3600; ++i) engine.Step(1.0f / 60.0f);
  for (auto _ : state) engine.Step(1.0f / 60.0f);
  state.counters["creatures"] = static_cast<double>(vel::CreatureRegistry::Of(engine).count());
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace

BENCHMARK_MAIN();
