/*
 * Each test runs inside its own temporary folder, with the global log state cleared and pointed at
 * that folder before the log is reset. Reading back goes from raw bytes to lines split at CR LF,
 * each passed through the time stamp masking. Teardown clears the state, returns to the earlier
 * folder and deletes the temporary one.
 */
#include "log_fixture.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "log.h"

namespace fs = std::filesystem;

namespace {
std::atomic<int> g_folderCounter{0};
}

void LogFileTest::SetUp() {
  previousFolder_ = fs::current_path();
  // Parameterised tests have "/" in their names; the folder name must stay one component.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  folder_ = fs::temp_directory_path() /
            ("pelto-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(g_folderCounter++) + "-" + name);
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  fs::current_path(folder_);
  g_log = LogState{};
  const std::string folder = folder_.string();
  // The copy stops one byte short, so the zero left by the reset above still ends a path that
  // fills the array.
  std::strncpy(g_log.startFolder, folder.c_str(), sizeof g_log.startFolder - 1);
  ResetLogFile();
}

void LogFileTest::TearDown() {
  g_log = LogState{};
  // Windows refuses to delete a process's current folder, so leave it first.
  fs::current_path(previousFolder_);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string LogFileTest::ReadLogBytes() const {
  std::ifstream file(folder_ / "AppLog.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> LogFileTest::ReadLogLines() const {
  const std::string bytes = ReadLogBytes();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\r\nb" gives two lines; a closing CR LF adds no empty one.
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(MaskTimeStamp(bytes.substr(start)));
      break;
    }
    lines.push_back(MaskTimeStamp(bytes.substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

std::string MaskTimeStamp(const std::string& line) {
  std::size_t digits = 0;
  while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  // "12:ab" becomes "T:ab", while ":ab" and "12" stay as they are.
  if (digits == 0 || digits >= line.size() || line[digits] != ':') return line;
  return "T:" + line.substr(digits + 1);
}
