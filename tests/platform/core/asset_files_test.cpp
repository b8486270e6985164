// Asset files beside the scenes (the clip table, sprite files): one that is there but cannot be
// read is an error naming the file, never dropped without a word or read as defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_module.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

// Gives each test an empty asset folder and engines that read from it. The tests write a broken
// file, ask a new engine for the asset, and expect null together with a logged error; a valid file
// at the same path must then load.
class AssetFiles : public ::testing::Test {
protected:
  AssetFiles() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    // Tests within one process reuse the name, so the folder is emptied first.
    root = std::filesystem::temp_directory_path() / ("veldarra-asset-files-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Audio");
    // Write does not create folders, so those the tests write into have to exist beforehand.
    std::filesystem::create_directories(root / "Resources" / "Icons");
  }
  ~AssetFiles() override {
    // The engines use root as their asset folder, so they are destroyed before it is deleted.
    engines.clear();
    std::filesystem::remove_all(root);
  }
  // A new engine per case, kept alive: errors said once are said once per store, and a store
  // at a freed one's address would count as the same.
  Engine& NewEngine() { return *engines.emplace_back(std::make_unique<Engine>(Settings())); }
  // Opening the file truncates it, so each case fully replaces the text of the one before.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  EngineSettings Settings() const {
    EngineSettings s;
    s.assetRoot = root;
    return s;
  }
  std::filesystem::path root;
  std::vector<std::unique_ptr<Engine>> engines;
};

TEST_F(AssetFiles, AClipTableThatCannotBeReadIsAnErrorNamingIt) {
  struct Case {
    const char* name;
    const char* table;
    const char* mentions;
  };
  // The two large numbers fail at different points: 1e400 does not fit a double and stops the
  // parser, while 1e30 parses and is refused by the check on the length.
  const Case cases[] = {
      {"truncated", R"({ "Rex/Roar": { "length": 1.5 }, "Rex/St)", "parse error"},
      {"number overflow", R"({ "Rex/Roar": { "length": 1e400 } })", "number overflow"},
      {"not an object", R"([1, 2])", "expected an object of clips"},
      {"length of the wrong kind", R"({ "Rex/Roar": { "length": "long" } })", "clip 'Rex/Roar' must be"},
      {"length beyond an hour", R"({ "Rex/Roar": { "length": 1e30 } })", "clip 'Rex/Roar' must be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("Audio/clips.json", c.table);
    Engine& engine = NewEngine();
    RegisterAudio(engine);
    LogCapture log(false);
    // In the truncated table the entry for Rex/Roar is itself complete, yet the clip must not
    // load: a table that fails to parse yields nothing.
    EXPECT_EQ(engine.resources().LoadAsset<AudioClip>("Rex/Roar"), nullptr);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, (root / "Audio/clips.json").string())) << c.name;
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, c.mentions)) << c.name;
  }
  Write("Audio/clips.json", R"({ "Rex/Roar": { "length": 1.5 } })");
  Engine engine(Settings());
  RegisterAudio(engine);
  auto clip = engine.resources().LoadAsset<AudioClip>("Rex/Roar");
  ASSERT_NE(clip, nullptr);
  EXPECT_FLOAT_EQ(clip->length, 1.5f);
}

TEST_F(AssetFiles, ASpriteFileThatCannotBeReadIsAnErrorNamingIt) {
  struct Case {
    const char* name;
    const char* file;
    const char* mentions;
  };
  // As with clips, 1e400 fails in the parser, whereas 1e30 is a readable number that the size
  // limits turn down.
  const Case cases[] = {
      {"truncated", R"({ "width": 64, "heig)", "parse error"},
      {"number overflow", R"({ "width": 1e400 })", "number overflow"},
      {"size out of range", R"({ "width": 1e30, "height": 8 })", "must be numbers from 0 to 1000000"},
      {"name of the wrong kind", R"({ "name": 7 })", "'name' must be a string"},
  };
  // The asset name Icons/Rex stands for this file: the Resources folder goes in front and
  // .sprite.json behind.
  const std::string file = (root / "Resources/Icons/Rex.sprite.json").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("Resources/Icons/Rex.sprite.json", c.file);
    Engine& engine = NewEngine();
    RegisterUI(engine);
    LogCapture log(false);
    EXPECT_EQ(engine.resources().LoadAsset<Sprite>("Icons/Rex"), nullptr);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, file)) << c.name;
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, c.mentions)) << c.name;
  }
  Write("Resources/Icons/Rex.sprite.json", R"({ "width": 64, "height": 32, "name": "RexIcon" })");
  Engine engine(Settings());
  RegisterUI(engine);
  auto sprite = engine.resources().LoadAsset<Sprite>("Icons/Rex");
  ASSERT_NE(sprite, nullptr);
  // The name given in the file wins over the file's own name, Rex.
  EXPECT_EQ(sprite->name, "RexIcon");
  EXPECT_FLOAT_EQ(sprite->rect.width, 64);
}

}  // namespace
}  // namespace vel
