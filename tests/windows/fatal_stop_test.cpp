#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "display_fixture.h"
#include "draw2d/display.h"
#include "fatal.h"
#include "graphics/graph.h"
#include "lock.h"
#include "log.h"
#include "log_fixture.h"

// The child's side: a body that meets a failure it cannot go on from.
int RunFatalStopChild(const char* folder, const char* which) {
  SetCurrentDirectoryA(folder);
  std::strncpy(g_log.startFolder, folder, sizeof g_log.startFolder - 1);
  ResetLogFile();
  LockLibrary();
  if (std::strcmp(which, "display-mode-unavailable") == 0) {
    // Full screen at 640 x 480, which the virtual display cannot be set to.
    CoInitialize(nullptr);
    g_window.mainWindow = CreateTestWindow(640, 480);
    g_window.active = 1;
    g_window.windowMode = 0;
    InitDisplay();
  }
  FatalStopFormat("グラフィックの数が許容量を越えました終了します %d", 32768);
}

namespace {

using FatalStopTest = LogFileTest;

DWORD RunChild(const std::string& folder, const char* which) {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string command =
      std::string("\"") + program + "\" --fatal-stop-child \"" + folder + "\" " + which;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return 0;
  DWORD exitCode = 0;
  if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

TEST_F(FatalStopTest, LogsTheMessageShutsDownAndEndsWithMinusOne) {
  EXPECT_EQ(RunChild(folder_.string(), ""), 0xFFFFFFFFu);
  const auto lines = ReadLogLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "T:グラフィックの数が許容量を越えました終了します 32768");
  // Then the shut-down, ending with the memory dump.
  EXPECT_EQ(lines[2], "T:Alloc memory dump");
  EXPECT_EQ(lines.back(), "T:");
}

TEST_F(FatalStopTest, AScreenModeThatCannotBeSetEndsTheProgram) {
  EXPECT_EQ(RunChild(folder_.string(), "display-mode-unavailable"), 0xFFFFFFFFu);
  // The mode, then the previous mode (the same), then 640 x 480 x 16 again were refused.
  const auto lines = ReadLogLines();
  EXPECT_TRUE(
      LinesInOrder(lines, {"画面モードの変更に失敗しました", "画面モードの変更に失敗しました",
                           "予期せぬ画面モード変更不能現象が起きました"}));
}

}  // namespace
