#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/store_recovery.h"

namespace vel {

// Local key-value preferences: int, float and text values by key, kept in DIR/prefs.sqlite3
// (SQLite, WAL journal).
//
// Every write is visible at once to the gets. Writes are kept in memory until Save(), which writes
// them all in one transaction and syncs it: a write is durable once Save() has returned true.
// The destructor saves what is unsaved. A failed Save() keeps the unsaved writes for the next one.
//
// A typed get of a missing key, or of a key that holds another type, returns the caller's default.
class PlayerPrefs {
public:
  static constexpr const char* kFileName = "prefs.sqlite3";

  // Opens DIR/prefs.sqlite3, creating DIR (mode 0700) and the file when missing.
  // A file that cannot be read as a preferences store (not SQLite, damaged, wrong tables) is
  // renamed to prefs.sqlite3.corrupt-<UTC time>, the problem is logged, and a fresh store is used;
  // recovery() then tells what happened. nullopt, with the reason in *error, only when no store
  // can be had at all (the directory cannot be made or written, the file is in use, disk full).
  static std::optional<PlayerPrefs> Open(const std::filesystem::path& dir, std::string* error = nullptr);

  // A store without a file, for tests and as a fallback when Open fails: Save() keeps nothing.
  static PlayerPrefs InMemory();

  PlayerPrefs(PlayerPrefs&&) noexcept;
  PlayerPrefs& operator=(PlayerPrefs&&) noexcept;
  ~PlayerPrefs();

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string value);

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string defaultValue = "") const;

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the unsaved changes durably. False (logged) when they could not be written; they stay
  // pending. True at once when nothing is pending.
  bool Save();

  bool hasUnsavedChanges() const;
  // Set when Open had to put an unreadable file aside.
  const std::optional<StoreRecovery>& recovery() const;
  // Empty for an in-memory store.
  const std::filesystem::path& path() const;

private:
  struct Impl;
  explicit PlayerPrefs(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vel
