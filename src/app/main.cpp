// The veldarra executable: boots the menu scene and runs the frame loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/registration.h"
#include "platform/core/engine.h"
#include "platform/device/application.h"
#include "platform/http/http_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/window/window_module.h"

namespace {

// What the environment and the command line ask for. The optional members keep "not given" apart
// from a given zero, so --seed 0 is a real seed.
struct Options {
  std::filesystem::path assets;
  std::optional<double> seconds;
  std::string scene = "StartupScene";
  std::string databaseUrl;  // the hosted database (empty: the scenes' own settings)
  std::string databaseKey;
  std::filesystem::path input;       // a scripted input timeline
  std::filesystem::path screenshot;  // the last frame, as PNG
  bool headless = false;             // also when no display is there
  bool steppedClock = false;         // every frame 1/60 s, whatever the machine's speed
  std::optional<unsigned> seed;      // the random generator's seed (default: the system's entropy)
  // The networked rooms service: every region's server address. Empty: the loopback service.
  std::vector<vel::RoomsServerRegion> roomsRegions;
};

// The regions of the game; --rooms-server sends every one of them to one server.
constexpr const char* kRegionCodes[] = {"us", "usw", "eu", "asia", "jp", "au", "sa", "cae"};

// Replaces the whole list, so order on the command line matters: --rooms-server A followed by
// --rooms-region eu=B leaves seven regions on A and eu on B, while the reverse order puts all
// eight on A.
void AllRegionsTo(Options& o, const std::string& address) {
  o.roomsRegions.clear();
  for (const char* code : kRegionCodes) o.roomsRegions.push_back({code, address});
}

void Usage() {
  std::fprintf(stderr,
               "usage: veldarra [--assets DIR] [--seconds N] [--scene NAME] [--input FILE] [--headless]\n"
               "                [--stepped] [--seed N] [--screenshot FILE] [--rooms-server ADDRESS]\n"
               "                [--rooms-region CODE=ADDRESS]... [--database-url URL --database-key KEY]\n"
               "  --assets DIR   the asset store (default: the repository's assets/)\n"
               "  --seconds N    quit after N seconds (real, or stepped with --stepped)\n"
               "  --scene NAME   the first scene (default StartupScene, the start-up screen)\n"
               "  --input FILE   play a scripted input timeline (JSON)\n"
               "  --headless     no window, even when a display is there\n"
               "  --stepped      every frame advances the clock by 1/60 s, as fast as the machine\n"
               "                 runs (scripted runs that play alike on slow and fast machines); frames\n"
               "                 wait briefly for database requests in flight\n"
               "  --seed N       seed the random generator (a scripted run then plays alike every time)\n"
               "  --screenshot FILE  write the last frame as PNG (needs the window)\n"
               "  --rooms-server ADDRESS  play on the networked rooms server at ADDRESS (ws://host:port)\n"
               "                 for every region (also VELDARRA_ROOMS_SERVER); without it the rooms\n"
               "                 service runs in this process\n"
               "  --rooms-region CODE=ADDRESS  the server of one region (repeatable)\n"
               "  --database-url URL, --database-key KEY  the hosted database and its public key\n"
               "                 (default: VELDARRA_DB_URL and VELDARRA_DB_KEY when both are set)\n");
}

// Built-in defaults come first, then environment variables, then arguments from left to right,
// each overriding what came before. An empty result means a bad command line, for which main
// prints the usage.
std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  o.assets = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets";
  if (const char* env = std::getenv("VELDARRA_ASSETS")) o.assets = env;
  const char* url = std::getenv("VELDARRA_DB_URL");
  const char* key = std::getenv("VELDARRA_DB_KEY");
  // The environment's URL and key count only as a pair, so a URL is not taken with no key beside
  // it. The arguments further down can still replace either one alone.
  if (url && key) {
    o.databaseUrl = url;
    o.databaseKey = key;
  }
  // A variable set to nothing counts as not set, which leaves the rooms service in this process.
  if (const char* env = std::getenv("VELDARRA_ROOMS_SERVER"); env && *env) AllRegionsTo(o, env);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i onto the value, so the loop does not read it again as an option. Returns null when
    // the option is the last argument.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--assets") {
      const char* v = value();
      if (!v) return std::nullopt;
      o.assets = v;
    } else if (a == "--seconds") {
      const char* v = value();
      char* end = nullptr;
      const double s = v ? std::strtod(v, &end) : -1;
      // strtod stops at the first character it cannot use, so "5s" leaves end on the "s" and is
      // refused. end is read only when there is a value, as it is null otherwise.
      if (!v || *end != '\0' || s < 0) return std::nullopt;
      o.seconds = s;
    } else if (a == "--scene") {
      const char* v = value();
      if (!v) return std::nullopt;
      o.scene = v;
    } else if (a == "--input") {
      const char* v = value();
      if (!v) return std::nullopt;
      o.input = v;
    } else if (a == "--screenshot") {
      const char* v = value();
      if (!v) return std::nullopt;
      o.screenshot = v;
    } else if (a == "--database-url" || a == "--database-key") {
      const char* v = value();
      if (!v) return std::nullopt;
      (a == "--database-url" ? o.databaseUrl : o.databaseKey) = v;
    } else if (a == "--seed") {
      const char* v = value();
      char* end = nullptr;
      const unsigned long n = v ? std::strtoul(v, &end, 10) : 0;
      // strtoul accepts a minus sign and wraps the number round, hence the test for '-'. The upper
      // bound refuses 4294967296, which the cast to 32 bits would turn into seed 0.
      if (!v || *end != '\0' || *v == '-' || n > 0xffffffffUL) return std::nullopt;
      o.seed = static_cast<unsigned>(n);
    } else if (a == "--rooms-server") {
      const char* v = value();
      if (!v || !*v) return std::nullopt;
      AllRegionsTo(o, v);
    } else if (a == "--rooms-region") {
      const char* v = value();
      // Splits at the first '=', so the address may contain more of them. A missing '=', an empty
      // code or an empty address is refused.
      const char* eq = v ? std::strchr(v, '=') : nullptr;
      if (!eq || eq == v || !eq[1]) return std::nullopt;
      const std::string code(v, eq);
      // Dropping an earlier entry for the code keeps one server per region, the last one given. A
      // code outside kRegionCodes is simply added to the list.
      std::erase_if(o.roomsRegions, [&](const vel::RoomsServerRegion& r) { return r.code == code; });
      o.roomsRegions.push_back({code, eq + 1});
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--stepped") {
      o.steppedClock = true;
    } else if (a == "--help" || a == "-h") {
      Usage();
      // Help ends the program here with success, before any engine exists; returning an empty
      // result would make main exit with 2.
      std::exit(0);
    } else {
      std::fprintf(stderr, "veldarra: unknown argument '%s'\n", a.c_str());
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    Usage();
    // Exit code 2 is kept for a bad command line; a failed start or screenshot gives 1, and a
    // finished run gives the engine's own code.
    return 2;
  }
  // Checked before the engine is built, so that a wrong --assets path gets a plain message instead
  // of a failure while loading a scene.
  if (!std::filesystem::is_directory(options->assets / "Scenes")) {
    std::fprintf(stderr, "veldarra: '%s' is not an asset store (no Scenes/ folder)\n", options->assets.c_str());
    return 1;
  }

  vel::EngineSettings settings;
  settings.assetRoot = options->assets;
  if (options->steppedClock)
    settings.clock = std::make_shared<vel::ManualClock>();
  else
    settings.clock = std::make_shared<vel::SteadyClock>();
  // Unseeded runs draw from the system's entropy: a clock in whole seconds gave two devices started
  // in the same second the same nicknames and spawn points.
  settings.randomSeed = options->seed ? *options->seed : std::random_device{}();
  vel::Engine engine(settings);
  // Stays empty when no region has a server, which selects the loopback service.
  std::optional<vel::NetworkedRoomsOptions> rooms;
  if (!options->roomsRegions.empty()) {
    rooms.emplace();
    rooms->regions = options->roomsRegions;
    // A stepped clock runs far ahead of real time: let each frame wait for answers on their way.
    if (options->steppedClock) rooms->waitInService = std::chrono::milliseconds(50);
    // Logged before the options are moved into RegisterGame, after which rooms must not be read.
    vel::Debug::Log("Rooms service: networked (" + std::to_string(rooms->regions.size()) + " regions)");
  }
  vel::RegisterGame(engine, std::move(rooms));
  // Stepped frames do not last 1/60 s in real time: if each took 1 ms, an answer that needs 100 ms
  // would arrive 100 frames later, about 1.7 s of game time. Waiting in the frame keeps that delay
  // small.
  if (options->steppedClock) vel::RegisterHttp(engine).SetWaitForRequestsEachFrame(true);
  // These settings are filled in before the first scene loads, so its code already finds them.
  vel::ApplicationSettings& app = vel::ApplicationOf(engine);
  app.databaseUrl = options->databaseUrl;
  app.databaseKey = options->databaseKey;
  if (app.hasDatabase()) vel::Debug::Log("Base de datos: " + app.databaseUrl);
  // Stays null with --headless, without a display, or when opening fails. The last is only a
  // warning, and the run goes on without a window.
  vel::WindowModule* window = nullptr;
  if (!options->headless && vel::DisplayAvailable()) {
    std::string why;
    vel::WindowSettings ws;
    // Has to be set before the window opens, as it goes in with the settings; it is on only when a
    // screenshot was asked for.
    ws.captureFrames = !options->screenshot.empty();
    window = vel::OpenWindow(engine, ws, &why);
    if (!window) vel::Debug::LogWarning("No window, running headless: " + why);
  }
  // Whether there is a window is known only now. Stopping here spares a whole run that would have
  // no frame to save at its end.
  if (!options->screenshot.empty() && !window) {
    std::fprintf(stderr, "veldarra: --screenshot needs a window (a display and no --headless)\n");
    return 1;
  }

  if (!engine.sceneManager().LoadSceneNow(options->scene)) return 1;
  if (!options->input.empty()) {
    std::string error;
    // The input module must already be registered, as its pointer is used untested. A timeline
    // that cannot be played ends the program before the frame loop starts.
    if (!engine.GetModule<vel::InputModule>()->PlayTimelineFile(options->input, &error)) {
      std::fprintf(stderr, "veldarra: %s\n", error.c_str());
      return 1;
    }
  }
  vel::Debug::Log("Veldarra started: " + options->scene);
  // Printed for unseeded runs too, so that their draws can be repeated. The seed fixes the random
  // numbers alone; equal frame lengths need --stepped as well.
  vel::Debug::Log("Random seed: " + std::to_string(settings.randomSeed) + " (--seed plays it again)");
  // Returns when the run is over, so the screenshot below shows the last frame. The engine, and
  // the window with it, is still alive at that point.
  engine.Run(options->seconds);
  if (window && !options->screenshot.empty()) {
    std::string why;
    if (!window->SaveScreenshot(options->screenshot, &why)) {
      std::fprintf(stderr, "veldarra: %s\n", why.c_str());
      return 1;
    }
  }
  vel::Debug::Log("Veldarra stopped");
  return engine.exitCode();
}
