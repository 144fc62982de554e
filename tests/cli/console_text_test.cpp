// The UTF-16 a Windows console is given for the program's UTF-8.
#include "cli/console_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include "cli/console_stream.h"

namespace quarvel::test {
namespace {

TEST(ConsoleTextTest, ConvertsEveryLengthOfCharacter) {
  const ConsoleText converted =
      Utf16OfUtf8("Caf\xC3\xA9-\xC5\x81\xC3\xB3\x64\xC5\xBA \xE2\x82\xAC \xF0\x9F\x97\xBA", true);
  EXPECT_EQ(converted.text, u"Café-Łódź € \U0001F5FA");
  EXPECT_EQ(converted.bytesUsed, 22U);
}

TEST(ConsoleTextTest, ACharacterCutOffAtTheEndWaitsForItsLastBytes) {
  const std::string euro = "\xE2\x82\xAC";
  for (std::size_t cut = 1; cut < euro.size(); ++cut) {
    std::string bytes = "a";
    bytes.append(euro, 0, cut);
    const ConsoleText first = Utf16OfUtf8(bytes, false);
    EXPECT_EQ(first.text, u"a") << cut;
    EXPECT_EQ(first.bytesUsed, 1U) << cut;
    // At the end of the output nothing more comes: what was cut is shown as unknown.
    EXPECT_EQ(Utf16OfUtf8(bytes, true).text, u"a\uFFFD") << cut;
  }
}

TEST(ConsoleTextTest, BytesThatAreNoUtf8AreShownAsUnknown) {
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"\xE9t\xE9.", u"\uFFFDt\uFFFD."},  // Windows-1252 é
      {"\xC0\xAF", u"\uFFFD"},            // "/" spelt in two bytes
      {"\xED\xA0\x80x", u"\uFFFDx"},      // a surrogate on its own
      {"\xF4\x90\x80\x80", u"\uFFFD"},    // beyond U+10FFFF
      {"\xE2\x82z", u"\uFFFDz"},          // cut off inside the text
      {"\x80\xBF", u"\uFFFD\uFFFD"},      // continuations without a lead
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16OfUtf8(c.bytes, false).text, c.text) << c.bytes;
}

// Written through a stream, a character whose bytes arrive in two writes reaches the console
// whole, and everything is handed over by the last flush at the latest.
TEST(ConsoleStreamTest, HandsTheConsoleWholeCharactersAtEveryFlush) {
  std::u16string console;
  std::size_t calls = 0;
  {
    ConsoleStreamBuf buffer([&](std::u16string_view text) {
      console += text;
      ++calls;
      return true;
    });
    std::ostream stream(&buffer);
    stream << "Caf\xC3" << std::flush;
    EXPECT_EQ(console, u"Caf");
    stream << "\xA9 " << std::string(10000, 'x') << std::flush;
    EXPECT_EQ(console, u"Café " + std::u16string(10000, u'x'));
    stream << "\xC5\x81\xC3\xB3";
  }
  EXPECT_EQ(console.substr(console.size() - 2), u"Łó");
  EXPECT_GE(calls, 3U);
}

TEST(ConsoleStreamTest, AConsoleThatRefusesTheTextFailsTheStream) {
  ConsoleStreamBuf buffer([](std::u16string_view) { return false; });
  std::ostream stream(&buffer);
  stream << "text" << std::flush;
  EXPECT_TRUE(stream.bad());
}

}  // namespace
}  // namespace quarvel::test
