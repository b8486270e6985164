/*
 * Checks where the data directory is placed and how it is created. The first test sets three
 * environment variables for each case and compares the chosen path; the second creates directories
 * on disk and reads back their permission bits. Both change process-wide state, the environment
 * and the umask, and put it back.
 */
#include "platform/storage/data_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/storage/temp_dir.h"

namespace vel {
namespace {

// Sets (or with nullopt unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
  // The old value is copied into a string, since the pointer from getenv may become invalid once
  // the variable changes. Only the pointer to the name is kept, so the name must outlive the
  // object; the tests pass literals.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDirectory, ComesFromTheFirstSetting) {
  struct Case {
    std::optional<std::string> veldarra, xdg, home;
    std::string expected;
  };
  // The program's own variable wins, then the XDG one, then the home directory. An empty value
  // counts as unset, and a relative XDG path is passed over.
  const Case cases[] = {
      {"/data/v", "/xdg", "/home/u", "/data/v"},
      {"", "/xdg", "/home/u", "/xdg/veldarra"},
      {std::nullopt, "/xdg", "/home/u", "/xdg/veldarra"},
      {std::nullopt, "relative/xdg", "/home/u", "/home/u/.local/share/veldarra"},
      {std::nullopt, "", "/home/u", "/home/u/.local/share/veldarra"},
      {std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/veldarra"},
  };
  for (const Case& c : cases) {
    ScopedEnv v("VELDARRA_DATA_DIR", c.veldarra);
    ScopedEnv x("XDG_DATA_HOME", c.xdg);
    ScopedEnv h("HOME", c.home);
    EXPECT_EQ(DefaultDataDirectory(), std::filesystem::path(c.expected));
  }
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(DataDirectory, IsCreatedOwnerOnlyWithItsParents) {
  test::TempDir dir;
  // With the umask at 0, the 0700 modes below must come from the function itself. The old mask is
  // restored before the first assertion that could leave the test early.
  mode_t old = umask(0);
  std::filesystem::path target = dir.path() / "a" / "b" / "veldarra";
  std::string error;
  bool made = EnsureDataDirectory(target, &error);
  umask(old);
  ASSERT_TRUE(made) << error;
  EXPECT_EQ(ModeOf(dir.path() / "a"), 0700u);
  EXPECT_EQ(ModeOf(dir.path() / "a" / "b"), 0700u);
  EXPECT_EQ(ModeOf(target), 0700u);

  // An existing directory is the user's: left as it is.
  std::filesystem::path existing = dir.path() / "existing";
  ASSERT_EQ(mkdir(existing.c_str(), 0755), 0);
  // mkdir's mode is reduced by the umask, so chmod makes sure of 0755 before the check.
  chmod(existing.c_str(), 0755);
  ASSERT_TRUE(EnsureDataDirectory(existing, &error)) << error;
  EXPECT_EQ(ModeOf(existing), 0755u);

  test::WriteBytes(dir.path() / "plain", "x");
  EXPECT_FALSE(EnsureDataDirectory(dir.path() / "plain", &error));
  EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
  // An empty path is refused as well.
  EXPECT_FALSE(EnsureDataDirectory("", &error));
}

}  // namespace
}  // namespace vel
