#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/store_recovery.h"

namespace vel {

// Text by key, encrypted at rest: for the remembered sign-in.
//
// DIR/secure_store.bin holds every entry, sealed with XSalsa20-Poly1305 (libsodium secretbox)
// under a fresh random nonce at each write. The 32-byte key lives in DIR/secure_store.key, made
// with mode 0600 on first use. Each change is written to a new file, synced and renamed over the
// old one before Set, Delete or Clear return.
//
// A store file that fails to decrypt (tampered with, or sealed with another key) or is damaged
// is kept aside as secure_store.bin.corrupt-<UTC time>, the problem is logged (never a value), and
// the store starts empty; recovery() tells what happened. A damaged key file is set aside the
// same way, with the store file it sealed, and a new key is made.
class SecureStore {
public:
  static constexpr const char* kFileName = "secure_store.bin";
  static constexpr const char* kKeyFileName = "secure_store.key";

  // nullopt, with the reason in *error, when the directory or the key cannot be had.
  static std::optional<SecureStore> Open(const std::filesystem::path& dir, std::string* error = nullptr);

  SecureStore(SecureStore&&) noexcept;
  SecureStore& operator=(SecureStore&&) noexcept;
  ~SecureStore();

  // False (logged) when the change could not be written; the store is then as before.
  bool Set(std::string_view key, std::string_view value);
  std::optional<std::string> Get(std::string_view key) const;
  bool Delete(std::string_view key);
  bool Clear();

  const std::optional<StoreRecovery>& recovery() const;

private:
  struct Impl;
  explicit SecureStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vel
