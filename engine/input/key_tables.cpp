/*
 * Translates raw key and button state into the forms the rest of the input code works with, mostly
 * by looking through two constant tables. Without a keyboard device, RefreshKeyState fills its key
 * state through MapVirtualKeyState, so readers index by DirectInput code in either case.
 * PutControlKeyChar gets its byte from ControlKeyCharacter. The functions use only their arguments
 * and the tables, so they can be called in any order.
 */
#include "input/key_tables.h"

#include <cstring>

// Being constexpr lets the checks below read the rows at compile time, while the header's extern
// declaration keeps the table visible to other files. Digits, letters, function keys and numpad
// digits have consecutive virtual keys, so those are written as a base plus an offset: F13 is 0x70
// + 12 = 0x7C. DirectInput codes follow no such order, so every row names its own.
constexpr NamedKey g_namedKeyTable[kNamedKeyCount] = {
    // The keys the fallback reads from a virtual key: first the keys of every keyboard and the
    // Japanese layout's punctuation...
    {"BACKSPACE", kDikBack, kVkBack},
    {"TAB", kDikTab, kVkTab},
    {"RETURN", kDikReturn, kVkReturn},
    {"LEFT_SHIFT", kDikLShift, kVkLShift},
    {"RIGHT_SHIFT", kDikRShift, kVkRShift},
    {"LEFT_CONTROL", kDikLControl, kVkLControl},
    {"RIGHT_CONTROL", kDikRControl, kVkRControl},
    {"ESCAPE", kDikEscape, kVkEscape},
    {"SPACE", kDikSpace, kVkSpace},
    {"PAGE_UP", kDikPrior, kVkPrior},
    {"PAGE_DOWN", kDikNext, kVkNext},
    {"END", kDikEnd, kVkEnd},
    {"HOME", kDikHome, kVkHome},
    {"LEFT", kDikLeft, kVkLeft},
    {"UP", kDikUp, kVkUp},
    {"RIGHT", kDikRight, kVkRight},
    {"DOWN", kDikDown, kVkDown},
    {"INSERT", kDikInsert, kVkInsert},
    {"DELETE", kDikDelete, kVkDelete},
    {"MINUS", kDikMinus, kVkOemMinus},
    {"YEN", kDikYen, kVkOem5},
    {"PERIOD", kDikPeriod, kVkOemPeriod},
    {"SLASH", kDikSlash, kVkOem2},
    {"LEFT_ALT", kDikLMenu, kVkLMenu},
    {"RIGHT_ALT", kDikRMenu, kVkRMenu},
    {"SCROLL_LOCK", kDikScroll, kVkScroll},
    {"SEMICOLON", kDikSemicolon, kVkOemPlus},
    {"COLON", kDikColon, kVkOem1},
    {"LEFT_BRACKET", kDikLBracket, kVkOem4},
    {"RIGHT_BRACKET", kDikRBracket, kVkOem6},
    {"AT", kDikAt, kVkOem3},
    {"BACKSLASH", kDikBackslash, kVkOem102},
    {"COMMA", kDikComma, kVkOemComma},
    {"CAPS_LOCK", kDikCapital, kVkCapital},
    {"PAUSE", kDikPause, kVkPause},
    {"NUMPAD_0", kDikNumpad0, kVkNumpad0 + 0},
    {"NUMPAD_1", kDikNumpad1, kVkNumpad0 + 1},
    {"NUMPAD_2", kDikNumpad2, kVkNumpad0 + 2},
    {"NUMPAD_3", kDikNumpad3, kVkNumpad0 + 3},
    {"NUMPAD_4", kDikNumpad4, kVkNumpad0 + 4},
    {"NUMPAD_5", kDikNumpad5, kVkNumpad0 + 5},
    {"NUMPAD_6", kDikNumpad6, kVkNumpad0 + 6},
    {"NUMPAD_7", kDikNumpad7, kVkNumpad0 + 7},
    {"NUMPAD_8", kDikNumpad8, kVkNumpad0 + 8},
    {"NUMPAD_9", kDikNumpad9, kVkNumpad0 + 9},
    {"NUMPAD_MULTIPLY", kDikMultiply, kVkMultiply},
    {"NUMPAD_ADD", kDikAdd, kVkAdd},
    {"NUMPAD_SUBTRACT", kDikSubtract, kVkSubtract},
    {"NUMPAD_POINT", kDikDecimal, kVkDecimal},
    {"NUMPAD_DIVIDE", kDikDivide, kVkDivide},
    {"NUMPAD_ENTER", kDikNumpadEnter, kVkReturn},
    {"F1", kDikF1, kVkF1 + 0},
    {"F2", kDikF2, kVkF1 + 1},
    {"F3", kDikF3, kVkF1 + 2},
    {"F4", kDikF4, kVkF1 + 3},
    {"F5", kDikF5, kVkF1 + 4},
    {"F6", kDikF6, kVkF1 + 5},
    {"F7", kDikF7, kVkF1 + 6},
    {"F8", kDikF8, kVkF1 + 7},
    {"F9", kDikF9, kVkF1 + 8},
    {"F10", kDikF10, kVkF1 + 9},
    {"F11", kDikF11, kVkF1 + 10},
    {"F12", kDikF12, kVkF1 + 11},
    {"A", kDikA, kVkA + 0},
    {"B", kDikB, kVkA + 1},
    {"C", kDikC, kVkA + 2},
    {"D", kDikD, kVkA + 3},
    {"E", kDikE, kVkA + 4},
    {"F", kDikF, kVkA + 5},
    {"G", kDikG, kVkA + 6},
    {"H", kDikH, kVkA + 7},
    {"I", kDikI, kVkA + 8},
    {"J", kDikJ, kVkA + 9},
    {"K", kDikK, kVkA + 10},
    {"L", kDikL, kVkA + 11},
    {"M", kDikM, kVkA + 12},
    {"N", kDikN, kVkA + 13},
    {"O", kDikO, kVkA + 14},
    {"P", kDikP, kVkA + 15},
    {"Q", kDikQ, kVkA + 16},
    {"R", kDikR, kVkA + 17},
    {"S", kDikS, kVkA + 18},
    {"T", kDikT, kVkA + 19},
    {"U", kDikU, kVkA + 20},
    {"V", kDikV, kVkA + 21},
    {"W", kDikW, kVkA + 22},
    {"X", kDikX, kVkA + 23},
    {"Y", kDikY, kVkA + 24},
    {"Z", kDikZ, kVkA + 25},
    {"0", kDik0, kVk0 + 0},
    {"1", kDik1, kVk0 + 1},
    {"2", kDik2, kVk0 + 2},
    {"3", kDik3, kVk0 + 3},
    {"4", kDik4, kVk0 + 4},
    {"5", kDik5, kVk0 + 5},
    {"6", kDik6, kVk0 + 6},
    {"7", kDik7, kVk0 + 7},
    {"8", kDik8, kVk0 + 8},
    {"9", kDik9, kVk0 + 9},
    // ...then the keys whose virtual key is the same key on every layout.
    {"F13", kDikF13, kVkF1 + 12},
    {"F14", kDikF14, kVkF1 + 13},
    {"F15", kDikF15, kVkF1 + 14},
    {"LEFT_WINDOWS", kDikLWin, kVkLWin},
    {"RIGHT_WINDOWS", kDikRWin, kVkRWin},
    {"APPLICATION", kDikApps, kVkApps},
    {"NUM_LOCK", kDikNumLock, kVkNumLock},
    {"PRINT_SCREEN", kDikSysRq, kVkSnapshot},
    {"CONVERT", kDikConvert, kVkConvert},
    {"NO_CONVERT", kDikNoConvert, kVkNonConvert},
    // No virtual key: the punctuation whose virtual keys stand for other keys above or differ
    // between layouts, the Japanese keys whose virtual keys change with the input method, and the
    // NEC PC-98 keys.
    {"EQUALS", kDikEquals, kNoVirtualKey},
    {"APOSTROPHE", kDikApostrophe, kNoVirtualKey},
    {"GRAVE", kDikGrave, kNoVirtualKey},
    {"102ND", kDikOem102, kNoVirtualKey},
    {"CIRCUMFLEX", kDikCircumflex, kNoVirtualKey},
    {"RO", kDikRo, kNoVirtualKey},
    {"KANA", kDikKana, kNoVirtualKey},
    {"KANJI", kDikKanji, kNoVirtualKey},
    {"NUMPAD_EQUALS", kDikNumpadEquals, kNoVirtualKey},
    {"NUMPAD_COMMA", kDikNumpadComma, kNoVirtualKey},
    {"UNDERLINE", kDikUnderline, kNoVirtualKey},
};

// Every row filled, and the pairs counted right.
constexpr int CountVirtualKeyPairs() {
  int pairs = 0;
  // The comparison adds 1 or 0 for each row: 120 rows less the 11 without a virtual key give 109.
  for (const NamedKey& key : g_namedKeyTable) pairs += key.virtualKey != kNoVirtualKey;
  return pairs;
}
// A table with too few rows would still compile, its tail filled with zeros and null names, so
// looking at the last row is enough to catch it.
static_assert(g_namedKeyTable[kNamedKeyCount - 1].name != nullptr);
// Fails the build when a row gains or loses its virtual key and the count in the header is not
// changed with it.
static_assert(CountVirtualKeyPairs() == kVirtualKeyPairCount);

// Works row by row from the table, so two codes may share one source byte: virtual key 0x0D fills
// both 0x1C (RETURN) and 0x9C (NUMPAD_ENTER). The byte is copied whole, which keeps its top bit as
// the down flag that CheckKeyDownBody and GetKeyStatesBody test.
void MapVirtualKeyState(const unsigned char virtualKeyState[256], unsigned char keyState[256]) {
  // Codes that no row fills must read as up, and nothing from the previous state may linger.
  std::memset(keyState, 0, 256);
  for (const NamedKey& key : g_namedKeyTable)
    if (key.virtualKey != kNoVirtualKey) keyState[key.code] = virtualKeyState[key.virtualKey];
}

// The closing pair of zeros is what stops the search in ControlKeyCharacter, so new pairs go
// before it and the array size grows here and in the header.
const ControlKeyChar g_controlKeyTable[6] = {
    {kVkDelete, 0x10}, {kVkLeft, 0x1D}, {kVkRight, 0x1C}, {kVkUp, 0x1E}, {kVkDown, 0x1F}, {0, 0},
};

// Searches the table in order up to its zero entry: kVkUp (0x26) gives 0x1E, while a letter key
// runs to the end and gives -1. A virtualKey of 0 also gives -1, since the loop ends before
// comparing it.
int ControlKeyCharacter(int virtualKey) {
  for (const ControlKeyChar* entry = g_controlKeyTable; entry->virtualKey != 0; ++entry)
    if (entry->virtualKey == virtualKey) return entry->character;
  // Negative, so it cannot be mistaken for a character; PutControlKeyChar stores only results of 0
  // or more.
  return -1;
}

// Buttons 0 and 3 down give 1 | 8 = 9. The parameter is a reference to an array of exactly 32
// bytes, so a shorter one does not compile.
int PadButtonBits(const unsigned char (&buttons)[32]) {
  // Unsigned, so that setting bit 31 does not shift into a sign bit.
  unsigned int bits = 0;
  for (int i = 0; i < 32; ++i)
    if (buttons[i] & 0x80) bits |= 1u << i;
  // With button 31 down the result is a negative int, so callers should test single bits and not
  // compare the value with 0 by greater-than.
  return static_cast<int>(bits);
}
