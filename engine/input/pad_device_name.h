// What a raw-input device's name tells of a pad, for listing an XInput controller once: its
// name holds "IG_" (the XInput interface) and its vendor and product ("VID_045E&PID_028E"),
// which DirectInput puts in the joystick's product GUID. Platform-free.
#pragma once
#include <cstdint>

struct RawPadName {
  int xinput;      // the name holds "IG_"
  int identified;  // both ids were read
  std::uint16_t vendor, product;
};

// Reads a device name (UTF-16, ended by a 0); letters in either case.
RawPadName ReadRawPadName(const char16_t* name);

// The XInput controllers attached, by the first field of their DirectInput product GUID:
// MAKELONG(vendor, product).
constexpr int kMaxXInputProducts = 16;
struct XInputProducts {
  std::uint32_t ids[kMaxXInputProducts];
  int count;
};

// Adds the device of this name when it is an identified XInput controller (once; past the table's
// end it is not kept).
void AddXInputProduct(XInputProducts* products, const char16_t* name);
// Whether a DirectInput joystick of this product GUID's first field is one of them.
bool IsXInputProduct(const XInputProducts& products, std::uint32_t productId);
