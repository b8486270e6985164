#pragma once

#include <filesystem>
#include <string>

namespace vel {

// Where the game keeps its local files (preferences, the secure store): $VELDARRA_DATA_DIR when
// set, else $XDG_DATA_HOME/veldarra (an absolute XDG_DATA_HOME only), else
// ~/.local/share/veldarra. Empty variables count as unset. Nothing is created here.
std::filesystem::path DefaultDataDirectory();

// Creates dir and its missing parents, each with mode 0700; an existing directory is left as it
// is. False with the reason in *error when dir cannot be had as a directory.
bool EnsureDataDirectory(const std::filesystem::path& dir, std::string* error = nullptr);

}  // namespace vel
