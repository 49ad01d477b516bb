// The sound device's capabilities as the set-up reads them, the primary buffer's output format
// chosen from them, and their lines in the application log. Platform-free: the DirectSound side
// copies its DSCAPS into a SoundCaps and a PcmFormat into its WAVEFORMATEX.
#pragma once
#include <cstdint>

// Capability flags, with DirectSound's values.
constexpr std::uint32_t kSoundCapsPrimaryMono = 0x00000001;
constexpr std::uint32_t kSoundCapsPrimaryStereo = 0x00000002;
constexpr std::uint32_t kSoundCapsPrimary8Bit = 0x00000004;
constexpr std::uint32_t kSoundCapsPrimary16Bit = 0x00000008;
constexpr std::uint32_t kSoundCapsSecondaryMono = 0x00000100;
constexpr std::uint32_t kSoundCapsSecondaryStereo = 0x00000200;
constexpr std::uint32_t kSoundCapsSecondary8Bit = 0x00000400;
constexpr std::uint32_t kSoundCapsSecondary16Bit = 0x00000800;

struct SoundCaps {
  std::uint32_t flags;                  // kSoundCaps* bits
  std::uint32_t minSecondarySampleRate;  // Hz
  std::uint32_t maxSecondarySampleRate;  // Hz
  std::uint32_t totalHardwareMemory;    // bytes
  std::uint32_t freeHardwareMemory;     // bytes
};

constexpr std::uint16_t kWaveFormatPcm = 1;

// A PCM format, field for field a WAVEFORMATEX without its extra size.
struct PcmFormat {
  std::uint16_t formatTag;
  std::uint16_t channels;
  std::uint32_t samplesPerSecond;
  std::uint32_t bytesPerSecond;
  std::uint16_t blockAlign;
  std::uint16_t bitsPerSample;
};

// The highest rate the primary buffer is set to.
constexpr std::uint32_t kPrimaryRateLimit = 44100;

// The silent buffer: 100 frames of 16-bit stereo at 44100 Hz.
constexpr PcmFormat kSilentBufferFormat = {kWaveFormatPcm, 2, 44100, 176400, 4, 16};
constexpr std::uint32_t kSilentBufferBytes = 400;

// PCM; stereo when the device's primary buffer can be, else mono; 16 bits when it can be, else
// 8; the device's highest secondary rate, but no more than 44100.
PcmFormat PrimaryFormatFromCaps(const SoundCaps& caps);

// One line for a device the enumeration found (null texts count as empty).
void WriteSoundDeviceLine(const char* module, const char* description);
// Five lines at the current indent: the sample rates in kHz and the sound memory in KB, then
// the usable sample precisions and channels of the primary and secondary buffers (OK or NO).
void WriteSoundCapsLines(const SoundCaps& caps);
