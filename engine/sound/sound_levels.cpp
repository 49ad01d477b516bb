/*
 * Converts linear volume and pan steps to hundredths of a decibel through one shared logarithm.
 */
#include "sound/sound_levels.h"

#include <cmath>

namespace {

// 20 log10(gain) dB, in hundredths, and no lower than the device goes.
std::int32_t GainToAttenuation(int part, int whole) {
  // Zero has no logarithm, so it goes straight to the device's floor. Volume 128 gives 2000 ×
  // log10(128/255), rounded to -599.
  if (part <= 0) return kSoundSilence;
  const double hundredths = 2000.0 * std::log10(static_cast<double>(part) / whole);
  const auto rounded = static_cast<std::int32_t>(std::lround(hundredths));
  return rounded < kSoundSilence ? kSoundSilence : rounded;
}

}  // namespace

std::int32_t VolumeToAttenuation(int volume) { return GainToAttenuation(volume, kSoundVolumeMax); }

std::int32_t PanToAttenuation(int pan) {
  const int far = kSoundPanMax - (pan < 0 ? -pan : pan);
  const std::int32_t attenuation = -GainToAttenuation(far, kSoundPanMax);
  return pan < 0 ? -attenuation : attenuation;
}
