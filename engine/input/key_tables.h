// The key tables of the input module: every key the public header names, with its DirectInput
// key code and the virtual key of the system key state that stands for it when there is no
// DirectInput keyboard, and the control keys that put a character when they go down.
// Platform-free; the values are the platform's own numbers.
#pragma once

// Virtual-key codes (the system key state is indexed by these).
enum : unsigned short {
  kVkLButton = 0x01, kVkRButton = 0x02, kVkMButton = 0x04,
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkPause = 0x13, kVkCapital = 0x14,
  kVkEscape = 0x1B, kVkConvert = 0x1C, kVkNonConvert = 0x1D, kVkSpace = 0x20, kVkPrior = 0x21,
  kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
  kVkDown = 0x28, kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkDelete = 0x2E, kVk0 = 0x30,
  kVkA = 0x41, kVkLWin = 0x5B, kVkRWin = 0x5C, kVkApps = 0x5D,
  kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D,
  kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkF1 = 0x70, kVkNumLock = 0x90, kVkScroll = 0x91,
  kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3,
  kVkLMenu = 0xA4, kVkRMenu = 0xA5,
  kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
  kVkOemPeriod = 0xBE, kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC,
  kVkOem6 = 0xDD, kVkOem102 = 0xE2,
};

// A pad's buttons as bits: bit n while button n (its byte's top bit) is down.
int PadButtonBits(const unsigned char (&buttons)[32]);

// DirectInput keyboard codes (the key state is indexed by these).
enum : unsigned short {
  kDikEscape = 0x01, kDik1 = 0x02, kDik2 = 0x03, kDik3 = 0x04, kDik4 = 0x05, kDik5 = 0x06,
  kDik6 = 0x07, kDik7 = 0x08, kDik8 = 0x09, kDik9 = 0x0A, kDik0 = 0x0B, kDikMinus = 0x0C,
  kDikEquals = 0x0D, kDikBack = 0x0E, kDikTab = 0x0F, kDikQ = 0x10, kDikW = 0x11, kDikE = 0x12,
  kDikR = 0x13, kDikT = 0x14, kDikY = 0x15, kDikU = 0x16, kDikI = 0x17, kDikO = 0x18,
  kDikP = 0x19, kDikLBracket = 0x1A, kDikRBracket = 0x1B, kDikReturn = 0x1C,
  kDikLControl = 0x1D, kDikA = 0x1E, kDikS = 0x1F, kDikD = 0x20, kDikF = 0x21, kDikG = 0x22,
  kDikH = 0x23, kDikJ = 0x24, kDikK = 0x25, kDikL = 0x26, kDikSemicolon = 0x27,
  kDikApostrophe = 0x28, kDikGrave = 0x29, kDikLShift = 0x2A, kDikBackslash = 0x2B,
  kDikZ = 0x2C, kDikX = 0x2D, kDikC = 0x2E, kDikV = 0x2F, kDikB = 0x30, kDikN = 0x31,
  kDikM = 0x32, kDikComma = 0x33, kDikPeriod = 0x34, kDikSlash = 0x35, kDikRShift = 0x36,
  kDikMultiply = 0x37, kDikLMenu = 0x38, kDikSpace = 0x39, kDikCapital = 0x3A, kDikF1 = 0x3B,
  kDikF2 = 0x3C, kDikF3 = 0x3D, kDikF4 = 0x3E, kDikF5 = 0x3F, kDikF6 = 0x40, kDikF7 = 0x41,
  kDikF8 = 0x42, kDikF9 = 0x43, kDikF10 = 0x44, kDikNumLock = 0x45, kDikScroll = 0x46,
  kDikNumpad7 = 0x47, kDikNumpad8 = 0x48, kDikNumpad9 = 0x49, kDikSubtract = 0x4A,
  kDikNumpad4 = 0x4B, kDikNumpad5 = 0x4C, kDikNumpad6 = 0x4D, kDikAdd = 0x4E,
  kDikNumpad1 = 0x4F, kDikNumpad2 = 0x50, kDikNumpad3 = 0x51, kDikNumpad0 = 0x52,
  kDikDecimal = 0x53, kDikOem102 = 0x56, kDikF11 = 0x57, kDikF12 = 0x58, kDikF13 = 0x64,
  kDikF14 = 0x65, kDikF15 = 0x66, kDikKana = 0x70, kDikRo = 0x73, kDikConvert = 0x79,
  kDikNoConvert = 0x7B, kDikYen = 0x7D, kDikNumpadEquals = 0x8D, kDikCircumflex = 0x90,
  kDikAt = 0x91, kDikColon = 0x92, kDikUnderline = 0x93, kDikKanji = 0x94,
  kDikNumpadEnter = 0x9C, kDikRControl = 0x9D, kDikNumpadComma = 0xB3, kDikDivide = 0xB5,
  kDikSysRq = 0xB7, kDikRMenu = 0xB8, kDikPause = 0xC5, kDikHome = 0xC7, kDikUp = 0xC8,
  kDikPrior = 0xC9, kDikLeft = 0xCB, kDikRight = 0xCD, kDikEnd = 0xCF, kDikDown = 0xD0,
  kDikNext = 0xD1, kDikInsert = 0xD2, kDikDelete = 0xD3, kDikLWin = 0xDB, kDikRWin = 0xDC,
  kDikApps = 0xDD,
};

// A key the public header names.
struct NamedKey {
  const char* name;           // the header's name without its PELTO_KEY_ prefix
  unsigned short code;        // DirectInput key code
  unsigned short virtualKey;  // the fallback's virtual key for it, or kNoVirtualKey
};

constexpr unsigned short kNoVirtualKey = 0;
constexpr int kNamedKeyCount = 120;
constexpr int kVirtualKeyPairCount = 109;

// Every named key, one row per code. The rows with a virtual key are the fallback's pairs: the
// punctuation among them follows the Japanese keyboard layout, and Enter's virtual key stands for
// both Enters. Rows with no virtual key come last: the system has none for them, or none that
// means the same key on every layout.
extern const NamedKey g_namedKeyTable[kNamedKeyCount];

// The fallback key state: clears keyState and sets keyState[code] = virtualKeyState[virtualKey]
// for every row of the named keys that has a virtual key.
void MapVirtualKeyState(const unsigned char virtualKeyState[256], unsigned char keyState[256]);

struct ControlKeyChar {
  unsigned char virtualKey;  // 0 ends the table
  unsigned char character;
};

// Delete and the four arrows, ended by a 0 byte.
extern const ControlKeyChar g_controlKeyTable[6];

// The character a control key puts, or -1 for any other key.
int ControlKeyCharacter(int virtualKey);
