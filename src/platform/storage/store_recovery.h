#pragma once

#include <filesystem>
#include <string>

namespace vel {

// What a store did with a file it could not read: it kept the file under another name and
// started empty.
struct StoreRecovery {
  std::string reason;              // why the file could not be used
  std::filesystem::path setAside;  // where its bytes are now: NAME.corrupt-<UTC time>
};

}  // namespace vel
