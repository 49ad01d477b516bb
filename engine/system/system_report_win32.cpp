// The system report of start-up: the library's version, the operating system, the processor and
// its speed.
#include <windows.h>
#include <mmsystem.h>

#include <cstring>

#include "core/log.h"
#include "core/system_info.h"
#include "core/window_state.h"
#include "system/system_report.h"

namespace {

constexpr const char* kVersionText = "2.20e";
// Tied to the factor in ProcessorMhz, which takes the ticks as half a second's worth; changing one
// alone skews the speed.
constexpr unsigned int kSpeedMeasureMs = 500;

void ReportOperatingSystem() {
  WriteLog("ＯＳ  ");
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  GetVersionExA(&info);
  // version.service points into info, so info has to outlive the call below.
  const WindowsVersion version{info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                               info.dwBuildNumber, info.szCSDVersion};
  DescribeWindowsVersion(version, &g_window.osCode, g_systemInfo.osText,
                         sizeof g_systemInfo.osText);
  WriteLogFormat("%s", g_systemInfo.osText);
}

// The time-stamp counter's advance over half a second of busy waiting.
void ReportProcessorSpeed() {
  const std::uint64_t before = ReadTimeStamp();
  const DWORD start = timeGetTime();
  // The unsigned difference stays right even when timeGetTime wraps past zero during the wait.
  while (timeGetTime() - start < kSpeedMeasureMs) {
  }
  const int mhz = ProcessorMhz(ReadTimeStamp() - before);
  WriteLogFormat("ＣＰＵ動作速度：%dMHz", mhz);
  g_systemInfo.processorMhz = mhz;
}

}  // namespace

void ReportSystemInfo() {
  WriteLog("システムの情報を出力します\n");
  LogIndent();
  WriteLogFormat("Pelto Ver%s", kVersionText);
  ReportOperatingSystem();
  // Set outright, with no probing. InitWindow runs later, and its ResetWindowState carries this
  // value and osCode over the clearing.
  g_window.directXVersion = 0x70000;

  const CpuIdentity cpu = ReadCpuIdentity();
  // Without CPUID this flag is 0 too, so the counter is not read and the half-second wait is
  // skipped.
  if (cpu.hasTimeStamp) ReportProcessorSpeed();
  if (!cpu.hasCpuid)
    WriteLog("ＣＰＵＩＤ命令は使えません\n");
  else
    WriteLog(cpu.hasMmx ? "ＭＭＸ命令を使用します\n" : "ＭＭＸは使えません\n");
  if (cpu.hasCpuid) {
    WriteLog("ＣＰＵベンダ：");
    for (int piece = 0; piece < 3; ++piece) {
      // vendor goes out four characters at a time; the zeroed fifth byte ends each piece.
      char four[5] = {};
      std::memcpy(four, cpu.vendor + piece * 4, 4);
      WriteLog(four);
    }
    WriteLog("\n");
    if (cpu.name[0] != '\0') {
      WriteLogFormat("ＣＰＵ名：%s", cpu.name);
      std::strcpy(g_systemInfo.processorName, cpu.name);
    }
  }
  LogUnindent();
}
