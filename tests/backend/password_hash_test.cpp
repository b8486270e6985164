#include <gtest/gtest.h>

#include <string>

#include "backend/database_manager.h"
#include "backend/hash_generator.h"
#include "backend/password_hash.h"

namespace vel {
namespace {

// Reference values computed independently over UTF-16 code units. Stored accounts hold these
// texts, so every one of them must keep matching.
TEST(PasswordHash, MatchesStoredAccountTexts) {
  struct Case {
    std::string input;
    const char* hash;
  };
  const Case cases[] = {
      {"abc", "1099313834"},
      {"", "371857150"},
      {"a", "372029373"},
      {"secreto123jugador@example.com", "707993324"},
      {"contraseñaÑandú@correo.es", "105360257"},      // two-byte UTF-8, one unit each
      {"\xF0\x9F\xA6\x96", "-1475265862"},             // outside the BMP: a surrogate pair
      {"Pa55wordraptor.rex@mail.com", "-1841892294"},  // negative keeps its sign
      {std::string("a\0bc", 4), "372029373"},          // the walk ends at the first 0 unit
  };
  for (const Case& c : cases) EXPECT_EQ(DatabaseManager::GetSimpleHash(c.input), c.hash) << c.input;
}

TEST(PasswordHash, Utf16UnitsOfUtf8Text) {
  EXPECT_EQ(Utf16Units("A\xC3\xB1"), (std::vector<std::uint16_t>{0x41, 0xF1}));
  EXPECT_EQ(Utf16Units("\xE2\x82\xAC"), (std::vector<std::uint16_t>{0x20AC}));
  EXPECT_EQ(Utf16Units("\xF0\x9F\xA6\x96"), (std::vector<std::uint16_t>{0xD83E, 0xDD96}));
  // Malformed bytes become U+FFFD one by one: a lone continuation, a cut sequence, an overlong form.
  EXPECT_EQ(Utf16Units("\x80z"), (std::vector<std::uint16_t>{0xFFFD, 'z'}));
  EXPECT_EQ(Utf16Units("\xE2\x82"), (std::vector<std::uint16_t>{0xFFFD, 0xFFFD}));
  EXPECT_EQ(Utf16Units("\xC0\xAF"), (std::vector<std::uint16_t>{0xFFFD, 0xFFFD}));
}

TEST(EmailCheck, NeedsAtSignDotAndMoreThanFourCharacters) {
  struct Case {
    const char* email;
    bool valid;
  };
  const Case cases[] = {{"ana@mail.com", true}, {"a@b.c", true},        {"a@b.", false},
                        {"anamail.com", false}, {"ana@mailcom", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(DatabaseManager::IsValidEmail(c.email), c.valid) << c.email;
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

TEST(PasswordResetTool, BlockHoldsTheHashAndAQuotedStatement) {
  const std::string block = PasswordResetBlock("o'neil@mail.com", "nueva");
  const std::string hash = SimpleHash("nuevao'neil@mail.com");
  EXPECT_NE(block.find("\nEmail: o'neil@mail.com\nHash: " + hash + "\n"), std::string::npos) << block;
  EXPECT_NE(block.find("SQL:\nUPDATE users SET password_hash = '" + hash + "' WHERE email = 'o''neil@mail.com';\n"),
            std::string::npos)
      << block;
  EXPECT_EQ(block.find("nueva"), std::string::npos) << "the password itself is not written";
}

}  // namespace
}  // namespace vel
