/*
 * Moves unusable files out of the way under a free, time-stamped name and makes directory changes
 * durable. SetAside tries candidate names in turn and syncs the directory after a successful move,
 * without reporting the result of that sync.
 */
#include "platform/storage/store_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vel::store_files {

std::string ErrnoText(int error) { return std::strerror(error); }

std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string* error) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string base = file.string() + ".corrupt-" + stamp;
  // The first candidate has no number, so names run from "x.corrupt-20300102T030405Z" to the same
  // with "-2" and up to "-999".
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path target = n == 1 ? base : base + "-" + std::to_string(n);
    struct stat info;
    // lstat also sees a dangling symbolic link as a taken name.
    if (lstat(target.c_str(), &info) == 0) continue;
    // link + unlink never replaces a file that appeared in between; fall back to rename where
    // hard links are not supported.
    if (link(file.c_str(), target.c_str()) == 0) {
      unlink(file.c_str());
    } else if (errno == EEXIST) {
      continue;
    } else if (std::rename(file.c_str(), target.c_str()) != 0) {
      if (error) *error = "cannot rename " + file.string() + ": " + ErrnoText(errno);
      return std::nullopt;
    }
    SyncDirectory(file.parent_path());
    return target;
  }
  if (error) *error = "too many set-aside copies of " + file.string();
  return std::nullopt;
}

bool SyncDirectory(const std::filesystem::path& dir) {
  // A bare file name has an empty parent path, which means the current directory.
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace vel::store_files
