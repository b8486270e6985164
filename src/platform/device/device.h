#pragma once
// Device services: system language, time zone and local clock, network reachability,
// opening a URL in the user's handler, and the quit request.
//
// A Device holds no process-wide state: everything it reads from the host goes through the
// DeviceHost it was made with, and every override is an explicit call on the object. The
// engine owns one; tests make their own with a fake host and a fixed clock.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/date_time.h"
#include "platform/device/system_language.h"

namespace vel {

enum class Reachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

std::string ToString(Reachability reachability);

// One network interface as the host reports it.
struct NetworkInterface {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool hasAddress = false;  // an IPv4 address, or an IPv6 address that is not link-local
};

// Decides reachability from the interfaces: a running non-loopback interface with an address
// is a network; mobile-data names (wwan*, rmnet*, ppp*, ccmni*) count as carrier data, the
// rest as local area; local area wins when both are present. Virtual bridges (docker*,
// veth*, virbr*) do not count.
Reachability ClassifyReachability(const std::vector<NetworkInterface>& interfaces);

// What a Device reads from the machine. DeviceHost::System() is the real one.
struct DeviceHost {
  std::function<std::optional<std::string>(std::string_view name)> getEnv;
  std::function<std::optional<std::string>(const std::string& path)> readFile;
  std::function<std::optional<std::string>(const std::string& path)> readLink;
  std::function<std::vector<NetworkInterface>()> networkInterfaces;

  static DeviceHost System();
};

// The device's clock: the current moment and the local zone's offset from UTC at a moment.
struct DeviceClock {
  std::function<std::chrono::system_clock::time_point()> utcNow;
  std::function<std::chrono::minutes(std::chrono::system_clock::time_point utc)> utcOffsetAt;

  // The system clock; offsets from the C library's local time (TZ, else /etc/localtime).
  static DeviceClock System();
  // A clock stopped at `utc` in a zone `offset` ahead of UTC.
  static DeviceClock Fixed(std::chrono::system_clock::time_point utc, std::chrono::minutes offset);
};

// Starts the URL handler with an argument vector ({"xdg-open", url}); true when it started.
using UrlLauncher = std::function<bool(const std::vector<std::string>& argv)>;

class Device {
public:
  explicit Device(DeviceHost host = DeviceHost::System(), DeviceClock clock = DeviceClock::System());
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // --- language
  // The override when set; else VELDARRA_LANGUAGE (a language name or locale value); else the
  // first non-empty of LC_ALL, LC_MESSAGES, LANG (see LanguageFromLocale); English when none
  // is set.
  SystemLanguage systemLanguage() const;
  void SetLanguageOverride(std::optional<SystemLanguage> language) { languageOverride_ = language; }

  // --- time
  // IANA identifier ("Europe/Madrid"): the override; else TZ (without a leading ':' or the
  // zoneinfo directory; an empty TZ is "UTC"); else /etc/timezone; else the zone that
  // /etc/localtime links to; else "UTC".
  std::string timeZoneId() const;
  void SetTimeZoneOverride(std::optional<std::string> id) { timeZoneOverride_ = std::move(id); }
  // Local time minus UTC, now.
  std::chrono::minutes utcOffset() const;
  LocalDateTime now() const;     // local wall clock
  LocalDateTime utcNow() const;  // the same moment in UTC (offset 0)
  void SetClock(DeviceClock clock) { clock_ = std::move(clock); }

  // --- network
  Reachability internetReachability() const;
  void SetReachabilityOverride(std::optional<Reachability> r) { reachabilityOverride_ = r; }

  // --- URLs
  // Opens an http, https, mailto or market URL with the user's handler. Anything else (other
  // schemes, control characters, an empty target, over 32 KiB) is refused with an error line.
  // The URL goes to the handler as one argument, never through a shell. With a launcher set,
  // or VELDARRA_HEADLESS_URLS=1, nothing is started and the URL is only recorded. Returns
  // whether the URL was accepted and handed on.
  bool OpenURL(std::string_view url);
  const std::string& lastOpenedURL() const { return lastOpenedURL_; }
  void SetUrlLauncher(UrlLauncher launcher) { launcher_ = std::move(launcher); }

  // Whether OpenURL would accept `url` (the scheme and character checks only).
  static bool IsOpenableURL(std::string_view url);

  // --- quitting
  // Asks the frame loop to end the game with `code`; never exits by itself.
  void Quit(int code = 0);
  bool quitRequested() const { return quitRequested_; }
  int quitCode() const { return quitCode_; }

private:
  std::optional<std::string> Env(std::string_view name) const;
  bool Spawn(const std::vector<std::string>& argv);
  void ReapChildren();

  DeviceHost host_;
  DeviceClock clock_;
  std::optional<SystemLanguage> languageOverride_;
  std::optional<std::string> timeZoneOverride_;
  std::optional<Reachability> reachabilityOverride_;
  UrlLauncher launcher_;
  std::string lastOpenedURL_;
  std::vector<int> children_;  // started handlers not yet reaped
  bool quitRequested_ = false;
  int quitCode_ = 0;
};

}  // namespace vel
