/*
 * Finds the XInput marker and the two ids in a raw-input device name, and keeps the marked
 * products in a small table without duplicates. AddXInputProduct packs the ids the way
 * IsXInputProduct later receives them from a DirectInput product GUID, so both must use the same
 * layout.
 */
#include "input/pad_device_name.h"

namespace {

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Where `key` first starts in the name (compared without case), or null.
const char16_t* Find(const char16_t* name, const char* key) {
  for (; *name; ++name) {
    // Only the name is raised, so keys must be upper case; the name's closing 0 matches no key
    // character and ends the comparison.
    int i = 0;
    while (key[i] && Upper(name[i]) == static_cast<char16_t>(key[i])) ++i;
    if (!key[i]) return name;
  }
  return nullptr;
}

int HexDigit(char16_t c) {
  c = Upper(c);
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The four hex digits after `key`, or -1 when it is missing or they are not four digits.
int IdAfter(const char16_t* name, const char* key) {
  const char16_t* at = Find(name, key);
  if (!at) return -1;
  at += 4;  // "VID_", "PID_"
  int id = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexDigit(at[i]);
    if (digit < 0) return -1;
    id = id * 16 + digit;
  }
  // A fifth hex digit voids the id: VID_045E& gives 0x045E, VID_045E1 gives -1.
  return HexDigit(at[4]) < 0 ? id : -1;
}

}  // namespace

RawPadName ReadRawPadName(const char16_t* name) {
  RawPadName result{};
  if (!name) return result;
  result.xinput = Find(name, "IG_") != nullptr;
  const int vendor = IdAfter(name, "VID_");
  const int product = IdAfter(name, "PID_");
  // xinput stays as found even when the ids are missing.
  if (vendor < 0 || product < 0) return result;
  result.identified = 1;
  result.vendor = static_cast<std::uint16_t>(vendor);
  result.product = static_cast<std::uint16_t>(product);
  return result;
}

void AddXInputProduct(XInputProducts* products, const char16_t* name) {
  const RawPadName pad = ReadRawPadName(name);
  if (!pad.xinput || !pad.identified) return;
  // Vendor 045E and product 028E make 0x028E045E.
  const std::uint32_t id = pad.vendor | static_cast<std::uint32_t>(pad.product) << 16;
  if (IsXInputProduct(*products, id) || products->count >= kMaxXInputProducts) return;
  products->ids[products->count++] = id;
}

bool IsXInputProduct(const XInputProducts& products, std::uint32_t productId) {
  for (int i = 0; i < products.count; ++i)
    if (products.ids[i] == productId) return true;
  return false;
}
