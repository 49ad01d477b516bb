#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_pelto.h"
#include "viewer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Puts three little-endian 32-bit fields before the code bytes. Eight code bytes give 20 in the
// second field; 0x40 in the third is the byte that starts an escape in the code.
Bytes LzsFile(std::uint32_t decodedSize, const Bytes& code) {
  Bytes file;
  const std::uint32_t fields[] = {decodedSize, static_cast<std::uint32_t>(12 + code.size()), 0x40};
  for (std::uint32_t field : fields) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<unsigned char>(field >> (8 * i)));
  }
  file.insert(file.end(), code.begin(), code.end());
  return file;
}

class LzsGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    folder_ = fs::temp_directory_path() /
              (std::string("lzs_graph_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Replaces frame.lzs on each call. The stream closes on return, so the bytes are written out
  // before Load opens the file.
  std::string Write(const Bytes& bytes) {
    const fs::path path = folder_ / "frame.lzs";
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // LoadLzsGraph's result, with what it printed in *printed.
  static int Load(const std::string& fileName, std::string* printed) {
    ::testing::internal::CaptureStdout();
    const int handle = LoadLzsGraph(fileName.c_str());
    *printed = ::testing::internal::GetCapturedStdout();
    return handle;
  }

  fs::path folder_;
};

TEST_F(LzsGraphTest, HandsTheDecodedPictureOn) {
  struct Case {
    Bytes file;
    Bytes picture;
  };
  // The loader keeps its blocks from one file to the next: each later, shorter picture is
  // handed on alone, with nothing of the one before.
  const Case cases[] = {
      {LzsFile(9, {'B', 'M', 0x40, 0x40, 'y', 0x40, 1, 5}),
       {'B', 'M', 0x40, 'y', 'y', 'y', 'y', 'y', 'y'}},
      {LzsFile(6, {'B', 'M', 0x40, 0x40, 'x', 0x40, 1, 2}), {'B', 'M', 0x40, 'x', 'x', 'x'}},
      {LzsFile(0, {}), {}},
  };
  for (const Case& c : cases) {
    fake::Reset();
    std::string printed;
    EXPECT_EQ(Load(Write(c.file), &printed), -1);  // the stand-in makes no graph
    EXPECT_EQ(printed, "");
    EXPECT_EQ(fake::record.calls,
              std::vector<std::string>{"CreateGraphFromBuffer(" + std::to_string(c.picture.size()) +
                                       ",null,0,1,0)"});
    ASSERT_EQ(fake::record.bufferImages.size(), 1u);
    EXPECT_EQ(fake::record.bufferImages[0], c.picture);
  }
}

TEST_F(LzsGraphTest, MissingFileIsReported) {
  std::string printed;
  EXPECT_EQ(Load((folder_ / "none.lzs").string(), &printed), -1);
  EXPECT_EQ(printed, "    File open Error!!\n");
  EXPECT_TRUE(fake::record.calls.empty());
}

// The picture could not be handed on in CreateGraphFromBuffer's int size.
TEST_F(LzsGraphTest, OversizedPictureIsAnAllocationFailure) {
  std::string printed;
  // 0x80000000 is one above the largest 32-bit int.
  EXPECT_EQ(Load(Write(LzsFile(0x80000000u, {'a'})), &printed), -1);
  EXPECT_EQ(printed, "    Memory alloc Error!!\n");
  EXPECT_TRUE(fake::record.calls.empty());
}

TEST_F(LzsGraphTest, DamagedFileGivesNoGraphQuietly) {
  const Bytes damaged[] = {
      {},                             // empty
      {6, 0, 0, 0, 20, 0},            // shorter than the header
      LzsFile(3, {'a', 0x40, 2, 2}),  // a match before the start
      LzsFile(3, {'a', 0x40}),        // cut escape
      LzsFile(5, {'a', 'b'}),         // ends short
      LzsFile(1, {'a', 'b'}),         // runs past the decoded size
  };
  for (const Bytes& file : damaged) {
    std::string printed;
    EXPECT_EQ(Load(Write(file), &printed), -1);
    EXPECT_EQ(printed, "");
    // The record is not reset between files, so a call made for one also fails the later ones.
    EXPECT_TRUE(fake::record.calls.empty());
  }
}

}  // namespace
