/*
 * Checks how log text reaches the file and, off Windows, the captured debugger output. The first
 * tests call the line-end conversion directly; the others write through the log inside the
 * LogFileTest fixture and read the file back. ReadLogLines shows the time stamp as "T:", so
 * expected lines do not depend on the clock, while ReadLogBytes gives the raw contents. Indent
 * depth, the open-line flag and the output switch live in global state and carry over from one
 * write to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "log.h"
#include "log_fixture.h"
#include "log_text.h"
#include "memory.h"

#ifndef _WIN32
// Declared outside the unnamed namespace, since inside it the name would refer to a separate
// variable local to this file.
extern std::string g_hostDebugOutput;
#endif

namespace {

using Lines = std::vector<std::string>;

struct ConversionCase {
  const char* text;
  const char* expected;
};

// Once a CR LF is met the text counts as already converted and the rest is copied as it is: in
// "a\nb\r\nc\n" only the first line feed gains a carriage return.
TEST(LogLineEnds, ConvertsBareLineFeedsUntilTheFirstCrLf) {
  const ConversionCase cases[] = {
      {"", ""},
      {"\n", "\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\nb", "a\r\nb"},
      {"\r", "\r"},
      {"x\r\ny\nz", "x\r\ny\nz"},
      {"a\nb\r\nc\n", "a\r\nb\r\nc\n"},
      {"\r\n\n", "\r\n\n"},
  };
  for (const ConversionCase& c : cases) {
    const std::size_t length = std::strlen(c.text);
    // In the worst case every byte is a line feed and doubles, and the terminator needs one more
    // place.
    std::string out(2 * length + 1, '#');
    const std::size_t converted = ConvertLogLineEnds(c.text, length, out.data());
    EXPECT_EQ(std::string(out.data(), converted), c.expected) << "text: " << c.text;
    EXPECT_EQ(out[converted], '\0');
  }
}

TEST(LogLineEnds, AllLineFeedsFillTheWholeBuffer) {
  const std::string text(300, '\n');
  std::string out(2 * text.size() + 1, '#');
  EXPECT_EQ(ConvertLogLineEnds(text.data(), text.size(), out.data()), 600u);
  EXPECT_EQ(out.substr(0, 4), "\r\n\r\n");
}

using LogTest = LogFileTest;

// The writers return -1 even when the text does reach the file, so their result says nothing about
// success.
TEST_F(LogTest, ResetLeavesAnEmptyFileAndWritersReturnMinusOne) {
  EXPECT_EQ(WriteLog("old\n"), -1);
  EXPECT_EQ(ResetLogFile(), 0);
  EXPECT_EQ(ReadLogBytes(), "");
  EXPECT_EQ(WriteLogFormat("%d", 7), -1);
  EXPECT_EQ(ReadLogLines(), (Lines{"T:7"}));
}

TEST_F(LogTest, TwoLinesInOneTextShareTheTimeStampAndIndent) {
  LogIndent();
  LogIndent();
  WriteLog("a\nb\n");
  EXPECT_EQ(ReadLogLines(), (Lines{"T:\t\ta", "b"}));
}

// Text without a final line feed leaves the line open, and midLine makes the next write continue
// it.
TEST_F(LogTest, OpenLineIsContinuedWithoutStampOrIndent) {
  LogIndent();
  WriteLog("ＣＯＭの初期化... ");
  WriteLog("成功しました\n");
  WriteLog("next\n");
  EXPECT_EQ(ReadLogLines(), (Lines{"T:\tＣＯＭの初期化... 成功しました", "T:\tnext"}));
  EXPECT_EQ(g_log.midLine, 0);
}

TEST_F(LogTest, CrLfTextIsWrittenUnchanged) {
  WriteLog("x\r\ny\nz");
  // Cuts off the time stamp, which ends at the first colon.
  EXPECT_EQ(ReadLogBytes().substr(ReadLogBytes().find(':') + 1), "x\r\ny\nz");
  EXPECT_EQ(g_log.midLine, 1);
}

TEST_F(LogTest, JapaneseTextReachesTheFileAsShiftJis) {
  WriteLog("エラー:衝突発生 No.0 \n");
  const std::string bytes = ReadLogBytes();
  const std::string expected =
      "\x83\x47\x83\x89\x81\x5b:\x8f\xd5\x93\xcb\x94\xad\x90\xb6 No.0 \r\n";
  // Only the end of the file is compared because the stamp varies. Without this check a short file
  // would make the unsigned subtraction below wrap around.
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected);
}

TEST_F(LogTest, UnindentStopsAtZero) {
  LogUnindent();
  EXPECT_EQ(g_log.indent, 0);
  LogIndent();
  LogUnindent();
  LogUnindent();
  EXPECT_EQ(g_log.indent, 0);
}

TEST_F(LogTest, LongTextIsConvertedWholeAndItsBufferReturned) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "\n";
  text += std::string(100, 'q') + "\n";
  // The block count must be the same after the write, so whatever tracked memory the conversion
  // takes has to be released before WriteLog returns.
  const std::int32_t blocksBefore = g_tracker.blockCount;
  WriteLog(text.c_str());
  EXPECT_EQ(g_tracker.blockCount, blocksBefore);
  const Lines lines = ReadLogLines();
  ASSERT_EQ(lines.size(), 201u);
  EXPECT_EQ(lines[0], "T:");
  EXPECT_EQ(lines[199], "");
  EXPECT_EQ(lines[200], std::string(100, 'q'));
}

TEST_F(LogTest, FormattedTextGetsALineFeed) {
  WriteLogFormat("size %d name %s", 12, "abc");
  WriteLogFormat("second");
  EXPECT_EQ(ReadLogLines(), (Lines{"T:size 12 name abc", "T:second"}));
}

TEST_F(LogTest, SwitchedOffLogWritesNothing) {
  SetLogOutputFlagBody(0);
  WriteLog("hidden\n");
  // Any non-zero value switches the log on, not just 1.
  SetLogOutputFlagBody(5);
  WriteLog("shown\n");
  EXPECT_EQ(ReadLogLines(), (Lines{"T:shown"}));
}

TEST_F(LogTest, SwitchedOffResetNeitherDeletesNorCreates) {
  WriteLog("kept\n");
  SetLogOutputFlagBody(0);
  ResetLogFile();
  EXPECT_EQ(ReadLogLines(), (Lines{"T:kept"}));

  std::filesystem::remove(folder_ / "AppLog.txt");
  ResetLogFile();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "AppLog.txt"));
}

TEST_F(LogTest, TextBeforeStartUpGoesNowhere) {
  // An empty start folder stands for a program that has not started up. The text is then dropped
  // completely: no file, no debugger output and no open line.
  g_log.startFolder[0] = '\0';
#ifndef _WIN32
  g_hostDebugOutput.clear();
#endif
  WriteLog("too early\n");
  EXPECT_EQ(ReadLogBytes(), "");
  EXPECT_EQ(g_log.midLine, 0);
#ifndef _WIN32
  EXPECT_EQ(g_hostDebugOutput, "");
#endif
}

TEST_F(LogTest, WritesFromAnotherFolderLandInTheStartFolder) {
  const auto elsewhere = folder_ / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  // The log goes to its start folder whatever the current folder is, and the write must leave the
  // caller's current folder as it was.
  std::filesystem::current_path(elsewhere);
  WriteLog("here\n");
  EXPECT_EQ(std::filesystem::current_path(), elsewhere);
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "AppLog.txt"));
  EXPECT_EQ(ReadLogLines(), (Lines{"T:here"}));
}

#ifndef _WIN32
TEST_F(LogTest, DebuggerGetsIndentAndTextButNoTimeStamp) {
  // Output gathered before this point is dropped so that only the two writes below are compared.
  // The second continues the open line and so gets no indent.
  g_hostDebugOutput.clear();
  LogIndent();
  WriteLog("a ");
  WriteLog("b\n");
  EXPECT_EQ(g_hostDebugOutput, "\ta b\r\n");
}
#endif

}  // namespace
