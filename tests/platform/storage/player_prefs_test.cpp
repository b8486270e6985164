/*
 * These tests exercise a key-value store kept in an SQLite file: typed reads, exact round trips,
 * deletion, survival of a killed process, and recovery from files it cannot read. Most follow one
 * pattern: open a store in a temporary directory, change and save it, let it close, then open it
 * again and compare. Closing matters, because the destructor saves pending changes. Some tests go
 * around the store and write raw bytes or run SQL on the file to produce damage it must cope with.
 */
#include "platform/storage/player_prefs.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <csignal>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/log/log.h"
#include "platform/storage/temp_dir.h"

namespace vel {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Despite its name, a failed open does not end the run: it records a test failure and returns an
// in-memory store, so the caller still has a usable object. The ASSERT macros cannot be used here
// because they need a function returning void.
PlayerPrefs OpenOrDie(const std::filesystem::path& dir) {
  std::string error;
  std::optional<PlayerPrefs> prefs = PlayerPrefs::Open(dir, &error);
  if (!prefs) {
    ADD_FAILURE() << "Open failed: " << error;
    return PlayerPrefs::InMemory();
  }
  return std::move(*prefs);
}

// Lists the files that recovery moved out of the way. A journal set aside together with its
// database ends in -wal and is left out, so one recovery counts as one file.
std::vector<std::filesystem::path> SetAsideFiles(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Each typed get against each stored type, before and after a reopen.
TEST(PlayerPrefs, TypedGetsReturnTheDefaultForMissingKeysAndOtherTypes) {
  TempDir dir;
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // No conversion takes place between types: the int 7 read as a float gives the default -1, not
  // 7.0.
  const Case cases[] = {
      {"Int", 7, -1.0f, "dflt"},
      {"Float", -1, 2.5f, "dflt"},
      {"String", -1, -1.0f, "text"},
      {"Missing", -1, -1.0f, "dflt"},
  };
  // The same checks run three times, on values still pending, after a save and after a reopen, so
  // the memory and file forms must agree.
  auto check = [&](const PlayerPrefs& prefs, const char* phase) {
    for (const Case& c : cases) {
      EXPECT_EQ(prefs.GetInt(c.key, -1), c.asInt) << phase << " " << c.key;
      EXPECT_EQ(prefs.GetFloat(c.key, -1.0f), c.asFloat) << phase << " " << c.key;
      EXPECT_EQ(prefs.GetString(c.key, "dflt"), c.asString) << phase << " " << c.key;
      EXPECT_EQ(prefs.HasKey(c.key), std::string_view(c.key) != "Missing") << phase << " " << c.key;
    }
    // Without a default given, missing keys read as 0, 0.0 and the empty string.
    EXPECT_EQ(prefs.GetInt("Missing"), 0);
    EXPECT_EQ(prefs.GetFloat("Missing"), 0.0f);
    EXPECT_EQ(prefs.GetString("Missing"), "");
  };
  {
    PlayerPrefs prefs = OpenOrDie(dir.path());
    prefs.SetInt("Int", 7);
    prefs.SetFloat("Float", 2.5f);
    prefs.SetString("String", "text");
    check(prefs, "unsaved");
    ASSERT_TRUE(prefs.Save());
    check(prefs, "saved");
  }
  check(OpenOrDie(dir.path()), "reopened");
}

TEST(PlayerPrefs, ValuesKeepTheirExactFormAcrossAReopen) {
  TempDir dir;
  // Built with an explicit length, because the literal contains a NUL that would otherwise cut the
  // string short.
  const std::string binary("nul\0inside \xc3\xb1 \xf0\x9f\xa6\x96", 17);
  {
    PlayerPrefs prefs = OpenOrDie(dir.path());
    prefs.SetInt("Min", std::numeric_limits<int>::min());
    prefs.SetInt("Max", std::numeric_limits<int>::max());
    // The smallest float and one third would be changed by rounding or by a short decimal form, so
    // exact equality after the reopen shows that no precision is lost.
    prefs.SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
    prefs.SetFloat("Third", 1.0f / 3.0f);
    prefs.SetFloat("Inf", -std::numeric_limits<float>::infinity());
    prefs.SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
    prefs.SetString("Binary", binary);
    prefs.SetString("Empty", "");
    prefs.SetString("", "empty key");
    prefs.SetString("CreatureGrowth_\xc3\xa9_TimeSeconds", "unicode key");
    prefs.SetInt("Retyped", 1);
    // The second write replaces both value and type, so the later int read of this key gives its
    // default.
    prefs.SetString("Retyped", "now text");
    ASSERT_TRUE(prefs.Save());
  }
  PlayerPrefs prefs = OpenOrDie(dir.path());
  EXPECT_EQ(prefs.GetInt("Min"), std::numeric_limits<int>::min());
  EXPECT_EQ(prefs.GetInt("Max"), std::numeric_limits<int>::max());
  EXPECT_EQ(prefs.GetFloat("Tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(prefs.GetFloat("Third"), 1.0f / 3.0f);
  EXPECT_EQ(prefs.GetFloat("Inf"), -std::numeric_limits<float>::infinity());
  // NaN does not equal itself, hence isnan. The default of 1 makes the check fail if the value was
  // not stored.
  EXPECT_TRUE(std::isnan(prefs.GetFloat("NaN", 1.0f)));
  EXPECT_EQ(prefs.GetString("Binary"), binary);
  // A stored empty string differs from a missing key: HasKey is true and the default is not used.
  EXPECT_TRUE(prefs.HasKey("Empty"));
  EXPECT_EQ(prefs.GetString("Empty", "x"), "");
  EXPECT_EQ(prefs.GetString(""), "empty key");
  EXPECT_EQ(prefs.GetString("CreatureGrowth_\xc3\xa9_TimeSeconds"), "unicode key");
  EXPECT_EQ(prefs.GetInt("Retyped", -5), -5);
  EXPECT_EQ(prefs.GetString("Retyped"), "now text");
  EXPECT_FALSE(prefs.recovery().has_value());
}

// Each block opens the store afresh, so it sees just what the previous block got into the file.
// The sequence covers a single delete, a DeleteAll followed by a write, and changes saved by the
// destructor alone.
TEST(PlayerPrefs, DeleteKeyAndDeleteAllReachTheFile) {
  TempDir dir;
  {
    PlayerPrefs prefs = OpenOrDie(dir.path());
    prefs.SetInt("A", 1);
    prefs.SetInt("B", 2);
    prefs.SetInt("C", 3);
    ASSERT_TRUE(prefs.Save());
    prefs.DeleteKey("B");
    // Deleting a key that does not exist is harmless, and the save that follows still succeeds.
    prefs.DeleteKey("NeverThere");
    EXPECT_FALSE(prefs.HasKey("B"));
    EXPECT_EQ(prefs.GetInt("B", -1), -1);
    ASSERT_TRUE(prefs.Save());
  }
  {
    PlayerPrefs prefs = OpenOrDie(dir.path());
    EXPECT_TRUE(prefs.HasKey("A"));
    EXPECT_FALSE(prefs.HasKey("B"));
    EXPECT_TRUE(prefs.HasKey("C"));
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("A"));
    prefs.SetInt("D", 4);  // written after the DeleteAll: must survive it
    ASSERT_TRUE(prefs.Save());
  }
  {
    PlayerPrefs prefs = OpenOrDie(dir.path());
    EXPECT_FALSE(prefs.HasKey("A"));
    EXPECT_FALSE(prefs.HasKey("C"));
    EXPECT_EQ(prefs.GetInt("D"), 4);
    // A key deleted and written again before the save holds the new value.
    prefs.DeleteKey("D");
    prefs.SetInt("D", 5);
    // Pending changes take effect in call order: this removes the D written just before it, while
    // E, written after, is kept.
    prefs.DeleteAll();
    prefs.SetInt("E", 6);
  }  // saved by the destructor
  PlayerPrefs prefs = OpenOrDie(dir.path());
  EXPECT_FALSE(prefs.HasKey("D"));
  EXPECT_EQ(prefs.GetInt("E"), 6);
}

// A write marks the store as changed and a successful save clears the mark.
TEST(PlayerPrefs, SaveReportsPendingChanges) {
  TempDir dir;
  PlayerPrefs prefs = OpenOrDie(dir.path());
  EXPECT_FALSE(prefs.hasUnsavedChanges());
  prefs.SetFloat("F", 1.0f);
  EXPECT_TRUE(prefs.hasUnsavedChanges());
  ASSERT_TRUE(prefs.Save());
  EXPECT_FALSE(prefs.hasUnsavedChanges());
  EXPECT_EQ(prefs.path(), dir.path() / "prefs.sqlite3");
}

// The child saves, then dies without any clean-up; the parent must find what was saved.
TEST(PlayerPrefs, SavedValuesSurviveAKill) {
  TempDir dir;
  // The second round opens the file that the first killed child left behind and overwrites its
  // values, so both creating and updating a store are covered.
  for (int generation = 1; generation <= 2; ++generation) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::optional<PlayerPrefs> prefs = PlayerPrefs::Open(dir.path());
      // The child leaves through _exit, so it does not run the test program's exit handlers or
      // flush output buffers inherited from the parent. The different codes tell the parent which
      // step failed.
      if (!prefs) _exit(3);
      prefs->SetInt("Generation", generation);
      prefs->SetString("Name", "gen" + std::to_string(generation));
      prefs->SetFloat("Growth", 0.25f * static_cast<float>(generation));
      if (!prefs->Save()) _exit(4);
      prefs->SetInt("Unsaved", generation);
      // SIGKILL cannot be caught, so no destructor runs and nothing gets a chance to tidy the
      // file. The write just before it leaves a change pending at that moment.
      raise(SIGKILL);
      _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit means the child failed before the kill; its code is then printed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit code " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    PlayerPrefs prefs = OpenOrDie(dir.path());
    // A store left by a killed process must open as a normal one and not be treated as damaged.
    EXPECT_FALSE(prefs.recovery().has_value());
    EXPECT_EQ(prefs.GetInt("Generation"), generation);
    EXPECT_EQ(prefs.GetString("Name"), "gen" + std::to_string(generation));
    EXPECT_EQ(prefs.GetFloat("Growth"), 0.25f * static_cast<float>(generation));
  }
}

// Returns the bytes of a real store with 400 entries of 100 characters each, about 40 KB of
// values, so that it spans many pages. The inner block closes the store before the file is read.
std::string ValidStoreBytes(const std::filesystem::path& dir) {
  {
    PlayerPrefs prefs = OpenOrDie(dir);
    for (int i = 0; i < 400; ++i) prefs.SetString("Key" + std::to_string(i), std::string(100, 'v'));
  }  // closing checkpoints the journal into the file
  return ReadBytes(dir / "prefs.sqlite3");
}

// Runs the given SQL on a new database and returns the file's bytes. The file is deleted
// afterwards, so the caller's directory holds no trace of it.
std::string DatabaseBytes(const std::filesystem::path& dir, const char* sql) {
  std::filesystem::path path = dir / "foreign.sqlite3";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::string bytes = ReadBytes(path);
  std::filesystem::remove(path);
  return bytes;
}

TEST(PlayerPrefs, AnUnreadableFileIsSetAsideAndAFreshStoreUsed) {
  struct Case {
    const char* name;
    std::string (*make)(const std::filesystem::path& dir);
  };
  // Each case makes the bytes of a file that is not a usable store, from plain garbage to healthy
  // databases with other tables. The truncated case keeps 60 bytes, less than SQLite's 100-byte
  // header.
  const Case cases[] = {
      {"garbage", [](const std::filesystem::path&) { return std::string(5000, 'g') + "not a database"; }},
      {"damaged pages",
       [](const std::filesystem::path& dir) {
         std::string bytes = ValidStoreBytes(dir);
         EXPECT_GT(bytes.size(), 12000u);
         // The first 4096 bytes stay whole, including SQLite's file header, so the file still
         // starts like a database and the damage lies further in.
         for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
         return bytes;
       }},
      {"truncated header", [](const std::filesystem::path& dir) { return ValidStoreBytes(dir).substr(0, 60); }},
      {"prefs table of another shape",
       [](const std::filesystem::path& dir) {
         return DatabaseBytes(dir, "CREATE TABLE prefs (a, b); INSERT INTO prefs VALUES (1, 2);");
       }},
      {"another program's database",
       [](const std::filesystem::path& dir) {
         return DatabaseBytes(dir, "CREATE TABLE scores (n); INSERT INTO scores VALUES (7);");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string bad = c.make(dir.path());
    // This replaces any store that the case itself built in the same directory.
    WriteBytes(dir.path() / "prefs.sqlite3", bad);

    testing::internal::CaptureStderr();
    std::string error;
    std::optional<PlayerPrefs> prefs = PlayerPrefs::Open(dir.path(), &error);
    // Capture ends before the first assertion, so an early return cannot leave stderr redirected
    // for later tests.
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(prefs.has_value()) << error;
    ASSERT_TRUE(prefs->recovery().has_value());
    EXPECT_FALSE(prefs->recovery()->reason.empty());
    EXPECT_NE(log.find("could not be read"), std::string::npos) << log;
    EXPECT_NE(log.find(prefs->recovery()->setAside.string()), std::string::npos) << log;

    std::vector<std::filesystem::path> aside = SetAsideFiles(dir.path(), "prefs.sqlite3.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0], prefs->recovery()->setAside);
    // Compared inside EXPECT_TRUE so that a failure does not print tens of kilobytes of raw bytes.
    EXPECT_TRUE(ReadBytes(aside[0]) == bad) << "set-aside bytes differ";

    // The damaged and truncated cases come from a store that held Key1; the new store starts empty
    // rather than with rescued entries.
    EXPECT_FALSE(prefs->HasKey("Key1"));
    prefs->SetInt("After", 9);
    ASSERT_TRUE(prefs->Save());
    // Closes the store before it is opened again. The second open must find a normal file and
    // report no recovery.
    prefs.reset();

    PlayerPrefs again = OpenOrDie(dir.path());
    EXPECT_FALSE(again.recovery().has_value());
    EXPECT_EQ(again.GetInt("After"), 9);
  }
}

// Two recoveries in quick succession must choose different names, or the second would overwrite
// the first file. Different contents, all a and all b, show that both survived.
TEST(PlayerPrefs, ASecondRecoveryKeepsTheFirstSetAsideFile) {
  TempDir dir;
  testing::internal::CaptureStderr();
  WriteBytes(dir.path() / "prefs.sqlite3", std::string(3000, 'a'));
  // The opened store is a temporary that closes at the end of this statement, so the next write
  // meets no open database.
  bool first = PlayerPrefs::Open(dir.path()).has_value();
  WriteBytes(dir.path() / "prefs.sqlite3", std::string(3000, 'b'));
  bool second = PlayerPrefs::Open(dir.path()).has_value();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(first && second);

  std::vector<std::filesystem::path> aside = SetAsideFiles(dir.path(), "prefs.sqlite3.corrupt-");
  ASSERT_EQ(aside.size(), 2u);
  // Directory order is not fixed, so the contents are compared as a set.
  std::set<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
  EXPECT_EQ(contents, (std::set<std::string>{std::string(3000, 'a'), std::string(3000, 'b')}));
}

// The parent of the requested directory is a plain file, so the directory cannot be created. Open
// then returns nothing and passes the reason on, instead of falling back to memory.
TEST(PlayerPrefs, OpenFailsWhenTheDirectoryCannotBeMade) {
  TempDir dir;
  WriteBytes(dir.path() / "file", "x");
  std::string error;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PlayerPrefs::Open(dir.path() / "file" / "sub", &error).has_value());
  testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
}

// Without a file, typed reads, Save and the change mark work the same way, and path() is empty.
TEST(PlayerPrefs, InMemoryStoreBehavesAlikeWithoutAFile) {
  PlayerPrefs prefs = PlayerPrefs::InMemory();
  prefs.SetInt("A", 3);
  EXPECT_EQ(prefs.GetInt("A"), 3);
  EXPECT_EQ(prefs.GetString("A", "d"), "d");
  EXPECT_TRUE(prefs.Save());
  EXPECT_FALSE(prefs.hasUnsavedChanges());
  EXPECT_TRUE(prefs.path().empty());
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

// A stored entry the store cannot read (a value of another type than its tag, an unknown tag)
// is kept aside with an error naming its key, not dropped: writing the key later does not
// destroy what the player had. A typed read of it still gives the caller's default.
TEST(PlayerPrefs, AnUnreadableEntryIsSetAsideAndNamed) {
  TempDir dir;
  {
    PlayerPrefs prefs = OpenOrDie(dir.path());
    prefs.SetInt("GuestGold", 777);
    prefs.SetString("Odd", "x");
    prefs.SetInt("Kept", 5);
    ASSERT_TRUE(prefs.Save());
  }
  const std::filesystem::path file = dir.path() / "prefs.sqlite3";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The store is closed by now, so SQL can change its rows directly: GuestGold gets a tag that
  // does not match its integer value, and Odd gets an unknown tag. Kept is left alone, to show
  // that one bad row does not affect the others.
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE prefs SET type = 2, value = 777 WHERE key = 'GuestGold';"
                         "UPDATE prefs SET type = 9 WHERE key = 'Odd';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    LogCapture log(false);
    PlayerPrefs prefs = OpenOrDie(dir.path());
    // Opening already reports both rows, before either key is read.
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "'GuestGold' is of a form this store cannot read"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "'Odd' is of a form this store cannot read"));
    EXPECT_EQ(prefs.GetInt("GuestGold", 50), 50);
    EXPECT_EQ(prefs.GetString("GuestGold", "none"), "none");
    EXPECT_EQ(prefs.GetInt("Kept", 0), 5);
    // Reuses the key of the unreadable entry. The new value must be saved without touching the old
    // one that was set aside.
    prefs.SetInt("GuestGold", 50);
    ASSERT_TRUE(prefs.Save());
  }
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string kept;
  // Joins the rows set aside into one line as key=type:value. The inner ORDER BY puts GuestGold
  // before Odd. With no rows, group_concat gives NULL, which the callback turns into an empty
  // string.
  sqlite3_exec(
      db,
      "SELECT group_concat(key || '=' || type || ':' || value, ' ') FROM (SELECT * FROM prefs_set_aside ORDER BY key)",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "";
        // Any other return value would make sqlite3_exec stop with an error.
        return 0;
      },
      &kept, nullptr);
  sqlite3_close(db);
  // Both rows keep the tag and value they had in the file: 777 is still there although the key now
  // holds 50.
  EXPECT_EQ(kept, "GuestGold=2:777 Odd=9:x");
  PlayerPrefs again = OpenOrDie(dir.path());
  EXPECT_EQ(again.GetInt("GuestGold", 0), 50);
}

}  // namespace
}  // namespace vel
