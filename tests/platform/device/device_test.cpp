/*
 * Checks what Device reports about language, time zone, clock and network, and how it opens links
 * and takes a quit request. Most tests fill a FakeMachine, build a Device on its host and read the
 * answer, so the real environment does not decide the result. A few use the real process instead:
 * the system clock under a changed TZ, the loopback interface, and a handler script started
 * through PATH. Overrides are set and, for language and reachability, cleared again to show that
 * the underlying source returns.
 */
#include "platform/device/device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "fake_machine.h"
#include "platform/log/log.h"

namespace vel {
namespace {

using namespace std::chrono;
using testing_device::FakeMachine;

sys_seconds At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// Sets an environment variable of this process for one scope.
class ScopedEnv {
public:
  // Keeps the name pointer without copying the text, so the name must outlive this object; the
  // callers pass string literals. The old value is copied before setenv, which may invalidate the
  // pointer getenv returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was set but empty is put back as empty, and one that was absent is removed.
    // The two differ for readers such as TZ.
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

// --- language -----------------------------------------------------------------------------

TEST(SystemLanguageTest, LocaleValues) {
  struct Row {
    const char* locale;
    SystemLanguage expected;
  };
  // The language is the part before the region, encoding or modifier, in either case and with
  // either separator, so "de-AT" and "FR_ca" both work. "C" counts as English only as the whole
  // language part: "Cyrl" begins with the same letter and stays Unknown.
  const Row rows[] = {
      {"es_ES.UTF-8", SystemLanguage::Spanish},
      {"es_MX", SystemLanguage::Spanish},
      {"pt_BR", SystemLanguage::Portuguese},
      {"pt_PT.UTF-8@euro", SystemLanguage::Portuguese},
      {"ru_RU.KOI8-R", SystemLanguage::Russian},
      {"ru", SystemLanguage::Russian},
      {"en_US.UTF-8", SystemLanguage::English},
      {"C", SystemLanguage::English},
      {"POSIX", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},
      {"de-AT", SystemLanguage::German},
      {"FR_ca", SystemLanguage::French},
      {"it_IT", SystemLanguage::Italian},
      {"zh_CN.GB2312", SystemLanguage::Chinese},
      {"ja_JP.eucJP", SystemLanguage::Japanese},
      {"ko_KR", SystemLanguage::Korean},
      {"nb_NO", SystemLanguage::Norwegian},
      {"uk_UA", SystemLanguage::Ukrainian},
      {"garbage", SystemLanguage::Unknown},
      {"xx_YY", SystemLanguage::Unknown},
      {"e", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
      {"Cyrl", SystemLanguage::Unknown},
  };
  for (const Row& r : rows) EXPECT_EQ(LanguageFromLocale(r.locale), r.expected) << r.locale;
}

TEST(SystemLanguageTest, NamesAreTheEnglishLanguageNames) {
  EXPECT_EQ(ToString(SystemLanguage::Spanish), "Spanish");
  EXPECT_EQ(Format("Idioma del sistema detectado: {0} -> Usando: {1}", SystemLanguage::Portuguese, "Portuguese"),
            "Idioma del sistema detectado: Portuguese -> Usando: Portuguese");
  // Accepts an English name in any case or a locale value. Text it cannot place gives nullopt
  // rather than Unknown, and the word "Unknown" is refused too, so a caller can tell a bad setting
  // from a language.
  EXPECT_EQ(ParseLanguage("spanish"), SystemLanguage::Spanish);
  EXPECT_EQ(ParseLanguage("RUSSIAN"), SystemLanguage::Russian);
  EXPECT_EQ(ParseLanguage("pt_BR.UTF-8"), SystemLanguage::Portuguese);
  EXPECT_EQ(ParseLanguage("klingon"), std::nullopt);
  EXPECT_EQ(ParseLanguage("Unknown"), std::nullopt);
}

TEST(DeviceTest, LanguageComesFromTheEnvironmentInPrecedenceOrder) {
  struct Row {
    std::map<std::string, std::string, std::less<>> env;
    SystemLanguage expected;
    const char* what;
  };
  // The setting comes first, then LC_ALL, LC_MESSAGES and LANG. An empty LC_ALL falls through to
  // the next variable, but an unrecognised locale does not turn into English: that is the answer
  // when nothing is set.
  const std::vector<Row> rows = {
      {{}, SystemLanguage::English, "nothing set"},
      {{{"LANG", "es_ES.UTF-8"}}, SystemLanguage::Spanish, "LANG"},
      {{{"LANG", "es_ES.UTF-8"}, {"LC_MESSAGES", "ru_RU"}}, SystemLanguage::Russian, "LC_MESSAGES over LANG"},
      {{{"LANG", "es_ES"}, {"LC_MESSAGES", "ru_RU"}, {"LC_ALL", "pt_BR"}},
       SystemLanguage::Portuguese,
       "LC_ALL over all"},
      {{{"LANG", "es_ES"}, {"LC_ALL", ""}}, SystemLanguage::Spanish, "an empty LC_ALL is unset"},
      {{{"LANG", "C"}}, SystemLanguage::English, "C locale"},
      {{{"LANG", "nonsense"}}, SystemLanguage::Unknown, "unrecognised locale"},
      {{{"LANG", "ru_RU"}, {"VELDARRA_LANGUAGE", "Spanish"}}, SystemLanguage::Spanish, "setting by name"},
      {{{"LANG", "ru_RU"}, {"VELDARRA_LANGUAGE", "pt_BR"}}, SystemLanguage::Portuguese, "setting by locale"},
      {{{"LANG", "ru_RU"}, {"VELDARRA_LANGUAGE", "klingon"}}, SystemLanguage::Russian, "bad setting ignored"},
  };
  for (const Row& r : rows) {
    // Made before the Device, so a warning is captured whether it comes during construction or on
    // the first read.
    LogCapture log(false);
    FakeMachine machine;
    machine.env = r.env;
    Device device(machine.Host());
    EXPECT_EQ(device.systemLanguage(), r.expected) << r.what;
    // Exactly one row has a setting that cannot be read; the rows with a good setting or none must
    // not warn.
    bool badSetting = r.env.count("VELDARRA_LANGUAGE") && r.env.at("VELDARRA_LANGUAGE") == "klingon";
    EXPECT_EQ(log.ContainsSubstring(LogLevel::Warning, "VELDARRA_LANGUAGE"), badSetting) << r.what;
  }
}

TEST(DeviceTest, LanguageOverrideWinsUntilCleared) {
  FakeMachine machine;
  machine.env = {{"LANG", "ru_RU"}, {"VELDARRA_LANGUAGE", "es"}};
  Device device(machine.Host());
  device.SetLanguageOverride(SystemLanguage::Portuguese);
  EXPECT_EQ(device.systemLanguage(), SystemLanguage::Portuguese);
  // Clearing the override leads back to the setting "es", not to LANG, which would give Russian.
  device.SetLanguageOverride(std::nullopt);
  EXPECT_EQ(device.systemLanguage(), SystemLanguage::Spanish);
}

// --- time zone and clock -------------------------------------------------------------------

TEST(DeviceTest, TimeZoneIdentifierSources) {
  struct Row {
    std::map<std::string, std::string, std::less<>> env;
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> links;
    const char* expected;
  };
  // TZ wins over /etc/timezone, which wins over the /etc/localtime link. A TZ that is set but
  // empty means UTC and does not fall through to the file, while a file with only white space does
  // fall through to the link. A leading colon and the path up to and including zoneinfo/ are
  // dropped, as is a posix/ prefix; a link that points elsewhere gives UTC.
  const std::vector<Row> rows = {
      {{{"TZ", "Europe/Madrid"}}, {{"/etc/timezone", "Asia/Tokyo\n"}}, {}, "Europe/Madrid"},
      {{{"TZ", ":America/Sao_Paulo"}}, {}, {}, "America/Sao_Paulo"},
      {{{"TZ", "/usr/share/zoneinfo/Europe/Moscow"}}, {}, {}, "Europe/Moscow"},
      {{{"TZ", ""}}, {{"/etc/timezone", "Asia/Tokyo\n"}}, {}, "UTC"},
      {{}, {{"/etc/timezone", "  America/Argentina/Buenos_Aires \n"}}, {}, "America/Argentina/Buenos_Aires"},
      {{}, {{"/etc/timezone", "\n"}}, {{"/etc/localtime", "../usr/share/zoneinfo/Asia/Tokyo"}}, "Asia/Tokyo"},
      {{}, {}, {{"/etc/localtime", "/usr/share/zoneinfo/posix/Europe/Lisbon"}}, "Europe/Lisbon"},
      {{}, {}, {{"/etc/localtime", "/somewhere/else"}}, "UTC"},
      {{}, {}, {}, "UTC"},
  };
  for (const Row& r : rows) {
    FakeMachine machine;
    machine.env = r.env;
    machine.files = r.files;
    machine.links = r.links;
    Device device(machine.Host());
    EXPECT_EQ(device.timeZoneId(), r.expected);
  }
  FakeMachine machine;
  machine.env = {{"TZ", "Europe/Madrid"}};
  Device device(machine.Host());
  device.SetTimeZoneOverride("America/Mexico_City");
  EXPECT_EQ(device.timeZoneId(), "America/Mexico_City");
}

TEST(DeviceTest, LocalDateAndTimeFollowTheOffset) {
  FakeMachine machine;
  // Half an hour before the end of a leap day, so a small offset east crosses into March and shows
  // any error in the date carry.
  const auto moment = At(2024, 2, 29, 23, 30, 15) + milliseconds(250);
  struct Row {
    int offsetMinutes;
    int year, month, day, hour, minute;
    DayOfWeek weekday;
  };
  // For example, 330 minutes added to Thursday 23:30 gives Friday 05:00, and 720 minutes taken
  // away gives 11:30 on the same Thursday.
  const Row rows[] = {
      {0, 2024, 2, 29, 23, 30, DayOfWeek::Thursday},        {60, 2024, 3, 1, 0, 30, DayOfWeek::Friday},
      {-180, 2024, 2, 29, 20, 30, DayOfWeek::Thursday},     {330, 2024, 3, 1, 5, 0, DayOfWeek::Friday},
      {-12 * 60, 2024, 2, 29, 11, 30, DayOfWeek::Thursday},
  };
  for (const Row& r : rows) {
    Device device(machine.Host(), DeviceClock::Fixed(moment, minutes(r.offsetMinutes)));
    LocalDateTime local = device.now();
    EXPECT_EQ(device.utcOffset(), minutes(r.offsetMinutes));
    EXPECT_EQ(local.year, r.year) << r.offsetMinutes;
    EXPECT_EQ(local.month, r.month) << r.offsetMinutes;
    EXPECT_EQ(local.day, r.day) << r.offsetMinutes;
    EXPECT_EQ(local.hour, r.hour) << r.offsetMinutes;
    EXPECT_EQ(local.minute, r.minute) << r.offsetMinutes;
    EXPECT_EQ(local.second, 15);
    EXPECT_EQ(local.millisecond, 250);
    EXPECT_EQ(local.dayOfWeek, r.weekday) << r.offsetMinutes;
    // The local fields shift with the offset, but the instant they stand for must not.
    EXPECT_EQ(local.utc, moment);

    // utcNow uses the same instant with a zero offset, so it stays on the 29th at 23:30 in every
    // row.
    LocalDateTime utc = device.utcNow();
    EXPECT_EQ(utc.day, 29);
    EXPECT_EQ(utc.hour, 23);
    EXPECT_EQ(utc.utcOffset, minutes(0));
  }
}

TEST(DeviceTest, SystemClockTakesTheOffsetFromTheProcessZone) {
  DeviceClock clock = DeviceClock::System();
  // Read first, so it is a lower bound for the clock under test; five seconds leaves room for a
  // slow run.
  auto before = system_clock::now();
  auto now = clock.utcNow();
  EXPECT_LE(before, now);
  EXPECT_LT(now - before, seconds(5));
  {
    ScopedEnv tz("TZ", "EST5");  // a rule, no zone files needed: 5 hours behind UTC
    // The clock was made before TZ changed, so the offset has to be looked up at the time of the
    // call, not kept from construction.
    EXPECT_EQ(clock.utcOffsetAt(now), minutes(-300));
  }
  {
    // POSIX rules count hours west of Greenwich as positive, so -5:30 means 330 minutes ahead of
    // UTC.
    ScopedEnv tz("TZ", "IST-5:30");
    EXPECT_EQ(clock.utcOffsetAt(now), minutes(330));
  }
}

// --- reachability --------------------------------------------------------------------------

TEST(DeviceTest, ReachabilityFromInterfaces) {
  // After the name, the second flag is off for the pulled cable, the third is on for loopback
  // only, and the fourth is off for the interface with no address.
  NetworkInterface lo{"lo", true, true, true, true};
  NetworkInterface eth{"eth0", true, true, false, true};
  NetworkInterface ethDown{"eth0", true, false, false, true};
  NetworkInterface ethNoAddress{"eth0", true, true, false, false};
  NetworkInterface wwan{"wwan0", true, true, false, true};
  NetworkInterface wlan{"wlan0", true, true, false, true};
  // Its flags are the same as those of eth0, wwan0 and wlan0, so the name alone must tell a
  // virtual bridge, mobile data and a local network apart.
  NetworkInterface docker{"docker0", true, true, false, true};
  struct Row {
    std::vector<NetworkInterface> interfaces;
    Reachability expected;
    const char* what;
  };
  const std::vector<Row> rows = {
      {{}, Reachability::NotReachable, "no interfaces"},
      {{lo}, Reachability::NotReachable, "loopback only"},
      {{lo, eth}, Reachability::ReachableViaLocalAreaNetwork, "wired"},
      {{lo, ethDown}, Reachability::NotReachable, "cable out"},
      {{lo, ethNoAddress}, Reachability::NotReachable, "no address"},
      {{lo, wwan}, Reachability::ReachableViaCarrierDataNetwork, "mobile data"},
      {{wwan, wlan}, Reachability::ReachableViaLocalAreaNetwork, "wifi wins over mobile data"},
      {{lo, docker}, Reachability::NotReachable, "virtual bridge only"},
  };
  for (const Row& r : rows) {
    // Each set goes straight to the classifier and then through a Device, which shows that the
    // Device passes on the host's list and adds nothing to the result.
    EXPECT_EQ(ClassifyReachability(r.interfaces), r.expected) << r.what;
    FakeMachine machine;
    machine.interfaces = r.interfaces;
    Device device(machine.Host());
    EXPECT_EQ(device.internetReachability(), r.expected) << r.what;
  }
  FakeMachine machine;
  machine.interfaces = {lo, eth};
  Device device(machine.Host());
  device.SetReachabilityOverride(Reachability::NotReachable);
  EXPECT_EQ(device.internetReachability(), Reachability::NotReachable);
  // Without the override the answer comes from the interfaces again, here the wired one.
  device.SetReachabilityOverride(std::nullopt);
  EXPECT_EQ(device.internetReachability(), Reachability::ReachableViaLocalAreaNetwork);
}

TEST(DeviceTest, SystemHostListsTheLoopbackInterface) {
  // Asks the real system, so it needs a loopback interface that is up on the machine running the
  // tests.
  auto interfaces = DeviceHost::System().networkInterfaces();
  auto lo = std::find_if(interfaces.begin(), interfaces.end(), [](const NetworkInterface& i) { return i.loopback; });
  ASSERT_NE(lo, interfaces.end());
  EXPECT_TRUE(lo->up);
}

// --- URLs ----------------------------------------------------------------------------------

class OpenUrlTest : public ::testing::Test {
protected:
  // Replaces the launcher, so no program starts: each argument list is recorded and launcherResult
  // is reported as the outcome. The launcher holds a pointer to the fixture, which owns the Device
  // and so outlives it.
  OpenUrlTest() : device(machine.Host()) {
    device.SetUrlLauncher([this](const std::vector<std::string>& argv) {
      launches.push_back(argv);
      return launcherResult;
    });
  }
  LogCapture log{false};
  // Must be declared before device: members are built in this order and destroyed in reverse, and
  // the device's host reads this machine.
  FakeMachine machine;
  Device device;
  std::vector<std::vector<std::string>> launches;
  bool launcherResult = true;
};

TEST_F(OpenUrlTest, AcceptsWebMailAndStoreLinks) {
  // The scheme may be in upper case, and the mail link carries raw spaces and brackets inside its
  // body; these are accepted as they stand.
  const char* accepted[] = {
      "https://example.com/x?y=1",
      "http://a.b",
      "HTTPS://EXAMPLE.COM",
      "mailto:soporte@example.com?subject=Recuperaci%C3%B3n%20de%20contrase%C3%B1a&body=Hola,%0A%0AGracias [OK]",
      "market://details?id=com.example.game",
  };
  for (const char* url : accepted) {
    launches.clear();
    EXPECT_TRUE(device.OpenURL(url)) << url;
    ASSERT_EQ(launches.size(), 1u) << url;
    // The link is the second and last argument, passed on without any change of case or escaping.
    EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", url}));
    EXPECT_EQ(device.lastOpenedURL(), url);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(OpenUrlTest, RefusesOtherSchemesAndMalformedLinks) {
  // Leaves a known last link behind, so the check after the loop can show that refused links do
  // not replace it.
  ASSERT_TRUE(device.OpenURL("https://first.example"));
  launches.clear();
  // Besides unknown schemes, these cover a web link without // or without a host, mail and market
  // links with nothing after the colon, a leading space, and control characters such as a newline
  // or 0x7f anywhere in the text.
  const char* refused[] = {
      "javascript:alert(1)",
      "file:///etc/passwd",
      "ftp://example.com",
      "data:text/html,hi",
      "",
      "https://",
      "http:example.com",
      "mailto:",
      "market:",
      "noscheme",
      " https://example.com",
      "https://example.com/\nrm -rf ~",
      "https://example.com/\x7f",
      "xdg-open://x",
  };
  for (const char* url : refused) {
    log.Clear();
    EXPECT_FALSE(device.OpenURL(url)) << url;
    EXPECT_FALSE(Device::IsOpenableURL(url)) << url;
    // Both calls together log one error, so checking a link and then opening it does not report it
    // twice.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << url;
  }
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(device.lastOpenedURL(), "https://first.example");
  // The link has 40020 characters and nothing else wrong with it, so its length alone is the
  // reason for the refusal.
  EXPECT_FALSE(device.OpenURL("https://example.com/" + std::string(40000, 'a')));
}

TEST_F(OpenUrlTest, ShellMetacharactersStayInsideTheOneArgument) {
  const std::string url = "https://example.com/?q=a;rm -rf ~&x=`id`$(id)|cat 'quoted' \"double\" >out";
  EXPECT_TRUE(device.OpenURL(url));
  ASSERT_EQ(launches.size(), 1u);
  // A shell would split this text at the spaces and run its parts; as one element of an argument
  // list it stays whole.
  ASSERT_EQ(launches[0].size(), 2u);
  EXPECT_EQ(launches[0][1], url);
}

TEST_F(OpenUrlTest, FailedLaunchIsReportedAndNotRecorded) {
  // The link itself is valid, so the error and the empty record below come from the launcher's
  // result.
  launcherResult = false;
  EXPECT_FALSE(device.OpenURL("https://example.com"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_EQ(device.lastOpenedURL(), "");
}

TEST(DeviceUrlTest, HeadlessSettingRecordsWithoutStarting) {
  LogCapture log(false);
  FakeMachine machine;
  // No launcher is set here, so this setting alone keeps the Device from looking for a handler.
  machine.env = {{"VELDARRA_HEADLESS_URLS", "1"}};
  Device device(machine.Host());
  {
    ScopedEnv path("PATH", "/nonexistent-dir");  // a real start would fail here
    EXPECT_TRUE(device.OpenURL("market://details?id=com.example.game"));
  }
  EXPECT_EQ(device.lastOpenedURL(), "market://details?id=com.example.game");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Info, "Headless"));
}

// Starts a stand-in handler found on PATH and checks what it was given.
TEST(DeviceUrlTest, StartsTheHandlerWithTheUrlAsOneArgument) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("veldarra-open-url-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path received = dir / "received";
  {
    std::ofstream script(dir / "xdg-open");
    // The script writes the argument count and the first argument to a temporary name and then
    // renames it, so the file being waited for appears only when complete. It calls /bin/mv by its
    // full path because PATH holds nothing but the test directory.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << received.string() << ".tmp\"\n/bin/mv \""
           << received.string() << ".tmp\" \"" << received.string() << "\"\n";
  }
  // Done after the stream has closed: the script must be fully written, and Linux refuses to
  // execute a file that is still open for writing.
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);

  LogCapture log(false);
  FakeMachine machine;
  Device device(machine.Host());
  const std::string url = "https://example.com/?a=1;b=$(id)&c=`x` d";
  {
    ScopedEnv path("PATH", dir.string());
    EXPECT_TRUE(device.OpenURL(url));
  }
  std::string got;
  // The handler runs as its own process and may finish after OpenURL returns, so this waits up to
  // 500 times 10 ms, five seconds in all.
  for (int i = 0; i < 500 && !fs::exists(received); ++i) std::this_thread::sleep_for(milliseconds(10));
  {
    std::ifstream in(received);
    std::stringstream text;
    text << in.rdbuf();
    got = text.str();
  }
  // The leading 1 is the script's argument count: spaces, ; and $( ) in the link did not split it.
  EXPECT_EQ(got, "1|" + url);
  EXPECT_EQ(device.lastOpenedURL(), url);

  // No handler on PATH: refused with an error, nothing recorded.
  Device other(machine.Host());
  {
    // This directory is never created, so the search for the handler finds nothing.
    ScopedEnv path("PATH", (dir / "empty").string());
    EXPECT_FALSE(other.OpenURL("https://example.com"));
  }
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "xdg-open"));
  EXPECT_EQ(other.lastOpenedURL(), "");
  // The checks above use EXPECT rather than ASSERT, so a failed one still lets the test reach this
  // clean-up.
  fs::remove_all(dir);
}

// --- quitting ------------------------------------------------------------------------------

TEST(DeviceTest, QuitOnlyRaisesTheRequest) {
  LogCapture log(false);
  FakeMachine machine;
  Device device(machine.Host());
  EXPECT_FALSE(device.quitRequested());
  device.Quit(3);
  EXPECT_TRUE(device.quitRequested());
  EXPECT_EQ(device.quitCode(), 3);
  // A later call replaces the code, 3 becoming the default 0, while the request stays raised.
  device.Quit();
  EXPECT_EQ(device.quitCode(), 0);
  EXPECT_EQ(log.Count(LogLevel::Info), 1u);  // the request is logged once
}

}  // namespace
}  // namespace vel
