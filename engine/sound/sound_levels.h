// The library's volume and pan scales turned into the device's attenuation in hundredths of a
// decibel. Volume 0..255 scales the amplitude by volume/255 (0 is silence); pan -255..255 scales
// the far channel's amplitude by (255 - |pan|)/255, the near one staying whole. Platform-free.
#pragma once
#include <cstdint>

constexpr int kSoundVolumeMax = 255;
constexpr int kSoundPanMax = 255;
constexpr std::int32_t kSoundSilence = -10000;  // the device's lowest attenuation

// Both take values already in range.
std::int32_t VolumeToAttenuation(int volume);
// Positive: the right side (the left is attenuated), as the device counts it.
std::int32_t PanToAttenuation(int pan);
