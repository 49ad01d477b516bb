/*
 * Gathers key and button transitions into a record's coming counts and answers queries from its
 * frame counts. The Note functions write the first set, StartPressFrame moves it into the second,
 * and the queries read only the second, so an event shows once the next StartPressFrame has run.
 */
#include "input/press_counts.h"

#include <climits>
#include <cstring>

PressRecord g_presses;

namespace {

constexpr unsigned long kExtendedKeyBit = 1ul << 24;
constexpr unsigned long kWasDownBit = 1ul << 30;

// A count stops at INT_MAX rather than wrap.
void Count(int& count) {
  if (count < INT_MAX) ++count;
}

void CountTransition(PressCount& count, bool down) { Count(down ? count.presses : count.releases); }

bool ValidCode(int code) { return code >= 0 && code < kPressKeyCodes; }

// The index of a single mouse-button bit, or -1.
int ButtonIndex(int buttonBit) {
  // Only an exact bit matches: 4 gives 2, while 0 and 3 (left and right together) give -1.
  for (int i = 0; i < kPressButtons; ++i)
    if (buttonBit == 1 << i) return i;
  return -1;
}

// The member pointer picks presses or releases; left and middle both counted give 1 | 4 = 5.
int ButtonBits(const PressRecord& record, int PressCount::*field) {
  int bits = 0;
  for (int i = 0; i < kPressButtons; ++i)
    if (record.buttonsFrame[i].*field > 0) bits |= 1 << i;
  return bits;
}

}  // namespace

void NoteBufferedKeyEvent(PressRecord& record, int code, bool down) {
  // A release of a key not held is dropped too, so a key's counted presses and releases alternate.
  if (!ValidCode(code) || (record.keyHeld[code] != 0) == down) return;
  record.keyHeld[code] = down ? 1 : 0;
  CountTransition(record.keysComing[code], down);
}

void NoteKeyMessage(PressRecord& record, unsigned long lParam, bool down) {
  if (down && (lParam & kWasDownBit)) return;
  // Scan code 0x1C with the extended bit becomes 0x9C (156). The mask keeps the index within 0 to
  // 255, so no ValidCode check is needed.
  const int code =
      static_cast<int>((lParam >> 16) & 0xFF) | ((lParam & kExtendedKeyBit) ? 0x80 : 0);
  CountTransition(record.keysComing[code], down);
}

void NoteButtonEvent(PressRecord& record, int button, bool down) {
  if (button < 0 || button >= kPressButtons) return;
  CountTransition(record.buttonsComing[button], down);
}

// The copy must come before the clearing, or the counts would be lost. keyHeld is left alone, so a
// key held across frames is not pressed anew by a repeat.
void StartPressFrame(PressRecord& record) {
  std::memcpy(record.keysFrame, record.keysComing, sizeof record.keysFrame);
  std::memcpy(record.buttonsFrame, record.buttonsComing, sizeof record.buttonsFrame);
  std::memset(record.keysComing, 0, sizeof record.keysComing);
  std::memset(record.buttonsComing, 0, sizeof record.buttonsComing);
}

void ClearPresses(PressRecord& record) { std::memset(&record, 0, sizeof record); }

int KeyPressCount(const PressRecord& record, int code) {
  return ValidCode(code) ? record.keysFrame[code].presses : -1;
}

int KeyReleaseCount(const PressRecord& record, int code) {
  return ValidCode(code) ? record.keysFrame[code].releases : -1;
}

int ButtonPressCount(const PressRecord& record, int buttonBit) {
  const int index = ButtonIndex(buttonBit);
  return index < 0 ? -1 : record.buttonsFrame[index].presses;
}

int ButtonReleaseCount(const PressRecord& record, int buttonBit) {
  const int index = ButtonIndex(buttonBit);
  return index < 0 ? -1 : record.buttonsFrame[index].releases;
}

int ButtonsPressed(const PressRecord& record) { return ButtonBits(record, &PressCount::presses); }

int ButtonsReleased(const PressRecord& record) { return ButtonBits(record, &PressCount::releases); }
