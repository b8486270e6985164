// The password-recovery window's language and mail link, and the developer currency and
// preference tools.
#include <gtest/gtest.h>

#include "backend/currency_adder.h"
#include "backend/player_prefs_manager.h"
#include "backend/recuperacion_password_on_gui.h"
#include "backend_world.h"
#include "platform/device/application.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace vel::test {
namespace {

TEST(RecoveryWindowTest, TheTimeZoneChoosesTheLanguage) {
  // Etc/UTC and the lower-case Sao Paulo name match no other language and so end in English, which
  // is what an unrecognised zone gets.
  const std::pair<const char*, Idioma> cases[] = {
      {"America/Argentina/Buenos_Aires", Idioma::Español},
      {"America/Mexico_City", Idioma::Español},
      {"America/Sao_Paulo", Idioma::Portugues},
      {"Europe/Moscow", Idioma::Ruso},
      {"Asia/Vladivostok", Idioma::Ruso},
      {"Etc/UTC", Idioma::Ingles},
      {"america/sao_paulo", Idioma::Ingles},  // the fragments are case-sensitive
  };
  for (const auto& [zone, idioma] : cases) EXPECT_EQ(IdiomaParaZonaHoraria(zone), idioma) << zone;
}

TEST(RecoveryWindowTest, TheMailLinkIsPercentEncodedAndKeepsItsLineBreaks) {
  // Escaping works on UTF-8 bytes, so one ñ becomes %C3%B1, while a line break becomes %0A and a
  // space %20 rather than a plus sign.
  EXPECT_EQ(EnlaceCorreo("soporte@example.com", TextosPara(Idioma::Español)),
            "mailto:soporte@example.com?subject=Recuperacion%20de%20contrase%C3%B1a&body=Hola%2C%0A%0ANombre%20de%"
            "20usuario%20del%20juego%3A%20%5BESCRIBE%20AQUI%20TU%20USUARIO%5D%0ANueva%20contrase%C3%B1a%20deseada%3A%"
            "20%5BESCRIBE%20AQUI%20TU%20NUEVA%20CONTRASE%C3%91A%5D%0A%0AGracias");
  // Russian matters most here, because nearly all of its letters lie outside ASCII and have to
  // come out as escaped bytes.
  for (Idioma idioma : {Idioma::Ingles, Idioma::Español, Idioma::Ruso, Idioma::Portugues}) {
    const std::string link = EnlaceCorreo("s@example.com", TextosPara(idioma));
    SCOPED_TRACE(link);
    // Nothing a mail application could cut the link at: no blanks, brackets or raw non-ASCII.
    for (unsigned char c : link) EXPECT_TRUE(c > 32 && c < 127 && c != '[' && c != ']' && c != ' ');
    EXPECT_TRUE(Device::IsOpenableURL(link));
  }
}

// The members are built in this order and destroyed in reverse: the world needs the directory's
// path, and the directory and log capture must outlive it. The address is written by hand instead
// of coming from SharedStack(), so these tests start no database stack.
class ToolsTest : public ::testing::Test {
protected:
  TempDir dir;
  LogCapture log{false};
  BackendWorld world{dir.path(), StackAddress{"http://127.0.0.1:9", "key", "", ""}};
};

TEST_F(ToolsTest, TheRecoveryButtonOpensTheWindowWhoseSendOpensTheMailAndHidesIt) {
  std::vector<std::string> opened;
  Device& device = DeviceOf(world.engine);
  // Set before the first Step, since the window's language is already expected to be Portuguese
  // right after it.
  device.SetTimeZoneOverride("America/Sao_Paulo");
  // Replaces the real launcher, so no mail application starts. The link is the last argument of
  // the command, and returning true reports a successful launch.
  device.SetUrlLauncher([&](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return true;
  });
  GameObject& button = world.engine.CreateGameObject("Button");
  Button& b = button.AddComponent<Button>();
  // The window is given only the button, so the caption it translates has to be reached through
  // this child object.
  Text& label = world.engine.CreateGameObject("Label", &button.transform()).AddComponent<Text>();
  auto& window = world.engine.CreateGameObject("Recovery").AddComponent<RecuperacionPasswordOnGUI>();
  window.emailDestino = "help@example.com";
  window.botonRecuperar = &b;
  world.engine.Step(0.05f);
  EXPECT_EQ(window.idiomaActual(), Idioma::Portugues);
  EXPECT_EQ(label.text, "Recuperar Senha");
  b.Press();
  EXPECT_TRUE(window.mostrarPanel());
  window.ConfirmarEnvioEmail();
  EXPECT_FALSE(window.mostrarPanel());
  ASSERT_EQ(opened.size(), 1u);
  // Calling rfind with position 0 can match only at the start, so this compares the beginning of
  // the link and leaves the rest of the body open.
  EXPECT_EQ(
      opened[0].rfind("mailto:help@example.com?subject=Recupera%C3%A7%C3%A3o%20de%20senha&body=Ol%C3%A1%2C%0A", 0), 0u);
  // The caption changes within the call itself; no Step runs before it is checked.
  window.CambiarIdioma(Idioma::Ruso);
  EXPECT_EQ(label.text, "Восстановить Пароль");
  b.Press();
  window.CancelarOperacion();
  EXPECT_FALSE(window.mostrarPanel());
  // Still one link, the one sent earlier: cancelling closes the panel without opening the mail.
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(log.Contains("Operación de recuperación cancelada"));
}

TEST_F(ToolsTest, TheCurrencyAdderGrantsOnlyInADevelopmentBuild) {
  auto& adder = world.engine.CreateGameObject("Dev").AddComponent<CurrencyAdder>();
  world.engine.Step(0.05f);
  // One Step without any login is enough to have a current user, and the balances below are read
  // from it.
  ASSERT_NE(world.db.currentUser(), nullptr);
  ApplicationOf(world.engine).isDevelopmentBuild = false;
  adder.AddBoth(10, 50);
  // The refused call leaves the starting balances of 50 gold and 500 silver, so the later sums
  // build on these numbers.
  EXPECT_EQ(world.db.GetOroValue(), 50);
  EXPECT_EQ(world.db.GetSilverValue(), 500);
  ApplicationOf(world.engine).isDevelopmentBuild = true;
  adder.AddBoth(0, 50);  // the gold call is ignored by the client
  // Adds 100 gold, so 50 becomes 150, while silver has gone from 500 to 550 through the call
  // before.
  adder.AddLargeOro();
  EXPECT_EQ(world.db.GetOroValue(), 150);
  EXPECT_EQ(world.db.GetSilverValue(), 550);
  EXPECT_TRUE(log.Contains("Agregado: 50 silver"));
}

TEST_F(ToolsTest, ThePreferenceToolsProbeTypesAndClearOnlyWhatExists) {
  auto& tool = world.engine.CreateGameObject("Prefs").AddComponent<PlayerPrefsManager>();
  // The second text of each pair is only a label for the listing: B is labelled "text" yet is
  // reported as a string. E is left out on purpose, so that the two ways of clearing give
  // different results.
  tool.specificKeys = {{"A", "int"}, {"B", "text"}, {"C", "missing"}, {"D", "float"}};
  PlayerPrefs& prefs = world.prefs();
  // A stored zero must still count as an existing int and not be taken for a missing value.
  prefs.SetInt("A", 0);
  prefs.SetString("B", "x");
  prefs.SetFloat("D", 1.5f);
  // An empty string exists as a key, but probing its value cannot tell its type, hence "Unknown
  // type" below.
  prefs.SetString("E", "");
  world.engine.Step(0.05f);
  ApplicationOf(world.engine).isDevelopmentBuild = false;
  EXPECT_EQ(tool.GetPlayerPrefValue("A"), "Error reading value");
  tool.ClearAllPlayerPrefs();
  EXPECT_TRUE(prefs.HasKey("A"));
  ApplicationOf(world.engine).isDevelopmentBuild = true;
  EXPECT_EQ(tool.GetPlayerPrefValue("A"), "0 (int)");
  EXPECT_EQ(tool.GetPlayerPrefValue("B"), "'x' (string)");
  EXPECT_EQ(tool.GetPlayerPrefValue("D"), "1.5 (float)");
  EXPECT_EQ(tool.GetPlayerPrefValue("E"), "Unknown type");
  tool.ListPlayerPrefsStatus();
  EXPECT_TRUE(log.Contains("'C' (missing): NO EXISTS - Valor: N/A"));
  EXPECT_TRUE(log.Contains("'A' (int): EXISTS - Valor: 0 (int)"));
  tool.ClearSpecificPlayerPrefs();
  // Four keys are listed but C was never stored, so only A, B and D are counted.
  EXPECT_TRUE(log.Contains("[PlayerPrefsManager] 3 PlayerPrefs específicos eliminados."));
  EXPECT_FALSE(prefs.HasKey("A"));
  EXPECT_TRUE(prefs.HasKey("E"));
  tool.ClearAllPlayerPrefs();
  EXPECT_FALSE(prefs.HasKey("E"));
}

}  // namespace
}  // namespace vel::test
