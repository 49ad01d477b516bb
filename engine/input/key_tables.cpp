/*
 * Translates between key numberings by walking small constant tables up to an end mark.
 * MapVirtualKeyState turns the system's key state, indexed by virtual key, into the layout that
 * DirectInput reads give, so key checks can treat both alike. ControlKeyCharacter searches a
 * second table in the same way, and PadButtonBits packs a pad's button bytes into one integer. No
 * function here keeps state between calls.
 */
#include "input/key_tables.h"

#include <cstring>

// The array has one element more than kVirtualKeyPairCount, so a new pair needs that constant
// raised or the list no longer fits. Enter's single virtual key sets both Enter codes at once.
const VirtualKeyCode g_virtualKeyTable[kVirtualKeyPairCount + 1] = {
    {kVkBack, kDikBack},
    {kVkTab, kDikTab},
    {kVkReturn, kDikReturn},
    {kVkLShift, kDikLShift},
    {kVkRShift, kDikRShift},
    {kVkLControl, kDikLControl},
    {kVkRControl, kDikRControl},
    {kVkEscape, kDikEscape},
    {kVkSpace, kDikSpace},
    {kVkPrior, kDikPrior},
    {kVkNext, kDikNext},
    {kVkEnd, kDikEnd},
    {kVkHome, kDikHome},
    {kVkLeft, kDikLeft},
    {kVkUp, kDikUp},
    {kVkRight, kDikRight},
    {kVkDown, kDikDown},
    {kVkInsert, kDikInsert},
    {kVkDelete, kDikDelete},
    {kVkOemMinus, kDikMinus},
    {kVkOem5, kDikYen},
    {kVkOemPeriod, kDikPeriod},
    {kVkOem2, kDikSlash},
    {kVkLMenu, kDikLMenu},
    {kVkRMenu, kDikRMenu},
    {kVkScroll, kDikScroll},
    {kVkOemPlus, kDikSemicolon},
    {kVkOem1, kDikColon},
    {kVkOem4, kDikLBracket},
    {kVkOem6, kDikRBracket},
    {kVkOem3, kDikAt},
    {kVkOem102, kDikBackslash},
    {kVkOemComma, kDikComma},
    {kVkCapital, kDikCapital},
    {kVkPause, kDikPause},
    {kVkNumpad0 + 0, kDikNumpad0},
    {kVkNumpad0 + 1, kDikNumpad1},
    {kVkNumpad0 + 2, kDikNumpad2},
    {kVkNumpad0 + 3, kDikNumpad3},
    {kVkNumpad0 + 4, kDikNumpad4},
    {kVkNumpad0 + 5, kDikNumpad5},
    {kVkNumpad0 + 6, kDikNumpad6},
    {kVkNumpad0 + 7, kDikNumpad7},
    {kVkNumpad0 + 8, kDikNumpad8},
    {kVkNumpad0 + 9, kDikNumpad9},
    {kVkMultiply, kDikMultiply},
    {kVkAdd, kDikAdd},
    {kVkSubtract, kDikSubtract},
    {kVkDecimal, kDikDecimal},
    {kVkDivide, kDikDivide},
    {kVkReturn, kDikNumpadEnter},
    {kVkF1 + 0, kDikF1},
    {kVkF1 + 1, kDikF2},
    {kVkF1 + 2, kDikF3},
    {kVkF1 + 3, kDikF4},
    {kVkF1 + 4, kDikF5},
    {kVkF1 + 5, kDikF6},
    {kVkF1 + 6, kDikF7},
    {kVkF1 + 7, kDikF8},
    {kVkF1 + 8, kDikF9},
    {kVkF1 + 9, kDikF10},
    {kVkF1 + 10, kDikF11},
    {kVkF1 + 11, kDikF12},
    {kVkA + 0, kDikA},
    {kVkA + 1, kDikB},
    {kVkA + 2, kDikC},
    {kVkA + 3, kDikD},
    {kVkA + 4, kDikE},
    {kVkA + 5, kDikF},
    {kVkA + 6, kDikG},
    {kVkA + 7, kDikH},
    {kVkA + 8, kDikI},
    {kVkA + 9, kDikJ},
    {kVkA + 10, kDikK},
    {kVkA + 11, kDikL},
    {kVkA + 12, kDikM},
    {kVkA + 13, kDikN},
    {kVkA + 14, kDikO},
    {kVkA + 15, kDikP},
    {kVkA + 16, kDikQ},
    {kVkA + 17, kDikR},
    {kVkA + 18, kDikS},
    {kVkA + 19, kDikT},
    {kVkA + 20, kDikU},
    {kVkA + 21, kDikV},
    {kVkA + 22, kDikW},
    {kVkA + 23, kDikX},
    {kVkA + 24, kDikY},
    {kVkA + 25, kDikZ},
    {kVk0 + 0, kDik0},
    {kVk0 + 1, kDik1},
    {kVk0 + 2, kDik2},
    {kVk0 + 3, kDik3},
    {kVk0 + 4, kDik4},
    {kVk0 + 5, kDik5},
    {kVk0 + 6, kDik6},
    {kVk0 + 7, kDik7},
    {kVk0 + 8, kDik8},
    {kVk0 + 9, kDik9},
    {kVirtualKeyTableEnd, 0},
};

void MapVirtualKeyState(const unsigned char virtualKeyState[256], unsigned char keyState[256]) {
  std::memset(keyState, 0, 256);
  // The whole byte is copied, toggle bit included, so readers must test bit 7. With Left held,
  // virtualKeyState[0x25] lands in keyState[0xCB]; codes without a pair stay 0.
  for (const VirtualKeyCode* pair = g_virtualKeyTable; pair->virtualKey != kVirtualKeyTableEnd;
       ++pair)
    keyState[pair->code] = virtualKeyState[pair->virtualKey];
}

const ControlKeyChar g_controlKeyTable[6] = {
    {kVkDelete, 0x10}, {kVkLeft, 0x1D}, {kVkRight, 0x1C}, {kVkUp, 0x1E}, {kVkDown, 0x1F}, {0, 0},
};

int ControlKeyCharacter(int virtualKey) {
  // The end mark is tested before the match, so virtual key 0 also gives -1.
  for (const ControlKeyChar* entry = g_controlKeyTable; entry->virtualKey != 0; ++entry)
    if (entry->virtualKey == virtualKey) return entry->character;
  return -1;
}

int PadButtonBits(const unsigned char (&buttons)[32]) {
  // Unsigned, so that the shift into bit 31 is well defined. Buttons 0 and 3 down give 1 + 8 = 9;
  // button 31 makes the returned int negative.
  unsigned int bits = 0;
  for (int i = 0; i < 32; ++i)
    if (buttons[i] & 0x80) bits |= 1u << i;
  return static_cast<int>(bits);
}
