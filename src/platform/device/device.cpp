/*
 * Reports the language, time zone, clock and network state of the machine, opens links and records
 * a request to quit. System facts come through the callbacks in DeviceHost and DeviceClock, which
 * System() fills with real calls and a caller can replace. An unset host callback counts as no
 * answer, but the clock callbacks are called unchecked and must be set. Language, zone and
 * reachability use an override first, then the host, then a fixed fallback. Links that pass the
 * check go to the launcher or to a child process, whose id stays in children_ until it is
 * collected.
 */
#include "platform/device/device.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/log/log.h"

extern char** environ;

namespace vel {
namespace {

constexpr std::size_t kMaxUrlLength = 32 * 1024;

// substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

// "…/zoneinfo/Europe/Madrid" (also under posix/ or right/) -> "Europe/Madrid".
std::optional<std::string> ZoneFromPath(std::string_view path) {
  std::size_t at = path.find("zoneinfo/");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view zone = path.substr(at + 9);
  if (StartsWith(zone, "posix/")) zone.remove_prefix(6);
  if (StartsWith(zone, "right/")) zone.remove_prefix(6);
  if (zone.empty()) return std::nullopt;
  return std::string(zone);
}

// Refused URLs are logged too, and those can be of any length.
std::string ShortForLog(std::string_view url) {
  return url.size() > 200 ? std::string(url.substr(0, 200)) + "..." : std::string(url);
}

}  // namespace

std::string ToString(Reachability reachability) {
  switch (reachability) {
    case Reachability::NotReachable: return "NotReachable";
    case Reachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case Reachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

// One usable LAN interface outweighs a carrier one: wlan0 and wwan0 together give the LAN answer.
// A name that matches no listed prefix counts as LAN.
Reachability ClassifyReachability(const std::vector<NetworkInterface>& interfaces) {
  bool lan = false, carrier = false;
  for (const NetworkInterface& i : interfaces) {
    if (!i.up || !i.running || i.loopback || !i.hasAddress) continue;
    std::string_view name = i.name;
    // Bridges and links for containers and virtual machines can be up with an address while the
    // machine has no outside connection.
    if (StartsWith(name, "docker") || StartsWith(name, "veth") || StartsWith(name, "virbr")) continue;
    if (StartsWith(name, "wwan") || StartsWith(name, "rmnet") || StartsWith(name, "ppp") || StartsWith(name, "ccmni"))
      carrier = true;
    else
      lan = true;
  }
  if (lan) return Reachability::ReachableViaLocalAreaNetwork;
  if (carrier) return Reachability::ReachableViaCarrierDataNetwork;
  return Reachability::NotReachable;
}

DeviceHost DeviceHost::System() {
  DeviceHost host;
  host.getEnv = [](std::string_view name) -> std::optional<std::string> {
    // A string_view need not end in a null character, which getenv requires, hence the copy.
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return std::nullopt;
    // A variable that is set but empty gives an empty string, not nullopt; timeZoneId relies on
    // the difference.
    return std::string(v);
  };
  host.readFile = [](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  host.readLink = [](const std::string& path) -> std::optional<std::string> {
    char buf[4096];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    // readlink cuts a long target without an error and adds no terminator, so a completely filled
    // buffer is treated as a failure.
    if (n <= 0 || std::size_t(n) >= sizeof buf) return std::nullopt;
    return std::string(buf, std::size_t(n));
  };
  host.networkInterfaces = []() {
    std::vector<NetworkInterface> list;
    ifaddrs* addrs = nullptr;
    if (::getifaddrs(&addrs) != 0) return list;
    for (ifaddrs* a = addrs; a != nullptr; a = a->ifa_next) {
      if (a->ifa_name == nullptr) continue;
      // getifaddrs lists an interface once per address, so eth0 with IPv4 and IPv6 comes up more
      // than once; the entries are merged by name.
      auto it =
          std::find_if(list.begin(), list.end(), [&](const NetworkInterface& i) { return i.name == a->ifa_name; });
      if (it == list.end()) {
        list.push_back(NetworkInterface{a->ifa_name});
        it = list.end() - 1;
      }
      it->up = it->up || (a->ifa_flags & IFF_UP);
      it->running = it->running || (a->ifa_flags & IFF_RUNNING);
      it->loopback = it->loopback || (a->ifa_flags & IFF_LOOPBACK);
      // An entry may have no address at all; its flags still count.
      if (a->ifa_addr != nullptr) {
        if (a->ifa_addr->sa_family == AF_INET) {
          it->hasAddress = true;
        } else if (a->ifa_addr->sa_family == AF_INET6) {
          const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
          const unsigned char* b = in6->sin6_addr.s6_addr;
          // Matches fe80::/10, that is a second byte from 0x80 to 0xbf. An interface gives itself
          // such an address without any router, so it is no sign of a connection.
          bool linkLocal = b[0] == 0xfe && (b[1] & 0xc0) == 0x80;
          if (!linkLocal) it->hasAddress = true;
        }
      }
    }
    ::freeifaddrs(addrs);
    return list;
  };
  return host;
}

DeviceClock DeviceClock::System() {
  DeviceClock clock;
  clock.utcNow = [] { return std::chrono::system_clock::now(); };
  clock.utcOffsetAt = [](std::chrono::system_clock::time_point utc) {
    std::time_t t = std::chrono::system_clock::to_time_t(utc);
    ::tzset();  // pick up a changed TZ
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) return std::chrono::minutes(0);
    // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes. It holds for the moment asked
    // about, so daylight saving is included.
    return std::chrono::minutes(local.tm_gmtoff / 60);
  };
  return clock;
}

DeviceClock DeviceClock::Fixed(std::chrono::system_clock::time_point utc, std::chrono::minutes offset) {
  DeviceClock clock;
  clock.utcNow = [utc] { return utc; };
  clock.utcOffsetAt = [offset](std::chrono::system_clock::time_point) { return offset; };
  return clock;
}

Device::Device(DeviceHost host, DeviceClock clock) : host_(std::move(host)), clock_(std::move(clock)) {}

Device::~Device() {
  // Collects children that have finished, without waiting for those still running.
  ReapChildren();
  Debug::ForgetOnce(this);
}

std::optional<std::string> Device::Env(std::string_view name) const {
  if (!host_.getEnv) return std::nullopt;
  return host_.getEnv(name);
}

SystemLanguage Device::systemLanguage() const {
  if (languageOverride_) return *languageOverride_;
  if (auto setting = Env("VELDARRA_LANGUAGE"); setting && !setting->empty()) {
    // An unknown name is warned about and then passed over, so the locale variables below still
    // decide.
    if (auto language = ParseLanguage(*setting)) return *language;
    Debug::LogWarningOnce(this, "VELDARRA_LANGUAGE",
                          "[Device] VELDARRA_LANGUAGE names no known language: \"" + *setting + "\"");
  }
  // The order follows POSIX, where LC_ALL overrides LC_MESSAGES and that overrides LANG. The first
  // non-empty one settles the answer.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = Env(name);
    if (value && !value->empty()) return LanguageFromLocale(*value);
  }
  return SystemLanguage::English;
}

std::string Device::timeZoneId() const {
  if (timeZoneOverride_) return *timeZoneOverride_;
  // A TZ that is set ends the search, even when empty, which means UTC. ":Europe/Madrid" and
  // ":/usr/share/zoneinfo/Europe/Madrid" both give "Europe/Madrid"; a value such as "CET-1CEST" is
  // returned unchanged.
  if (auto tz = Env("TZ")) {
    std::string_view value = *tz;
    if (!value.empty() && value[0] == ':') value.remove_prefix(1);
    if (value.empty()) return "UTC";
    if (auto zone = ZoneFromPath(value)) return *zone;
    return std::string(value);
  }
  if (host_.readFile) {
    if (auto text = host_.readFile("/etc/timezone")) {
      // Without a newline, find returns npos and the whole text is taken. A blank first line falls
      // through to the link below.
      std::string line = Trim(std::string_view(*text).substr(0, text->find('\n')));
      if (!line.empty()) return line;
    }
  }
  if (host_.readLink) {
    if (auto target = host_.readLink("/etc/localtime")) {
      if (auto zone = ZoneFromPath(*target)) return *zone;
    }
  }
  return "UTC";
}

std::chrono::minutes Device::utcOffset() const { return clock_.utcOffsetAt(clock_.utcNow()); }

LocalDateTime Device::now() const {
  // The clock is read once, so the offset belongs to the same moment; two reads could fall on
  // either side of a daylight saving change.
  auto utc = clock_.utcNow();
  return LocalDateTime::FromUtc(utc, clock_.utcOffsetAt(utc));
}

LocalDateTime Device::utcNow() const { return LocalDateTime::FromUtc(clock_.utcNow(), std::chrono::minutes(0)); }

Reachability Device::internetReachability() const {
  if (reachabilityOverride_) return *reachabilityOverride_;
  if (!host_.networkInterfaces) return Reachability::NotReachable;
  return ClassifyReachability(host_.networkInterfaces());
}

// Accepts a short list of schemes and refuses everything else, so a new kind of link must be added
// here before OpenURL will take it.
bool Device::IsOpenableURL(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  for (char c : url) {
    // Without the cast, bytes of UTF-8 text from 0x80 up would be negative where char is signed,
    // and be refused as control characters.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return false;
    // Schemes ignore case, so "HTTPS:" is lowered before the comparison.
    scheme.push_back(char(c >= 'A' && c <= 'Z' ? c + 32 : c));
  }
  std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (!StartsWith(rest, "//")) return false;
    std::string_view host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    return !host.empty();
  }
  if (scheme == "mailto" || scheme == "market") return !rest.empty();
  return false;
}

// True means the link was handed over, not that a page appeared. lastOpenedURL_ changes only on
// that outcome; a refusal or failed start leaves the earlier value.
bool Device::OpenURL(std::string_view url) {
  if (!IsOpenableURL(url)) {
    Debug::LogError("[Device] Refused to open URL \"" + ShortForLog(url) +
                    "\": only http, https, mailto and market links are opened");
    return false;
  }
  // The URL is an argument of its own and no shell reads it, so an '&' in a query stays part of
  // the link.
  std::vector<std::string> argv{"xdg-open", std::string(url)};
  if (launcher_) {
    if (!launcher_(argv)) {
      Debug::LogError("[Device] Could not open URL \"" + ShortForLog(url) + "\"");
      return false;
    }
    lastOpenedURL_ = url;
    return true;
  }
  // Comes after the launcher, so a launcher that is set is used even in headless runs.
  if (Env("VELDARRA_HEADLESS_URLS").value_or("") == "1") {
    lastOpenedURL_ = url;
    Debug::Log("[Device] Headless: not opening \"" + ShortForLog(url) + "\"");
    return true;
  }
  if (!Spawn(argv)) return false;
  lastOpenedURL_ = url;
  return true;
}

bool Device::Spawn(const std::vector<std::string>& argv) {
  // Earlier children that have ended are collected at each start, so they do not pile up as
  // zombies.
  ReapChildren();
  std::vector<char*> args;
  // These pointers belong to argv's strings, which must stay unchanged until the spawn call
  // returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads from /dev/null, so it cannot take input meant for the game's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // The error comes back as the return value, not in errno, so err is what strerror gets below.
  int err = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    Debug::LogError("[Device] Could not open URL \"" + ShortForLog(argv.back()) + "\": " + argv[0] + ": " +
                    std::strerror(err));
    return false;
  }
  children_.push_back(int(pid));
  return true;
}

void Device::ReapChildren() {
  std::erase_if(children_, [](int pid) {
    int status = 0;
    // WNOHANG returns 0 for a child still running, and its id is kept. ECHILD means there is no
    // such child left to wait for, so that id is dropped as well.
    pid_t r = ::waitpid(pid_t(pid), &status, WNOHANG);
    return r == pid_t(pid) || (r < 0 && errno == ECHILD);
  });
}

// Only records the request; the process is not ended here. Calls with 1 and then 0 log once and
// leave code 0.
void Device::Quit(int code) {
  if (!quitRequested_) Debug::Log("[Device] Quit requested (code " + std::to_string(code) + ")");
  quitRequested_ = true;
  quitCode_ = code;
}

}  // namespace vel
