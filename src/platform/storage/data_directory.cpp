/*
 * Picks the folder for local files from the environment, falling back to the user's home, and
 * creates a folder path one level at a time. The two functions are independent: choosing a path
 * touches no disk folder, so a caller has to ensure it before writing there.
 */
#include "platform/storage/data_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "platform/storage/store_files.h"

namespace vel {

namespace {
const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}
}  // namespace

std::filesystem::path DefaultDataDirectory() {
  if (const char* dir = Env("VELDARRA_DATA_DIR")) return dir;
  // A relative value is skipped rather than resolved, and the choice moves on to the home folder.
  if (const char* xdg = Env("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "veldarra";
  }
  std::filesystem::path home;
  if (const char* h = Env("HOME")) {
    home = h;
  } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    home = entry->pw_dir;
  } else {
    return std::filesystem::path("veldarra-data");  // no home at all: beside the program
  }
  return home / ".local" / "share" / "veldarra";
}

bool EnsureDataDirectory(const std::filesystem::path& dir, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (dir.empty()) return fail("no data directory given");
  std::filesystem::path partial;
  for (const std::filesystem::path& part : dir) {
    // For /a/b the steps are "/", "/a" and "/a/b", so each parent exists before its child is made.
    partial /= part;
    struct stat info;
    if (stat(partial.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return fail(partial.string() + " is not a directory");
      continue;
    }
    if (errno != ENOENT) return fail(partial.string() + ": " + store_files::ErrnoText(errno));
    // EEXIST is accepted because another process may create the folder between the stat and this
    // call.
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return fail("cannot create " + partial.string() + ": " + store_files::ErrnoText(errno));
    }
    // The umask may have taken bits away; owner-only is what we want, whatever it says.
    chmod(partial.c_str(), 0700);
  }
  return true;
}

}  // namespace vel
