/*
 * Exercises SecureStore against real files in a fresh TempDir. Persistence is checked by writing
 * through one store object, destroying it, and opening a second one on the same directory. Other
 * tests look past the API at the raw key and data files: their modes, their bytes and the nonce
 * region. The last one damages those files between two opens, then checks the recovery report, the
 * file set aside and the captured stderr log.
 */
#include "platform/storage/secure_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <set>
#include <string>
#include <vector>

#include "platform/storage/temp_dir.h"

namespace vel {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr const char* kEmail = "player.one@example.org";
constexpr const char* kHash = "-1834567123";

// A failed open is recorded with the store's error text and then aborts the whole process, because
// there is no SecureStore to return.
SecureStore OpenOrDie(const std::filesystem::path& dir) {
  std::string error;
  std::optional<SecureStore> store = SecureStore::Open(dir, &error);
  EXPECT_TRUE(store.has_value()) << error;
  if (!store) std::abort();
  return std::move(*store);
}

// The mask drops the file type bits from st_mode, so a regular file stored as 0100600 compares as
// 0600. If stat fails, info is still zeroed and the result is 0.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(SecureStore, KeepsTextByKeyAcrossReopens) {
  TempDir dir;
  // The explicit length keeps the embedded NUL: these are the four bytes 'a', 0, 'b' and 0xFF,
  // where a plain C string would end after the first.
  const std::string binary("a\0b\xff", 4);
  {
    SecureStore store = OpenOrDie(dir.path());
    EXPECT_FALSE(store.recovery().has_value());
    EXPECT_EQ(store.Get("SavedEmail"), std::nullopt);
    ASSERT_TRUE(store.Set("SavedEmail", kEmail));
    ASSERT_TRUE(store.Set("SavedPasswordHash", kHash));
    ASSERT_TRUE(store.Set("Binary", binary));
    ASSERT_TRUE(store.Set("Empty", ""));
    EXPECT_EQ(store.Get("SavedEmail"), kEmail);
  }
  {
    SecureStore store = OpenOrDie(dir.path());
    EXPECT_FALSE(store.recovery().has_value());
    EXPECT_EQ(store.Get("SavedEmail"), kEmail);
    EXPECT_EQ(store.Get("SavedPasswordHash"), kHash);
    EXPECT_EQ(store.Get("Binary"), binary);
    // An empty value is still present, unlike a missing key, which gives nullopt.
    EXPECT_EQ(store.Get("Empty"), "");
    ASSERT_TRUE(store.Delete("SavedPasswordHash"));
    ASSERT_TRUE(store.Delete("NeverThere"));
    ASSERT_TRUE(store.Set("SavedEmail", "second@example.org"));
  }
  {
    SecureStore store = OpenOrDie(dir.path());
    EXPECT_EQ(store.Get("SavedPasswordHash"), std::nullopt);
    EXPECT_EQ(store.Get("SavedEmail"), "second@example.org");
    ASSERT_TRUE(store.Clear());
  }
  SecureStore store = OpenOrDie(dir.path());
  EXPECT_EQ(store.Get("SavedEmail"), std::nullopt);
  EXPECT_EQ(store.Get("Binary"), std::nullopt);
}

TEST(SecureStore, FilesAreOwnerOnlyAndHoldNoPlainText) {
  TempDir dir;
  mode_t old = umask(0);  // the store must not depend on the caller's umask
  {
    SecureStore store = OpenOrDie(dir.path());
    ASSERT_TRUE(store.Set("SavedEmail", kEmail));
  }
  umask(old);
  // With a umask of 0 nothing was stripped at creation, so 0600 has to come from the store's own
  // choice of mode.
  EXPECT_EQ(ModeOf(dir.path() / SecureStore::kKeyFileName), 0600u);
  EXPECT_EQ(ModeOf(dir.path() / SecureStore::kFileName), 0600u);
  EXPECT_EQ(ReadBytes(dir.path() / SecureStore::kKeyFileName).size(), 32u);
  std::string sealed = ReadBytes(dir.path() / SecureStore::kFileName);
  EXPECT_EQ(sealed.find(kEmail), std::string::npos);
  EXPECT_EQ(sealed.find("SavedEmail"), std::string::npos);
  EXPECT_EQ(sealed.find("player"), std::string::npos);
}

TEST(SecureStore, AKeyFileReadableByOthersIsTightened) {
  TempDir dir;
  { ASSERT_TRUE(OpenOrDie(dir.path()).Set("SavedEmail", kEmail)); }
  std::filesystem::path key = dir.path() / SecureStore::kKeyFileName;
  ASSERT_EQ(chmod(key.c_str(), 0644), 0);
  testing::internal::CaptureStderr();
  SecureStore store = OpenOrDie(dir.path());
  std::string log = testing::internal::GetCapturedStderr();
  // Open has to repair the mode from 0644 to 0600 and still accept the key, so the saved value
  // survives.
  EXPECT_EQ(ModeOf(key), 0600u);
  EXPECT_EQ(store.Get("SavedEmail"), kEmail);
  EXPECT_NE(log.find("readable by others"), std::string::npos) << log;
}

TEST(SecureStore, EveryWriteUsesAFreshNonce) {
  TempDir dir;
  SecureStore store = OpenOrDie(dir.path());
  // Sets drop duplicates, so four entries after four writes prove that no nonce and no file
  // content was repeated.
  std::set<std::string> nonces;
  std::set<std::string> files;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(store.Set("SavedEmail", kEmail));  // the same content each time
    std::string sealed = ReadBytes(dir.path() / SecureStore::kFileName);
    // 28 is the 4 bytes before the nonce plus its 24, which guarantees that substr below returns a
    // full nonce.
    ASSERT_GT(sealed.size(), 28u);
    nonces.insert(sealed.substr(4, 24));
    files.insert(sealed);
  }
  EXPECT_EQ(nonces.size(), 4u);
  EXPECT_EQ(files.size(), 4u);
}

TEST(SecureStore, DamageGivesAnEmptyStoreAndKeepsTheBadFileAside) {
  struct Case {
    const char* name;
    void (*damage)(const std::filesystem::path& dir);
    // Whether the key file is renamed as well. Only the wrong size case expects it: a lost key
    // leaves nothing to rename, and another key cannot be told from the right one by its length.
    bool keySetAside;
  };
  const Case cases[] = {
      {"flipped ciphertext byte",
       [](const std::filesystem::path& dir) {
         std::string bytes = ReadBytes(dir / SecureStore::kFileName);
         bytes[bytes.size() - 3] ^= 0x01;
         WriteBytes(dir / SecureStore::kFileName, bytes);
       },
       false},
      {"flipped nonce byte",
       [](const std::filesystem::path& dir) {
         std::string bytes = ReadBytes(dir / SecureStore::kFileName);
         // Index 10 falls in the nonce, which fills bytes 4 to 27.
         bytes[10] ^= 0x80;
         WriteBytes(dir / SecureStore::kFileName, bytes);
       },
       false},
      {"truncated",
       [](const std::filesystem::path& dir) {
         WriteBytes(dir / SecureStore::kFileName, ReadBytes(dir / SecureStore::kFileName).substr(0, 20));
       },
       false},
      {"other key",
       [](const std::filesystem::path& dir) {
         std::string key = ReadBytes(dir / SecureStore::kKeyFileName);
         // XOR with a nonzero constant changes each byte but keeps the length, so the key is still
         // 32 bytes long and merely wrong.
         for (char& c : key) c = static_cast<char>(c ^ 0x5A);
         WriteBytes(dir / SecureStore::kKeyFileName, key);
       },
       false},
      {"key file lost",
       [](const std::filesystem::path& dir) { std::filesystem::remove(dir / SecureStore::kKeyFileName); }, false},
      {"key file of the wrong size",
       [](const std::filesystem::path& dir) { WriteBytes(dir / SecureStore::kKeyFileName, "short"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      SecureStore store = OpenOrDie(dir.path());
      ASSERT_TRUE(store.Set("SavedEmail", kEmail));
      ASSERT_TRUE(store.Set("SavedPasswordHash", kHash));
    }
    c.damage(dir.path());
    // Taken after the damage and before Open moves the file. In the key cases the data file is
    // unchanged, yet it must still be set aside.
    const std::string damaged = ReadBytes(dir.path() / SecureStore::kFileName);

    testing::internal::CaptureStderr();
    std::optional<SecureStore> store = SecureStore::Open(dir.path());
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ(store->Get("SavedEmail"), std::nullopt);
    EXPECT_EQ(store->Get("SavedPasswordHash"), std::nullopt);
    ASSERT_TRUE(store->recovery().has_value());
    EXPECT_FALSE(store->recovery()->reason.empty());
    EXPECT_TRUE(ReadBytes(store->recovery()->setAside) == damaged) << "set-aside bytes differ";
    // The log has to name the set-aside file but must not contain either saved value.
    EXPECT_NE(log.find(store->recovery()->setAside.string()), std::string::npos) << log;
    EXPECT_EQ(log.find(kEmail), std::string::npos) << log;
    EXPECT_EQ(log.find(kHash), std::string::npos) << log;

    bool keyAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      keyAside |= entry.path().filename().string().starts_with("secure_store.key.corrupt-");
    }
    EXPECT_EQ(keyAside, c.keySetAside);

    // The fresh store works and stays readable.
    ASSERT_TRUE(store->Set("SavedEmail", "new@example.org"));
    // Destroys the recovered store first, so the next open reads from disk and shows that the
    // recovery is not reported twice.
    store.reset();
    SecureStore again = OpenOrDie(dir.path());
    EXPECT_FALSE(again.recovery().has_value());
    EXPECT_EQ(again.Get("SavedEmail"), "new@example.org");
  }
}

}  // namespace
}  // namespace vel
