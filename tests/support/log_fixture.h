// A fixture that gives each test a fresh, empty log in a temporary start folder, and reads the
// file back.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The file's bytes as they are.
  std::string ReadLogBytes() const;
  // The file split at CR LF (a final unterminated line included), with each leading time stamp
  // written as "T:" so tests can tell stamped lines from continuations.
  std::vector<std::string> ReadLogLines() const;

  std::filesystem::path folder_;
  std::filesystem::path previousFolder_;
};

// Replaces a leading decimal time stamp "123:" by "T:".
std::string MaskTimeStamp(const std::string& line);
