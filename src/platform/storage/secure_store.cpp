/*
 * Holds text entries in a map in memory and writes the whole map, encrypted, to one file on each
 * change. Open loads or makes the key, then reads, decrypts and parses that file into
 * Impl::entries; a file it cannot use is renamed aside and the store starts empty. Get answers
 * from memory alone. Set, Clear and a Delete that finds its key build a complete new map and hand
 * it to Commit, which replaces the map in memory only after the file on disk has been replaced.
 */
#include "platform/storage/secure_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <sodium.h>

#include "platform/http/internal_log.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/store_files.h"

namespace vel {

namespace {

constexpr char kMagic[4] = {'V', 'S', 'S', '1'};
// The header is 4 + 24 = 28 bytes, stored unencrypted because the nonce is needed to open the
// rest.
constexpr std::size_t kHeaderSize = sizeof kMagic + crypto_secretbox_NONCEBYTES;
constexpr std::size_t kMaxFileSize = 16u << 20;  // a sign-in is a few hundred bytes

using Entries = std::map<std::string, std::string, std::less<>>;
using Bytes = std::vector<unsigned char>;

// Wipes itself on destruction, so the key bytes do not linger in freed memory on any return path,
// failed opens included.
struct Key {
  std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
  ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

void Wipe(Bytes& bytes) {
  if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
}

void Wipe(Entries& entries) {
  for (auto& [key, value] : entries) {
    if (!value.empty()) sodium_memzero(value.data(), value.size());
  }
}

// Closes the descriptor at scope exit, which lets the functions below return early at any point;
// -1 means nothing to close.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// write may take fewer bytes than asked, so this goes on from where it stopped and retries when a
// signal interrupts. On false, part of the data may already be in the file.
bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the whole regular file; nullopt with *missing set when it does not exist.
std::optional<Bytes> ReadFile(const std::filesystem::path& path, bool* missing, std::string* error) {
  *missing = false;
  // O_NOFOLLOW makes a symbolic link at this name fail here, which is reported as an error and not
  // as a missing file.
  Fd file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (file.fd < 0) {
    if (errno == ENOENT) {
      *missing = true;
    } else {
      *error = store_files::ErrnoText(errno);
    }
    return std::nullopt;
  }
  struct stat info;
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = "not a regular file";
    return std::nullopt;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize) {
    *error = "file is too large";
    return std::nullopt;
  }
  Bytes bytes;
  unsigned char buffer[4096];
  for (;;) {
    ssize_t n = read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = store_files::ErrnoText(errno);
      Wipe(bytes);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
    // Checked again while reading, because the file may have grown since fstat gave its size.
    if (bytes.size() > kMaxFileSize) {
      *error = "file is too large";
      Wipe(bytes);
      return std::nullopt;
    }
  }
  sodium_memzero(buffer, sizeof buffer);
  return bytes;
}

// Writes bytes to path through a synced temporary file and a rename, mode 0600.
bool WriteFileAtomically(const std::filesystem::path& path, const Bytes& bytes, std::string* error) {
  std::filesystem::path temp = path.string() + ".tmp";
  // Removes a leftover from an interrupted write; O_EXCL below would otherwise fail on it every
  // time.
  unlink(temp.c_str());
  {
    Fd file{open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
    if (file.fd < 0) {
      *error = store_files::ErrnoText(errno);
      return false;
    }
    // The umask can take bits away from the mode given to open, so fchmod sets exactly 0600. The
    // fsync must come before the rename: otherwise a crash could leave the final name pointing at
    // incomplete data.
    if (fchmod(file.fd, 0600) != 0 || !WriteAll(file.fd, bytes.data(), bytes.size()) || fsync(file.fd) != 0) {
      *error = store_files::ErrnoText(errno);
      // Runs after errno has been turned into text, since unlink may change errno.
      unlink(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = store_files::ErrnoText(errno);
    unlink(temp.c_str());
    return false;
  }
  store_files::SyncDirectory(path.parent_path());
  return true;
}

// Lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
void PutU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Needs at <= in.size(), or the subtraction would wrap. It moves at forward only on success, by
// exactly 4, which keeps that true for the next call.
bool GetU32(const Bytes& in, std::size_t& at, std::uint32_t& v) {
  if (in.size() - at < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
  at += 4;
  return true;
}

// Plain form: count, then per entry its key and value, each as a u32 length and its bytes.
Bytes Serialize(const Entries& entries) {
  // One entry "a" = "bc" takes 4 + (4 + 1) + (4 + 2) = 15 bytes; an empty map takes just the 4
  // bytes of the count.
  Bytes out;
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    PutU32(out, static_cast<std::uint32_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
    PutU32(out, static_cast<std::uint32_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
  }
  return out;
}

// On false, entries may already hold the pairs read before the bad spot, so the caller has to
// discard them.
bool Deserialize(const Bytes& in, Entries& entries) {
  std::size_t at = 0;
  std::uint32_t count;
  if (!GetU32(in, at, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length;
    // Compares the length with the bytes left instead of adding it to at, so a huge length cannot
    // overflow the check or cause a huge allocation.
    if (!GetU32(in, at, length) || in.size() - at < length) return false;
    std::string key(reinterpret_cast<const char*>(in.data() + at), length);
    at += length;
    if (!GetU32(in, at, length) || in.size() - at < length) return false;
    std::string value(reinterpret_cast<const char*>(in.data() + at), length);
    at += length;
    entries.insert_or_assign(std::move(key), std::move(value));
  }
  // Bytes left over after the last entry also make the input malformed.
  return at == in.size();
}

}  // namespace

struct SecureStore::Impl {
  std::filesystem::path dir;
  Key key;
  Entries entries;
  std::optional<StoreRecovery> recovery;

  ~Impl() { Wipe(entries); }

  std::filesystem::path filePath() const { return dir / kFileName; }

  bool Write(const Entries& next, std::string* error) const {
    Bytes plain = Serialize(next);
    // The tag adds 16 bytes to the plain size, so the 15-byte example above gives a file of 28 +
    // 16 + 15 = 59 bytes.
    Bytes sealed(kHeaderSize + crypto_secretbox_MACBYTES + plain.size());
    std::memcpy(sealed.data(), kMagic, sizeof kMagic);
    unsigned char* nonce = sealed.data() + sizeof kMagic;
    // A nonce must not repeat under the same key, and the key stays the same across writes, so
    // each write draws a new one.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + kHeaderSize, plain.data(), plain.size(), nonce, key.bytes.data());
    Wipe(plain);
    return WriteFileAtomically(filePath(), sealed, error);
  }

  // Takes the full next state by value. The file is written first, so a failure leaves entries
  // untouched and memory still matches the last successful write. Whichever map is dropped, old or
  // new, has its values wiped.
  bool Commit(Entries next) {
    std::string error;
    if (!Write(next, &error)) {
      internal::LogError("Secure store could not be written to " + filePath().string() + ": " + error);
      Wipe(next);
      return false;
    }
    Wipe(entries);
    entries = std::move(next);
    return true;
  }
};

namespace {

// Needs the name to be free, because O_EXCL refuses an existing file; Open therefore sets an
// unusable key file aside before calling this.
bool MakeKey(const std::filesystem::path& path, Key& key, std::string* error) {
  crypto_secretbox_keygen(key.bytes.data());
  Fd file{open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
  if (file.fd < 0) {
    *error = "cannot create " + path.string() + ": " + store_files::ErrnoText(errno);
    return false;
  }
  if (fchmod(file.fd, 0600) != 0 || !WriteAll(file.fd, key.bytes.data(), key.bytes.size()) || fsync(file.fd) != 0) {
    *error = "cannot write " + path.string() + ": " + store_files::ErrnoText(errno);
    // A partly written key must not stay: the next LoadKey would reject it for its size.
    unlink(path.c_str());
    return false;
  }
  store_files::SyncDirectory(path.parent_path());
  return true;
}

// Loads the key; *bad says the file exists but cannot serve as a key.
bool LoadKey(const std::filesystem::path& path, Key& key, bool* missing, std::string* why) {
  Fd file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  *missing = false;
  if (file.fd < 0) {
    *missing = errno == ENOENT;
    *why = store_files::ErrnoText(errno);
    return false;
  }
  struct stat info;
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *why = "the key file is not a regular file";
    return false;
  }
  if (static_cast<std::size_t>(info.st_size) != key.bytes.size()) {
    *why = "the key file has the wrong size";
    return false;
  }
  // Tests all group and other bits: 0640 & 0077 is 0040, so that file is tightened, while 0600
  // gives 0 and passes.
  if ((info.st_mode & 0077) != 0) {
    // A key others could read, and that cannot be made private, protects nothing.
    if (fchmod(file.fd, 0600) != 0) {
      *why = "the key file is readable by others and its permissions cannot be tightened (" +
             store_files::ErrnoText(errno) + ")";
      return false;
    }
    internal::LogWarning("Secure store key file " + path.string() +
                         " was readable by others; it is now readable by its owner only");
  }
  std::size_t got = 0;
  while (got < key.bytes.size()) {
    ssize_t n = read(file.fd, key.bytes.data() + got, key.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended early, having shrunk since its size was checked.
    if (n <= 0) {
      *why = "the key file could not be read";
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<SecureStore> SecureStore::Open(const std::filesystem::path& dir, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<SecureStore> {
    internal::LogError("Secure store could not be opened: " + message);
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  // A negative result is the only failure; 1 just says that the library was already initialised.
  if (sodium_init() < 0) return fail("the crypto library could not be initialised");
  std::string why;
  if (!EnsureDataDirectory(dir, &why)) return fail(why);

  auto impl = std::make_unique<Impl>();
  impl->dir = dir;
  const std::filesystem::path keyPath = dir / kKeyFileName;
  const std::filesystem::path filePath = impl->filePath();
  std::optional<std::string> problem;  // why the store file cannot be used

  // On failure this puts the complete message into why, ready for fail(why). On success why is
  // left alone, which the key branch below relies on when it quotes why again.
  auto setAside = [&](const std::filesystem::path& path,
                      const std::string& reason) -> std::optional<std::filesystem::path> {
    std::string asideError;
    std::optional<std::filesystem::path> aside = store_files::SetAside(path, &asideError);
    if (!aside) {
      why = path.string() + " cannot be used (" + reason + ") and " + asideError;
      return std::nullopt;
    }
    internal::LogError("Secure store: " + path.string() + " cannot be used (" + reason + "); it was kept as " +
                       aside->string());
    return aside;
  };

  bool keyMissing = false;
  if (!LoadKey(keyPath, impl->key, &keyMissing, &why)) {
    if (!keyMissing) {
      struct stat info;
      // lstat looks at the name itself, so a symbolic link counts as present and is the thing
      // moved aside. If even lstat fails, there is nothing that could be renamed.
      if (lstat(keyPath.c_str(), &info) != 0) return fail(keyPath.string() + ": " + why);
      if (!setAside(keyPath, why)) return fail(why);
      problem = "its key file was unusable (" + why + ")";
    }
    if (!MakeKey(keyPath, impl->key, &why)) return fail(why);
    // A new key cannot open a file sealed with the old one, so a problem set here condemns the
    // store file before it is examined. If the process stops before that file is moved, the next
    // Open finds that it does not decrypt and sets it aside then.
    if (keyMissing) problem = "its key file was missing";
  }

  bool fileMissing = false;
  std::optional<Bytes> sealed = ReadFile(filePath, &fileMissing, &why);
  // Also taken when the key was just replaced but no store file exists; recovery() stays empty in
  // that case.
  if (fileMissing) return SecureStore(std::move(impl));  // a new store; nothing to check
  if (!problem) {
    if (!sealed) {
      problem = why;
    } else if (sealed->size() < kHeaderSize + crypto_secretbox_MACBYTES ||
               std::memcmp(sealed->data(), kMagic, sizeof kMagic) != 0) {
      problem = "it is not a secure store file";
    } else {
      // Cannot wrap, as the size was checked above. The smallest file Write makes, for an empty
      // map, has 48 bytes and gives 48 - 28 - 16 = 4.
      Bytes plain(sealed->size() - kHeaderSize - crypto_secretbox_MACBYTES);
      const unsigned char* nonce = sealed->data() + sizeof kMagic;
      // The tag is verified before anything is decrypted, so Deserialize only sees bytes that were
      // sealed with this key.
      if (crypto_secretbox_open_easy(plain.data(), sealed->data() + kHeaderSize, sealed->size() - kHeaderSize, nonce,
                                     impl->key.bytes.data()) != 0) {
        problem = "it does not decrypt: it was altered, or sealed with another key";
      } else if (!Deserialize(plain, impl->entries)) {
        Wipe(impl->entries);
        impl->entries.clear();
        problem = "its contents are malformed";
      }
      Wipe(plain);
    }
  }
  if (sealed) Wipe(*sealed);
  if (!problem) return SecureStore(std::move(impl));

  std::optional<std::filesystem::path> aside = setAside(filePath, *problem);
  if (!aside) return fail(why);
  impl->recovery = StoreRecovery{*problem, *aside};
  return SecureStore(std::move(impl));
}

SecureStore::SecureStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// A moved-from store has a null impl_, which the other methods dereference unchecked; it may only
// be destroyed or assigned to.
SecureStore::SecureStore(SecureStore&&) noexcept = default;
SecureStore& SecureStore::operator=(SecureStore&&) noexcept = default;
SecureStore::~SecureStore() = default;

// Works on a copy of the whole map, so that Commit can fail without any change to undo.
bool SecureStore::Set(std::string_view key, std::string_view value) {
  Entries next = impl_->entries;
  next.insert_or_assign(std::string(key), std::string(value));
  return impl_->Commit(std::move(next));
}

std::optional<std::string> SecureStore::Get(std::string_view key) const {
  auto it = impl_->entries.find(key);
  if (it == impl_->entries.end()) return std::nullopt;
  return it->second;
}

bool SecureStore::Delete(std::string_view key) {
  auto it = impl_->entries.find(key);
  // Deleting an absent key counts as success and writes nothing.
  if (it == impl_->entries.end()) return true;
  Entries next = impl_->entries;
  next.erase(std::string(key));
  return impl_->Commit(std::move(next));
}

// Replaces the file with a sealed empty map; neither the file nor the key is deleted.
bool SecureStore::Clear() { return impl_->Commit(Entries{}); }

const std::optional<StoreRecovery>& SecureStore::recovery() const { return impl_->recovery; }

}  // namespace vel
