/*
 * Checks the Regex wrapper: compiling with options, matching, counting, replacing with group
 * references, and escaping literal text. Matching works on UTF-8 characters, so case folding, word
 * edges and empty matches are tried with Cyrillic and accented Spanish text as well as ASCII.
 * Patterns that cannot be compiled give an empty optional and a logged error, while input with
 * invalid bytes is still searched.
 */
#include "platform/device/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"

namespace vel {
namespace {

// A whole-word pattern for a literal entry: no word character on either side.
Regex WholeWord(std::string_view entry) {
  // Look-arounds are used instead of \b because an entry may start with a symbol: between a space
  // and the @ of "@ss" there is no word boundary, so \b would miss it.
  auto r = Regex::Compile("(?<!\\w)" + Regex::Escape(entry) + "(?!\\w)", RegexOptions::IgnoreCase);
  EXPECT_TRUE(r.has_value()) << entry;
  return *r;
}

TEST(RegexTest, CaseInsensitiveAcrossScripts) {
  auto cyrillic = Regex::Compile("\\bпривет\\b", RegexOptions::IgnoreCase);
  ASSERT_TRUE(cyrillic);
  EXPECT_TRUE(cyrillic->IsMatch("ПРИВЕТ мир"));
  EXPECT_TRUE(cyrillic->IsMatch("ну, Привет!"));
  EXPECT_FALSE(cyrillic->IsMatch("приветствую"));  // Cyrillic letters are word characters

  auto exact = Regex::Compile("привет");
  ASSERT_TRUE(exact);
  EXPECT_FALSE(exact->IsMatch("ПРИВЕТ"));
  EXPECT_TRUE(exact->IsMatch("привет"));

  EXPECT_TRUE(WholeWord("ñoño").IsMatch("eres un ÑOÑO"));
  EXPECT_FALSE(WholeWord("ñoño").IsMatch("ñoñería"));
}

TEST(RegexTest, ReplacesWholeWordsIncludingEntriesWithSymbols) {
  struct Row {
    const char* entry;
    const char* input;
    const char* expected;
  };
  // In "cl@ssic" the letter before @ blocks the match. The dot of "a.b" is escaped, so "axb"
  // stays, and two spaces do not match the single one in the entry.
  const Row rows[] = {
      {"tonto", "Eres TONTO, tonto.", "Eres ***, ***."},
      {"tonto", "tontería", "tontería"},
      {"@ss", "an @SS here, cl@ssic @ss", "an *** here, cl@ssic ***"},
      {"a.b", "a.b axb", "*** axb"},
      {"дурак", "Ты ДУРАК", "Ты ***"},
      {"dos palabras", "son dos  palabras o dos palabras", "son dos  palabras o ***"},
  };
  for (const Row& r : rows) EXPECT_EQ(WholeWord(r.entry).Replace(r.input, "***"), r.expected) << r.entry;
}

TEST(RegexTest, ReplacementReferences) {
  auto r = Regex::Compile("(\\w+)@(?<host>\\w+)");
  ASSERT_TRUE(r);
  const std::string input = "ana@mail y luis@web";
  struct Row {
    const char* replacement;
    const char* expected;
  };
  // A named group also has a number, here 2. The text before a match is taken from the original
  // input, so the second match sees "ana@mail y " and not the replaced form.
  const Row rows[] = {
      {"$2:$1", "mail:ana y web:luis"},
      {"${host}", "mail y web"},
      {"${1}!", "ana! y luis!"},
      {"[$&]", "[ana@mail] y [luis@web]"},
      {"[$0]", "[ana@mail] y [luis@web]"},
      {"$$", "$ y $"},
      {"$9", "$9 y $9"},  // no group 9: as written
      {"${nope}", "${nope} y ${nope}"},
      {"$+", "mail y web"},  // the last group
      {"<$`>", "<> y <ana@mail y >"},
      {"x$", "x$ y x$"},
  };
  for (const Row& row : rows) EXPECT_EQ(r->Replace(input, row.replacement), row.expected) << row.replacement;
}

TEST(RegexTest, EmptyMatchesAdvanceByOneCharacter) {
  auto r = Regex::Compile("x*");
  ASSERT_TRUE(r);
  // The pattern matches the empty text at positions 0, 1, 2 and 3, which gives four dashes around
  // three letters.
  EXPECT_EQ(r->Replace("abc", "-"), "-a-b-c-");
  EXPECT_EQ(r->Replace("ñé", "-"), "-ñ-é-");  // steps over whole UTF-8 characters
  EXPECT_EQ(r->Count("abc"), 4u);
  // The x is replaced first, then the empty match before a, then the one at the end.
  EXPECT_EQ(r->Replace("xa", "-"), "--a-");
}

TEST(RegexTest, OptionsForLinesAndDot) {
  EXPECT_FALSE(Regex::Compile("^b")->IsMatch("a\nb"));
  EXPECT_TRUE(Regex::Compile("^b", RegexOptions::Multiline)->IsMatch("a\nb"));
  EXPECT_FALSE(Regex::Compile("a.b")->IsMatch("a\nb"));
  EXPECT_TRUE(Regex::Compile("a.b", RegexOptions::Singleline)->IsMatch("a\nb"));
  // All three options are needed: ^ must match after the first newline, the dot must cross the
  // second, and B and C must match small letters.
  auto both = Regex::Compile("^B.C$", RegexOptions::Multiline | RegexOptions::Singleline | RegexOptions::IgnoreCase);
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->IsMatch("a\nb\nc"));
}

TEST(RegexTest, EscapedTextMatchesOnlyItself) {
  const std::string special = "a.b*c (d) [e] {f} $^|?+\\# -g\t";
  auto r = Regex::Compile("^" + Regex::Escape(special) + "$");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->IsMatch(special));
  // Unescaped, the dot would accept X here, and the star would accept the double b in the next
  // line.
  EXPECT_FALSE(r->IsMatch("aXb*c (d) [e] {f} $^|?+\\# -g\t"));
  EXPECT_FALSE(r->IsMatch("a.bbc (d) [e] {f} $^|?+\\# -g\t"));
}

TEST(RegexTest, InvalidPatternsAreRefusedWithAnError) {
  LogCapture log(false);
  EXPECT_FALSE(Regex::Compile("(unclosed"));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "(unclosed"));
  EXPECT_FALSE(Regex::Compile("bad\xff utf"));
  // The bounds are reversed, minimum above maximum.
  EXPECT_FALSE(Regex::Compile("a{2,1}"));
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

TEST(RegexTest, InvalidUtf8InputIsSafe) {
  auto r = Regex::Compile("c", RegexOptions::IgnoreCase);
  ASSERT_TRUE(r);
  // The literal is split because c is a hex digit and would otherwise be read as part of the \xff
  // escape.
  EXPECT_TRUE(
      r->IsMatch("ab\xff"
                 "c"));
  // Invalid bytes around the match are copied to the result unchanged.
  EXPECT_EQ(r->Replace("\xff"
                       "C\xfe",
                       "-"),
            "\xff-\xfe");
}

TEST(RegexTest, CopiesAreIndependent) {
  std::optional<Regex> original = Regex::Compile("gato", RegexOptions::IgnoreCase);
  ASSERT_TRUE(original);
  Regex copy = *original;
  Regex assigned = *Regex::Compile("perro");
  // Assignment must replace both the pattern and the options: the later match on "Gato" depends on
  // the case option.
  assigned = copy;
  // Destroys the source first, so the matches below show that neither copy relies on it.
  original.reset();
  EXPECT_TRUE(copy.IsMatch("GATO"));
  EXPECT_TRUE(assigned.IsMatch("Gato"));
  EXPECT_EQ(assigned.pattern(), "gato");
  Regex moved = std::move(copy);
  EXPECT_TRUE(moved.IsMatch("gato"));
}

}  // namespace
}  // namespace vel
