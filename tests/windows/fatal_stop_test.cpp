#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "fatal.h"
#include "lock.h"
#include "log.h"
#include "log_fixture.h"

// The child's side: a body that meets a failure it cannot go on from.
int RunFatalStopChild(const char* folder) {
  SetCurrentDirectoryA(folder);
  std::strncpy(g_log.startFolder, folder, sizeof g_log.startFolder - 1);
  ResetLogFile();
  LockLibrary();
  FatalStopFormat("グラフィックの数が許容量を越えました終了します %d", 32768);
}

namespace {

using FatalStopTest = LogFileTest;

TEST_F(FatalStopTest, LogsTheMessageShutsDownAndEndsWithMinusOne) {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string command =
      std::string("\"") + program + "\" --fatal-stop-child \"" + folder_.string() + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  EXPECT_EQ(exitCode, 0xFFFFFFFFu);
  const auto lines = ReadLogLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "T:グラフィックの数が許容量を越えました終了します 32768");
  // Then the shut-down, ending with the memory dump.
  EXPECT_EQ(lines[2], "T:Alloc memory dump");
  EXPECT_EQ(lines.back(), "T:");
}

}  // namespace
