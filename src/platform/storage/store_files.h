#pragma once

// File helpers shared by the stores of this folder (not for game code).

#include <filesystem>
#include <optional>
#include <string>

namespace vel::store_files {

// Renames file to "<file>.corrupt-<UTC time>" (with "-2", "-3", ... when taken). The new path,
// or nullopt with the reason in *error.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string* error);

// Makes a rename or a new file in dir durable.
bool SyncDirectory(const std::filesystem::path& dir);

// strerror(errno) as a string.
std::string ErrnoText(int error);

}  // namespace vel::store_files
