/*
 * Turns a sound device's capability record into a wave format and into log lines. The format takes
 * the best the flags and the top secondary rate allow, up to a fixed limit; the log functions only
 * report and change nothing in the record.
 */
#include "sound/sound_caps.h"

#include "core/log.h"

namespace {

const char* OkOrNo(const SoundCaps& caps, std::uint32_t flag) {
  return (caps.flags & flag) != 0 ? "OK" : "NO";
}

}  // namespace

PcmFormat PrimaryFormatFromCaps(const SoundCaps& caps) {
  PcmFormat format{};
  format.formatTag = kWaveFormatPcm;
  // Without the stereo or 16-bit flag the format falls back to mono or 8 bits; the mono and 8-bit
  // flags are not consulted.
  format.channels = (caps.flags & kSoundCapsPrimaryStereo) != 0 ? 2 : 1;
  format.bitsPerSample = (caps.flags & kSoundCapsPrimary16Bit) != 0 ? 16 : 8;
  format.samplesPerSecond = caps.maxSecondarySampleRate >= kPrimaryRateLimit
                                ? kPrimaryRateLimit
                                : caps.maxSecondarySampleRate;
  // Must precede the byte rate, which multiplies by it: stereo at 16 bits gives 2 * 16 / 8 = 4
  // bytes a frame, so 22050 frames a second make 88200 bytes.
  format.blockAlign = static_cast<std::uint16_t>(format.channels * format.bitsPerSample / 8);
  format.bytesPerSecond = format.samplesPerSecond * format.blockAlign;
  return format;
}

void WriteSoundDeviceLine(const char* module, const char* description) {
  // A null name is logged as empty text, since %s needs a valid string.
  WriteLogFormat("モジュール名:%15s  ドライバ記述:%s ", module ? module : "",
                 description ? description : "");
}

// Each pair of parts makes one line.
void WriteSoundCapsLines(const SoundCaps& caps) {
  // Rates are divided by 1000, but memory sizes below by 1024.
  WriteLogFormatPart("最大サンプリングレート:%.2fKHz 最小サンプリングレート:%.2fKHz ",
                     caps.maxSecondarySampleRate / 1000.0, caps.minSecondarySampleRate / 1000.0);
  WriteLogFormatPart("総サウンドメモリ領域:%.2fKB 空きサウンドメモリ領域:%.2fKB \n",
                     caps.totalHardwareMemory / 1024.0, caps.freeHardwareMemory / 1024.0);
  WriteLog("利用可能サンプリング精度\n");
  WriteLogFormatPart(" プライマリ １６bit = %s  ８bit = %s ", OkOrNo(caps, kSoundCapsPrimary16Bit),
                     OkOrNo(caps, kSoundCapsPrimary8Bit));
  WriteLogFormatPart(" セカンダリ １６bit = %s  ８bit = %s \n",
                     OkOrNo(caps, kSoundCapsSecondary16Bit), OkOrNo(caps, kSoundCapsSecondary8Bit));
  WriteLog("利用可能チャンネル\n");
  WriteLogFormatPart(" プライマリ MONO = %s  STEREO = %s ", OkOrNo(caps, kSoundCapsPrimaryMono),
                     OkOrNo(caps, kSoundCapsPrimaryStereo));
  WriteLogFormatPart(" セカンダリ MONO = %s  STEREO = %s \n", OkOrNo(caps, kSoundCapsSecondaryMono),
                     OkOrNo(caps, kSoundCapsSecondaryStereo));
}
