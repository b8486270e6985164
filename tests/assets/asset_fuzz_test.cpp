// Mutants of the asset store's data files, loaded as the game loads its scenes: numbers too
// large for their fields, truncations, nesting far deeper than real data, huge sizes, values of
// the wrong kind and stray bytes. Each mutant either loads, or fails with an error that names
// the mutated file; nothing aborts, throws or trips the sanitizers. The mutants come from a
// fixed seed (VELDARRA_FUZZ_SEED picks another, VELDARRA_FUZZ_MUTANTS another count).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/registration.h"
#include "backend/local_stores.h"
#include "platform/animation/animator_controller.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/engine.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"
#include "platform/render/material.h"

namespace vel::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// Makes mutants of one file's text.
class Mutator {
public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  // A mutant and the name of what was done.
  std::pair<std::string, std::string> Mutate(const std::string& text) {
    switch (Pick(7)) {
      case 0: return {ReplaceNumber(text, Choose(kOverflows)), "number overflow"};
      case 1: return {text.substr(0, Pick(text.size())), "truncation"};
      case 2: return {ReplaceNumber(text, Nest(Pick(2) ? 100000 : 300, "[", "0", "]")), "deep nesting"};
      case 3: return {DeepChildren(text), "deep children"};
      case 4: return {HugeValue(text), "huge size"};
      case 5: return {ReplaceString(text, Choose(kKinds)), "wrong kind"};
      default: return {Noise(text), "stray bytes"};
    }
  }

private:
  static constexpr const char* kOverflows[] = {"1e400",      "-1e400",      "1e39", "-1e39",  "99999999999999999999",
                                               "2147483648", "-2147483649", "1e9",  "100000", "-1",
                                               "0",          "1e-400"};
  static constexpr const char* kKinds[] = {"12", "null", "{}", "[]", "true", "-7.5", "\"\""};

  size_t Pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(random_) : 0; }
  template <size_t N>
  std::string Choose(const char* const (&list)[N]) {
    return list[Pick(N)];
  }
  static std::string Nest(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string out;
    out.reserve(static_cast<size_t>(depth) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i) out += open;
    out += inner;
    for (int i = 0; i < depth; ++i) out += close;
    return out;
  }
  // Start offsets of the tokens that `is` accepts as their first character.
  template <class Is>
  std::vector<size_t> Tokens(const std::string& text, Is is) const {
    std::vector<size_t> at;
    for (size_t i = 0; i < text.size(); ++i)
      if (is(text, i)) at.push_back(i);
    return at;
  }
  static bool NumberStart(const std::string& t, size_t i) {
    const char c = t[i];
    const char before = i ? t[i - 1] : ' ';
    return (std::isdigit(static_cast<unsigned char>(c)) || c == '-') &&
           (before == ':' || before == '[' || before == ',' || before == ' ');
  }
  static size_t NumberEnd(const std::string& t, size_t i) {
    while (i < t.size() && std::strchr("0123456789+-.eE", t[i])) ++i;
    return i;
  }
  std::string ReplaceNumber(const std::string& text, const std::string& with) {
    const std::vector<size_t> at = Tokens(text, NumberStart);
    if (at.empty()) return text + with;
    const size_t i = at[Pick(at.size())];
    return text.substr(0, i) + with + text.substr(NumberEnd(text, i));
  }
  // A string value (after ':' or in a list), replaced by `with`.
  std::string ReplaceString(const std::string& text, const std::string& with) {
    const std::vector<size_t> at = Tokens(text, [](const std::string& t, size_t i) {
      if (t[i] != '"' || i == 0) return false;
      size_t j = i;
      while (j > 0 && t[j - 1] == ' ') --j;
      return j > 0 && (t[j - 1] == ':' || t[j - 1] == '[');
    });
    if (at.empty()) return text;
    const size_t i = at[Pick(at.size())];
    size_t end = i + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    return text.substr(0, i) + with + text.substr(std::min(end + 1, text.size()));
  }
  // Children nested deeper than any real hierarchy, inside the first object entry.
  std::string DeepChildren(const std::string& text) {
    const size_t at = text.find("\"name\"");
    if (at == std::string::npos) return text;
    const int depth = Pick(2) ? 100000 : 120;
    return text.substr(0, at) + "\"children\": " + Nest(depth, "[{\"children\": ", "[]", "}]") + ", " + text.substr(at);
  }
  std::string HugeValue(const std::string& text) {
    switch (Pick(3)) {
      case 0: return ReplaceNumber(text, Pick(2) ? "100000" : "1000000000");
      case 1: return ReplaceString(text, "\"" + std::string(1 << 20, 'x') + "\"");
      default: {
        std::string zeros = "[0";
        for (int i = 1; i < 200000; ++i) zeros += ",0";
        return ReplaceNumber(text, zeros + "]");
      }
    }
  }
  std::string Noise(const std::string& text) {
    std::string out = text;
    static const char bytes[] = "{}[]:,\"\\0-e.\x01\xff";
    for (size_t n = 1 + Pick(3); n > 0 && !out.empty(); --n) {
      const size_t i = Pick(out.size());
      switch (Pick(3)) {
        case 0: out[i] = bytes[Pick(sizeof bytes - 1)]; break;
        case 1: out.erase(i, 1); break;
        default: out.insert(i, 1, bytes[Pick(sizeof bytes - 1)]);
      }
    }
    return out;
  }

  std::mt19937 random_;
};

// What one load of the store did.
struct Outcome {
  bool loaded = true;
  std::vector<std::string> errors;
  std::string thrown;
};

// Loads `file` as the asset it is, as the game does when something first asks for it (animator
// families when a creature of the family spawns, templates when they are made); false when it
// is refused. Files that only scenes read count as loaded.
bool LoadDirectly(Engine& engine, const fs::path& file, const std::string& original, const std::string& mutant) {
  Resources& r = engine.resources();
  const std::string folder = file.begin()->string();
  const std::string name = file.lexically_relative(folder).replace_extension().generic_string();
  if (folder == "Animators") return r.LoadAsset<AnimatorController>(name) != nullptr;
  if (folder == "Materials") return r.LoadAsset<Material>(name) != nullptr;
  if (folder == "Resources") return r.Load(name) != nullptr;
  if (folder == "Audio") {
    // The clips the table still lists (a renamed clip is simply not there), or, when it cannot
    // be read, every clip it listed.
    nlohmann::json table = nlohmann::json::parse(mutant, nullptr, false, true);
    if (table.is_discarded() || !table.is_object()) table = nlohmann::json::parse(original, nullptr, true, true);
    bool all = true;
    for (auto it = table.begin(); it != table.end(); ++it) all = r.LoadAsset<AudioClip>(it.key()) != nullptr && all;
    return all;
  }
  return true;
}

// The game's engine on the store at `root`, each scene loaded and run for a few frames, then
// `file` loaded directly when it is given.
Outcome LoadScenes(const fs::path& root, const fs::path& data, const std::vector<std::string>& scenes,
                   const fs::path& file = {}, const std::string& original = {}, const std::string& mutant = {}) {
  Outcome outcome;
  LogCapture log(false);
  try {
    EngineSettings settings;
    settings.assetRoot = root;
    Engine engine(settings);
    RegisterLocalStores(engine, data);
    RegisterGame(engine);  // the stores above are kept: preferences stay in the test's directory
    for (const std::string& scene : scenes) {
      if (!engine.sceneManager().LoadSceneNow(scene)) {
        outcome.loaded = false;
        continue;
      }
      for (int i = 0; i < 3; ++i) engine.Step(0.05f);
    }
    if (!file.empty() && !LoadDirectly(engine, file, original, mutant)) outcome.loaded = false;
  } catch (const std::exception& e) {
    outcome.thrown = e.what();
  } catch (...) {
    outcome.thrown = "an exception that is not a std::exception";
  }
  for (const LogLine& l : log.lines())
    if (l.level == LogLevel::Error) outcome.errors.push_back(l.text);
  return outcome;
}

class AssetFuzz : public ::testing::Test {
protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("veldarra-asset-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_ / "data");
    fs::copy(fs::path(VELDARRA_SOURCE_DIR) / "assets", store(), fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }
  fs::path store() const { return work_ / "assets"; }
  fs::path data() const { return work_ / "data"; }

  // The data files the scenes read (timelines are input scripts, not scene data).
  std::vector<fs::path> DataFiles() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(store()))
      if (e.is_regular_file() && e.path().extension() == ".json" &&
          e.path().lexically_relative(store()).begin()->string() != "Timelines")
        files.push_back(e.path().lexically_relative(store()));
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path work_;
};

const std::vector<std::string> kScenes = {"MenuScene", "GameScene"};

// The scenes that read a file of this folder when they load; animator families and clips are
// read when something first asks for them, which the direct load does.
std::vector<std::string> ScenesReading(const fs::path& file) {
  const std::string folder = file.begin()->string();
  if (folder == "Scenes") return {file.stem().string()};
  if (folder == "Animators" || folder == "Audio") return {};
  if (folder == "Materials" || folder == "Terrains") return {"GameScene"};
  if (folder == "Resources") return {"MenuScene"};
  return kScenes;
}

TEST_F(AssetFuzz, TheUnchangedStoreLoads) {
  const Outcome o = LoadScenes(store(), data(), kScenes);
  EXPECT_TRUE(o.thrown.empty()) << o.thrown;
  EXPECT_TRUE(o.loaded);
  for (const std::string& e : o.errors) ADD_FAILURE() << e;
}

TEST_F(AssetFuzz, EveryMutantLoadsOrNamesItsFile) {
  const unsigned seed = static_cast<unsigned>(EnvInt("VELDARRA_FUZZ_SEED", 18));
  const int mutants = EnvInt("VELDARRA_FUZZ_MUTANTS", 320);
  const std::vector<fs::path> files = DataFiles();
  ASSERT_GE(files.size(), 10u);
  std::mt19937 pickFile(seed);
  Mutator mutator(seed + 1);
  std::map<std::string, int> refusedByKind;
  int refused = 0;
  for (int n = 0; n < mutants; ++n) {
    const fs::path file = files[pickFile() % files.size()];
    const std::string original = ReadFile(store() / file);
    const auto [text, kind] = mutator.Mutate(original);
    WriteFile(store() / file, text);
    const Outcome o = LoadScenes(store(), data(), ScenesReading(file), file, original, text);
    WriteFile(store() / file, original);

    const std::string what = "mutant " + std::to_string(n) + " (" + kind + ") of " + file.string();
    EXPECT_TRUE(o.thrown.empty()) << what << " threw: " << o.thrown;
    if (o.loaded) continue;
    ++refused;
    ++refusedByKind[kind];
    bool named = false;
    for (const std::string& e : o.errors) named = named || e.find(file.string()) != std::string::npos;
    std::string errors;
    for (const std::string& e : o.errors) errors += "\n  " + e.substr(0, 300);
    EXPECT_TRUE(named) << what << " failed to load without naming the file:" << errors;
  }
  std::string summary;
  for (const auto& [kind, count] : refusedByKind) summary += " " + kind + ": " + std::to_string(count) + ";";
  std::printf("%d mutants of %zu files (seed %u), %d refused:%s\n", mutants, files.size(), seed, refused,
              summary.c_str());
  EXPECT_GT(refused, mutants / 4) << "the mutants hardly ever broke the load: the mutator is not doing its job";
}

}  // namespace
}  // namespace vel::test
