#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/text_encoding.h"
#include "input/char_buffer.h"
#include "input/key_tables.h"
#include "log_fixture.h"

namespace {

// The public header's key names and values, read from the file itself.
struct HeaderKeys {
  std::map<std::string, int> values;
  std::vector<std::string> problems;  // lines that do not read as one name and one value
};

HeaderKeys ReadHeaderKeys() {
  HeaderKeys keys;
  std::ifstream in(PELTO_PUBLIC_HEADER);
  if (!in) keys.problems.push_back("cannot open " PELTO_PUBLIC_HEADER);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#define PELTO_KEY_", 0) != 0) continue;
    std::istringstream words(line.substr(std::strlen("#define ")));
    std::string name, value, rest;
    words >> name >> value >> rest;
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 0);
    if (value.empty() || *end != '\0' || (!rest.empty() && rest.rfind("//", 0) != 0) ||
        !keys.values.emplace(name, static_cast<int>(number)).second)
      keys.problems.push_back(line);
  }
  return keys;
}

// Every name of the header has its row with the same code and every row its name in the header,
// so that a key named on one side only, or given another code, fails here; no key has two names.
TEST(NamedKeyTable, NamesTheKeysOfThePublicHeader) {
  const HeaderKeys header = ReadHeaderKeys();
  for (const std::string& problem : header.problems) ADD_FAILURE() << problem;
  std::map<std::string, int> table;
  for (const NamedKey& key : g_namedKeyTable)
    EXPECT_TRUE(table.emplace(std::string("PELTO_KEY_") + key.name, key.code).second) << key.name;
  for (const auto& [name, value] : header.values) {
    const auto row = table.find(name);
    if (row == table.end())
      ADD_FAILURE() << name << " has no row in the key table";
    else
      EXPECT_EQ(row->second, value) << name;
  }
  for (const auto& [name, code] : table)
    EXPECT_EQ(header.values.count(name), 1u) << name << " is not in the public header";
  std::map<int, std::string> names;
  for (const auto& [name, value] : header.values) {
    const auto [other, added] = names.emplace(value, name);
    EXPECT_TRUE(added) << name << " and " << other->second << " share a code";
  }
}

// One row per code, every number fits the 256-entry states, and in the fallback each virtual key
// stands for one key but Enter's, which stands for both Enters.
TEST(NamedKeyTable, OneRowPerCodeAndOneKeyPerVirtualKeyButEnter) {
  std::set<int> codes;
  std::map<int, int> uses;
  int pairs = 0;
  for (const NamedKey& key : g_namedKeyTable) {
    EXPECT_LT(key.code, 256) << key.name;
    EXPECT_LT(key.virtualKey, 256) << key.name;
    codes.insert(key.code);
    if (key.virtualKey == kNoVirtualKey) continue;
    ++pairs;
    ++uses[key.virtualKey];
  }
  EXPECT_EQ(codes.size(), static_cast<size_t>(kNamedKeyCount));
  EXPECT_EQ(pairs, 109);
  for (const auto& [virtualKey, count] : uses)
    EXPECT_EQ(count, virtualKey == kVkReturn ? 2 : 1) << "virtual key 0x" << std::hex << virtualKey;
}

struct MappingCase {
  unsigned short virtualKey;
  std::vector<int> codes;  // the DirectInput codes that read "down"
};

// The Japanese-layout punctuation, the doubled Enter, the ends of the ranges, a few plain keys, the
// keys read the same on every layout, and keys the fallback does not read.
TEST(MapVirtualKeyState, EachHeldVirtualKeySetsItsCodesOnly) {
  const MappingCase cases[] = {
      {kVkReturn, {kDikReturn, kDikNumpadEnter}},
      {kVkEscape, {kDikEscape}},
      {0xBD, {0x0C}},  // minus
      {0xDC, {0x7D}},  // yen
      {0xBB, {0x27}},  // ';' on the Japanese layout
      {0xBA, {0x92}},  // ':'
      {0xC0, {0x91}},  // '@'
      {0xE2, {0x2B}},  // backslash
      {0xDB, {kDikLBracket}},
      {0xDD, {kDikRBracket}},
      {0xBF, {kDikSlash}},
      {kVkNumpad0, {kDikNumpad0}},
      {kVkNumpad0 + 9, {kDikNumpad9}},
      {kVkF1 + 11, {kDikF12}},
      {'A', {kDikA}},
      {'Z', {kDikZ}},
      {'0', {kDik0}},
      {'9', {kDik9}},
      {kVkRMenu, {kDikRMenu}},
      {kVkPause, {kDikPause}},
      {kVkF1 + 12, {0x64}},  // F13
      {kVkF1 + 14, {0x66}},  // F15
      {0x5B, {0xDB}},        // the Windows keys
      {0x5C, {0xDC}},
      {0x5D, {0xDD}},  // the application key
      {0x90, {0x45}},  // Num Lock
      {0x2C, {0xB7}},  // Print Screen
      {0x1C, {0x79}},  // convert
      {0x1D, {0x7B}},  // no-convert
      {0xDE, {}},      // ' on US keyboards, ^ on Japanese ones
      {0x19, {}},      // kanji
      {0x15, {}},      // kana
  };
  for (const MappingCase& c : cases) {
    unsigned char virtualState[256] = {};
    virtualState[c.virtualKey] = 0x80;
    unsigned char keyState[256];
    std::memset(keyState, 0x55, sizeof keyState);  // the old state does not survive
    MapVirtualKeyState(virtualState, keyState);
    for (int code = 0; code < 256; ++code) {
      const bool expected =
          std::find(c.codes.begin(), c.codes.end(), code) != c.codes.end();
      EXPECT_EQ(keyState[code], expected ? 0x80 : 0)
          << "virtual key 0x" << std::hex << c.virtualKey << ", code 0x" << code;
    }
  }
}

// The low bit has to come through as well as the held bit 0x80: Caps Lock that is toggled but not
// held reads 0x01, and a held Space with its low bit set reads 0x81.
TEST(MapVirtualKeyState, CopiesTheWholeByteOfTheVirtualKey) {
  unsigned char virtualState[256] = {};
  virtualState[kVkCapital] = 0x01;  // toggled, not held
  virtualState[kVkSpace] = 0x81;
  unsigned char keyState[256];
  MapVirtualKeyState(virtualState, keyState);
  EXPECT_EQ(keyState[kDikCapital], 0x01);
  EXPECT_EQ(keyState[kDikSpace], 0x81);
}

// Keys that have no character of their own here give -1, not 0.
TEST(ControlKeyCharacter, DeleteAndTheArrowsOnly) {
  struct Case {
    int virtualKey;
    int character;
  };
  const Case cases[] = {{kVkDelete, 0x10}, {kVkLeft, 0x1D}, {kVkRight, 0x1C}, {kVkUp, 0x1E},
                        {kVkDown, 0x1F},   {kVkBack, -1},   {'A', -1},       {0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(ControlKeyCharacter(c.virtualKey), c.character) << "virtual key " << c.virtualKey;
}

// The base set-up runs first because InitCharBuffer writes a line to the log, which must already
// go to the fixture's file.
class CharBufferTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    InitCharBuffer();
  }
  // Reads the waiting characters from the read position up to the write position without taking
  // them. Equal positions mean an empty buffer, so the result is then an empty string.
  std::string Stored() const {
    std::string text;
    for (int i = g_charBuffer.readPosition; i != g_charBuffer.writePosition;
         i = (i + 1) % kCharBufferSize)
      text += static_cast<char>(g_charBuffer.bytes[i]);
    return text;
  }
};

TEST_F(CharBufferTest, InitClearsAndLogsOnOneLine) {
  // SetUp has already initialised the buffer, so it is dirtied by hand to show that a second call
  // clears both the positions and the bytes.
  g_charBuffer.readPosition = 7;
  g_charBuffer.writePosition = 9;
  g_charBuffer.bytes[3] = 'x';
  EXPECT_EQ(InitCharBuffer(), 0);
  EXPECT_EQ(g_charBuffer.readPosition, 0);
  EXPECT_EQ(g_charBuffer.writePosition, 0);
  EXPECT_EQ(g_charBuffer.bytes[3], 0);
  const std::vector<std::string> lines = ReadLogLines();
  // The set-up's own line, after the fixture's reset.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "T:文字コードバッファの初期化を行います... 完了しました");
}

// The ring has 1025 places, 0 to 1024, and one stays empty so that full and empty can be told
// apart. Of 1030 characters 1024 fit, and the last 6 are refused rather than overwriting the
// oldest.
TEST_F(CharBufferTest, TypingMoreThanFitsKeepsTheFirst1024) {
  std::string typed;
  for (int i = 0; i < 1030; ++i) typed += static_cast<char>('a' + i % 26);
  int refused = 0;
  for (char c : typed) refused += PutChar(c) == -1;
  EXPECT_EQ(refused, 6);
  EXPECT_EQ(g_charBuffer.writePosition, 1024);
  EXPECT_EQ(Stored(), typed.substr(0, 1024));
}

struct FullCase {
  int read, write;
  bool full;
};

// The buffer is full when the write position is one step behind the read position on the ring.
// With read 0 and write 1024 the next step wraps to 0 and meets the reader; with read 1 and write
// 1024 one place is left.
TEST_F(CharBufferTest, FullRule) {
  const FullCase cases[] = {
      {0, 0, false},    {0, 1023, false}, {0, 1024, true},  {1, 0, true},  {1, 1024, false},
      {5, 4, true},     {5, 3, false},    {5, 5, false},    {1024, 1023, true},
      {1024, 1024, false},
  };
  for (const FullCase& c : cases) {
    // Both positions are set again for each row because a successful PutChar moves the write
    // position.
    g_charBuffer.readPosition = c.read;
    g_charBuffer.writePosition = c.write;
    EXPECT_EQ(CharBufferFull(g_charBuffer), c.full) << "read " << c.read << " write " << c.write;
    EXPECT_EQ(PutChar('q'), c.full ? -1 : 0) << "read " << c.read << " write " << c.write;
  }
}

TEST_F(CharBufferTest, WritePositionWrapsFrom1025ToZero) {
  // Reading from 500 keeps the buffer well short of full, so the three characters land at 1023,
  // 1024 and 0.
  g_charBuffer.readPosition = 500;
  g_charBuffer.writePosition = 1023;
  EXPECT_EQ(PutChar('x'), 0);
  EXPECT_EQ(PutChar('y'), 0);
  EXPECT_EQ(g_charBuffer.writePosition, 0);
  EXPECT_EQ(PutChar('z'), 0);
  EXPECT_EQ(g_charBuffer.writePosition, 1);
  EXPECT_EQ(g_charBuffer.bytes[1023], 'x');
  EXPECT_EQ(g_charBuffer.bytes[1024], 'y');
  EXPECT_EQ(g_charBuffer.bytes[0], 'z');
}

TEST_F(CharBufferTest, ControlKeysPutTheirCharacterWhileThereIsRoom) {
  PutControlKeyChar(kVkLeft);
  PutControlKeyChar('A');  // a letter arrives as WM_CHAR, not from its key
  PutControlKeyChar(kVkDelete);
  EXPECT_EQ(Stored(), "\x1D\x10");
  // These positions make the buffer full, and the control character is then dropped without moving
  // the write position.
  g_charBuffer.readPosition = 0;
  g_charBuffer.writePosition = 1024;
  PutControlKeyChar(kVkUp);
  EXPECT_EQ(g_charBuffer.writePosition, 1024);
}

// Taking reads in the order typed across the wrap of the ring, and leaves the buffer full no
// longer; clearing forgets what is left but keeps what comes after.
TEST_F(CharBufferTest, TakenCharactersComeInTheOrderTypedAcrossTheWrap) {
  g_charBuffer.readPosition = 1023;
  g_charBuffer.writePosition = 1023;
  for (char c : std::string("abc")) EXPECT_EQ(PutChar(c), 0);
  std::string taken;
  // TakeChar returns 0 when nothing is waiting, which ends the loop. The three characters lie at
  // 1023, 1024 and 0, so the read position finishes at 1.
  for (int c; (c = TakeChar()) != 0;) taken += static_cast<char>(c);
  EXPECT_EQ(taken, "abc");
  EXPECT_EQ(g_charBuffer.readPosition, 1);
  EXPECT_EQ(TakeChar(), 0);

  g_charBuffer.readPosition = 0;
  g_charBuffer.writePosition = 1024;
  ASSERT_TRUE(CharBufferFull(g_charBuffer));
  // Taking one character moves the read position to 1 and frees exactly one place, which 'd' then
  // fills.
  TakeChar();
  EXPECT_EQ(PutChar('d'), 0);
  EXPECT_EQ(ClearChars(), 0);
  EXPECT_EQ(TakeChar(), 0);
  EXPECT_EQ(PutChar('e'), 0);
  EXPECT_EQ(TakeChar(), 'e');
}

// Typed characters arrive as UTF-16 units and leave as the bytes of the encoding in force, each
// character whole: a pair's halves make one character, and a character that does not fit goes
// in not at all.
TEST_F(CharBufferTest, TypedCharactersBecomeTheBytesOfTheEncodingInForce) {
  struct Case {
    int encoding;
    std::u16string typed;
    std::string stored;
  } const cases[] = {
      {kTextUtf8, u"a\u00E9\u65E5", "a\xC3\xA9\xE6\x97\xA5"},
      {kTextUtf8, u"\xD83D\xDE00!", "\xF0\x9F\x98\x80!"},
      // Halves without their other half: one U+FFFD each, and the next character kept.
      {kTextUtf8, u"\xDE00x\xD83Dy", "\xEF\xBF\xBDx\xEF\xBF\xBDy"},
      {kTextShiftJis, u"a\u65E5\u0416", "a\x93\xFA\x84\x47"},
      {kTextShiftJis, u"\u00E9\uD55C\xD83D\xDE00", "???"},
  };
  for (const Case& c : cases) {
    InitCharBuffer();
    ASSERT_EQ(SetTextEncodingBody(c.encoding), 0);
    for (char16_t unit : c.typed) PutTypedUnit(unit);
    EXPECT_EQ(Stored(), c.stored) << c.encoding;
  }
  // Two bytes of room: the three of 日 do not go in, the two of é do.
  ASSERT_EQ(SetTextEncodingBody(kTextUtf8), 0);
  InitCharBuffer();
  g_charBuffer.readPosition = 3;
  g_charBuffer.writePosition = 0;
  EXPECT_EQ(PutTypedUnit(u'\u65E5'), -1);
  EXPECT_EQ(g_charBuffer.writePosition, 0);
  EXPECT_EQ(PutTypedUnit(u'\u00E9'), 0);
  EXPECT_EQ(g_charBuffer.writePosition, 2);
  SetTextEncodingBody(kTextShiftJis);
}

TEST(PadButtonBits, EachHeldButtonSetsItsBit) {
  unsigned char buttons[32] = {};
  EXPECT_EQ(PadButtonBits(buttons), 0);
  buttons[0] = 0x80;
  buttons[3] = 0xFF;
  buttons[5] = 0x7F;  // the top bit alone says held
  buttons[31] = 0x80;
  // Buttons 0, 3 and 31 give 1 + 8 + 0x80000000. The cast is needed because bit 31 makes the int
  // result negative.
  EXPECT_EQ(static_cast<unsigned int>(PadButtonBits(buttons)), 0x80000009u);
}

}  // namespace
