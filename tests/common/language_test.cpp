/*
 * Checks how a device language becomes one of the game's four languages and how a text is then
 * picked in that language. Both steps end in English when there is no direct answer: an
 * unsupported device language maps to it, and a missing translation or an unknown language number
 * yields the English text. The cases are tables, and each failure message names the language
 * involved.
 */
#include <gtest/gtest.h>

#include "common/localized_text.h"
#include "common/supported_language.h"

namespace vel {
namespace {

TEST(SupportedLanguageTest, DeviceLanguagesMapToTheFourOrToEnglish) {
  const struct {
    SystemLanguage device;
    SupportedLanguage expected;
    bool supported;
  } cases[] = {
      {SystemLanguage::Portuguese, SupportedLanguage::Portuguese, true},
      {SystemLanguage::Russian, SupportedLanguage::Russian, true},
      {SystemLanguage::Spanish, SupportedLanguage::Spanish, true},
      {SystemLanguage::English, SupportedLanguage::English, true},
      {SystemLanguage::Catalan, SupportedLanguage::English, false},
      {SystemLanguage::Ukrainian, SupportedLanguage::English, false},
      {SystemLanguage::Unknown, SupportedLanguage::English, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SupportedLanguageFor(c.device), c.expected) << ToString(c.device);
    // The mapping alone cannot tell an English device from an unsupported one, since both give
    // English; this flag does.
    EXPECT_EQ(IsSupportedDeviceLanguage(c.device), c.supported) << ToString(c.device);
  }
}

TEST(SupportedLanguageTest, NamesAndSceneNumbers) {
  EXPECT_EQ(ToString(SupportedLanguage::English), "English");
  EXPECT_EQ(ToString(SupportedLanguage::Spanish), "Spanish");
  EXPECT_EQ(ToString(SupportedLanguage::Russian), "Russian");
  EXPECT_EQ(ToString(SupportedLanguage::Portuguese), "Portuguese");
  // Scene data stores the language by number.
  EXPECT_EQ(static_cast<int>(SupportedLanguage::Portuguese), 3);
  // A number outside the enumeration is printed as the number itself.
  EXPECT_EQ(ToString(static_cast<SupportedLanguage>(7)), "7");
}

TEST(LocalizedTextTest, PicksTheLanguageAndFallsBackToEnglish) {
  const LocalizedText full{"Name:", "Nombre:", "Имя:", "Nome:"};
  const LocalizedText partial{"Name:", "", "Имя:", ""};
  const struct {
    // A reference, so full and partial must outlive the table; both are declared before it in this
    // test.
    const LocalizedText& text;
    SupportedLanguage language;
    std::string expected;
  } cases[] = {
      {full, SupportedLanguage::English, "Name:"},       {full, SupportedLanguage::Spanish, "Nombre:"},
      {full, SupportedLanguage::Russian, "Имя:"},        {full, SupportedLanguage::Portuguese, "Nome:"},
      {partial, SupportedLanguage::Spanish, "Name:"},    {partial, SupportedLanguage::Russian, "Имя:"},
      {partial, SupportedLanguage::Portuguese, "Name:"}, {full, static_cast<SupportedLanguage>(9), "Name:"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text.GetText(c.language), c.expected) << static_cast<int>(c.language);
  // With no English text either, the fallback has nothing to give and the result is empty.
  EXPECT_EQ(LocalizedText{}.GetText(SupportedLanguage::Russian), "");
}

}  // namespace
}  // namespace vel
