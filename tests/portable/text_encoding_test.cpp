// The text of the public calls: UTF-8 read by code point with one U+FFFD for each bad sequence,
// Shift-JIS split without swallowing a byte, and the conversions for the wide calls and the log.
// Literals here are Shift-JIS (the build's execution character set) unless written u8"" or u"".
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "log.h"
#include "log_fixture.h"
#include "text_encoding.h"
#include "utf8.h"

namespace {

const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The code points of the first `length` bytes of text, with each character's length.
std::vector<std::pair<char32_t, int>> Walk(const char* text, std::size_t length, int codePage) {
  std::vector<std::pair<char32_t, int>> chars;
  ForEachTextChar(TextSpan{text, length, codePage},
                  [&](const TextChar& c) { chars.emplace_back(c.code, c.length); });
  return chars;
}

constexpr char32_t R = kReplacementChar;

TEST(TextEncodingTest, Utf8IsReadByCodePointWithOneReplacementForEachBadSequence) {
  using Chars = std::vector<std::pair<char32_t, int>>;
  struct Case {
    const char* name;
    std::string bytes;
    Chars chars;
  } const cases[] = {
      {"ascii", "Ab", {{'A', 1}, {'b', 1}}},
      {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80",
       {{0xE9, 2}, {0x65E5, 3}, {0x1F600, 4}}},
      {"the largest code point", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}},
      {"a lone continuation byte", "a\x80z", {{'a', 1}, {R, 1}, {'z', 1}}},
      {"continuations one by one", "\x80\xBF", {{R, 1}, {R, 1}}},
      {"over-long two bytes", "\xC0\xAF", {{R, 1}, {R, 1}}},
      {"over-long three bytes", "\xE0\x80\xAF", {{R, 1}, {R, 1}, {R, 1}}},
      {"over-long four bytes", "\xF0\x80\x80\xAF", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
      {"a surrogate", "\xED\xA0\x80", {{R, 1}, {R, 1}, {R, 1}}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
      {"no such lead byte", "\xF5\xFF", {{R, 1}, {R, 1}}},
      {"cut by another character", "\xE6\x97z", {{R, 2}, {'z', 1}}},
      {"cut by a new sequence", "\xF0\x9F\xC3\xA9", {{R, 2}, {0xE9, 2}}},
      {"cut by the end", "a\xE6\x97", {{'a', 1}, {R, 2}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Walk(c.bytes.data(), c.bytes.size(), kTextUtf8), c.chars) << c.name;
}

// A sequence that runs past the span is cut there: nothing beyond its length is read (the
// sanitizers see to that with the span at the very end of its allocation).
TEST(TextEncodingTest, NothingPastTheSpanIsRead) {
  for (const char* text : {"\xE6", "\xE6\x97", "\xF0\x9F\x98", "\x83"}) {
    const std::size_t length = std::strlen(text);
    const std::unique_ptr<char[]> exact(new char[length]);
    std::memcpy(exact.get(), text, length);
    for (int codePage : {kTextUtf8, kTextShiftJis}) {
      std::size_t total = 0;
      ForEachTextChar(TextSpan{exact.get(), length, codePage},
                      [&](const TextChar& c) { total += static_cast<std::size_t>(c.length); });
      EXPECT_EQ(total, length) << text;
    }
  }
}

// A lead byte is a character of its own unless a trail byte follows; the byte after it is read
// on its own, so no byte is swallowed.
TEST(TextEncodingTest, ShiftJisLeadBytesTakeOnlyTrailBytes) {
  constexpr char32_t N = kNoCodePoint;
  using Chars = std::vector<std::pair<char32_t, int>>;
  struct Case {
    std::string bytes;
    int codePage;
    Chars chars;
  } const cases[] = {
      {"Caf\xE9 des", 932, {{'C', 1}, {'a', 1}, {'f', 1}, {N, 1}, {' ', 1}, {'d', 1}, {'e', 1},
                            {'s', 1}}},
      {"\x93\xFA\x96\x7B", 932, {{0x65E5, 2}, {0x672C, 2}}},  // 日本: trails above and below 0x80
      {"\x81\x40", 932, {{0x3000, 2}}},                       // the full-width space
      {"\xB1", 932, {{0xFF71, 1}}},                           // half-width katakana
      {"\x81\x7F", 932, {{N, 1}, {0x7F, 1}}},                 // 0x7F is no trail byte
      {"\xE0\x3F", 932, {{N, 1}, {'?', 1}}},
      {"\x83", 932, {{N, 1}}},  // a lead byte at the end
      {"\xB0\xA1", 949, {{0xAC00, 2}}},
      {"\xC9\x20", 949, {{N, 1}, {' ', 1}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Walk(c.bytes.data(), c.bytes.size(), c.codePage), c.chars)
        << c.bytes << " in " << c.codePage;
}

TEST(TextEncodingTest, UnicodeFormsAreWrittenAsTheyAreRead) {
  for (char32_t code : {char32_t{0x41}, char32_t{0xE9}, char32_t{0x7FF}, char32_t{0x800},
                        char32_t{0xFFFD}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    unsigned char bytes[4];
    const int length = EncodeUtf8(code, bytes);
    const Utf8Char back = DecodeUtf8Char(bytes, static_cast<std::size_t>(length));
    EXPECT_EQ(back.code, code);
    EXPECT_EQ(back.length, length);
    char16_t units[2];
    const int count = EncodeUtf16(code, units);
    EXPECT_EQ(count, code >= 0x10000 ? 2 : 1);
    EXPECT_EQ(count == 2 ? JoinSurrogates(units[0], units[1]) : units[0], code);
  }
  unsigned char bytes[4];
  char16_t units[2];
  for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    EXPECT_EQ(EncodeUtf8(bad, bytes), 3);
    EXPECT_EQ(DecodeUtf8Char(bytes, 3).code, R);
    EXPECT_EQ(EncodeUtf16(bad, units), 1);
    EXPECT_EQ(units[0], R);
  }
}

TEST(TextEncodingTest, TextBecomesUtf16ForTheWideCallsInEitherEncoding) {
  char16_t out[16];
  EXPECT_EQ(TextToUtf16(TextSpan{"\x93\xFA\x96\x7B\x8C\xEA", 6, kTextShiftJis}, out, 16), 3);
  EXPECT_EQ(std::u16string(out), u"日本語");
  const char* cafe = U8(u8"Star Café 😀");
  EXPECT_EQ(TextToUtf16(TextSpan{cafe, std::strlen(cafe), kTextUtf8}, out, 16), 12);
  EXPECT_EQ(std::u16string(out), u"Star Caf\u00E9 \U0001F600");
  // Bytes that are no character become U+FFFD.
  EXPECT_EQ(TextToUtf16(TextSpan{"a\x83", 2, kTextShiftJis}, out, 16), 2);
  EXPECT_EQ(std::u16string(out), u"a\xFFFD");
  // What does not fit is cut at a whole character: the pair goes whole or not at all.
  EXPECT_EQ(TextToUtf16(TextSpan{cafe, std::strlen(cafe), kTextUtf8}, out, 12), -1);
  EXPECT_EQ(std::u16string(out), u"Star Caf\u00E9 ");
  EXPECT_EQ(TextToUtf16(TextSpan{"abc", 3, kTextUtf8}, out, 1), -1);
  EXPECT_EQ(out[0], 0);
}

TEST(TextEncodingTest, ShiftJisHoldsWhatItCanAndQuestionMarksTheRest) {
  char out[32];
  const char16_t* mixed = u"日本 é Ж 한";
  EXPECT_EQ(Utf16ToText(mixed, kTextShiftJis, out, sizeof out), 11);
  // Ж is in Shift-JIS; é and 한 are not, and no best fit ("e") stands in for them.
  EXPECT_STREQ(out, "\x93\xFA\x96\x7B ? \x84\x47 ?");
  const char* utf8 = U8(u8"Café 日本");
  EXPECT_EQ(ConvertText(TextSpan{utf8, std::strlen(utf8), kTextUtf8}, kTextShiftJis, out,
                        sizeof out),
            9);
  EXPECT_STREQ(out, "Caf? \x93\xFA\x96\x7B");
  EXPECT_EQ(ConvertText(TextSpan{"\x93\xFA\x83", 3, kTextShiftJis}, kTextUtf8, out, sizeof out),
            6);
  EXPECT_STREQ(out, U8(u8"日\uFFFD"));
  EXPECT_EQ(Utf16ToText(u"\xD800x", kTextUtf8, out, sizeof out), 4);  // an unpaired surrogate
  EXPECT_STREQ(out, U8(u8"\uFFFDx"));
  // Cut at a whole character.
  EXPECT_EQ(Utf16ToText(u"ab日", kTextShiftJis, out, 4), -1);
  EXPECT_STREQ(out, "ab");
}

class TextSettingTest : public LogFileTest {
 protected:
  void TearDown() override {
    SetTextEncodingBody(kTextShiftJis);
    LogFileTest::TearDown();
  }
};

TEST_F(TextSettingTest, TheSettingTakesTheTwoEncodingsAloneAndShiftJisIsTheDefault) {
  EXPECT_EQ(GetTextEncodingBody(), kTextShiftJis);
  EXPECT_EQ(SetTextEncodingBody(kTextUtf8), 0);
  EXPECT_EQ(GetTextEncodingBody(), kTextUtf8);
  for (int other : {0, 1, -1, 1252, 949}) {
    EXPECT_EQ(SetTextEncodingBody(other), -1) << other;
    EXPECT_EQ(GetTextEncodingBody(), kTextUtf8);
  }
  EXPECT_EQ(SetTextEncodingBody(kTextShiftJis), 0);
  EXPECT_EQ(GetTextEncodingBody(), kTextShiftJis);
}

// The log stays Shift-JIS: a program's UTF-8 line is converted, "?" for what Shift-JIS lacks; a
// Shift-JIS line goes as it is, bytes that are no character included.
TEST_F(TextSettingTest, ProgramLinesReachTheLogAsShiftJis) {
  ASSERT_EQ(WriteLogLineBody("\x93\xFA\x96\x7B \x83"), 0);
  ASSERT_EQ(SetTextEncodingBody(kTextUtf8), 0);
  const char* line = U8(u8"日本 Café 한");
  ASSERT_EQ(WriteLogLineBody(line), 0);
  const std::vector<std::string> lines = ReadLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "T:\x93\xFA\x96\x7B \x83");
  EXPECT_EQ(lines[1], "T:\x93\xFA\x96\x7B Caf? ?");
}

}  // namespace
