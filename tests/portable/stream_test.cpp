/*
 * Runs the same checks against file streams and memory streams, both driven through a
 * StreamFunctions table, and records where the two kinds differ. Tests open most streams through
 * Open, which notes the record in open_, and end them with Close or leave them to TearDown. Either
 * way the tracked block count must return to its value from SetUp. The later tests swap entries in
 * the shared g_stream tables and switch the current folder, so SetUp and TearDown both refill the
 * file entries.
 */
#include "stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "memory.h"

namespace {

enum class Kind { kFile, kMemory };

constexpr Kind kKinds[] = {Kind::kFile, Kind::kMemory};

const char* KindName(Kind kind) { return kind == Kind::kFile ? "file" : "memory"; }

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary is destroyed at the end of this statement, which flushes and closes the file
  // before a caller opens it for reading. Binary mode keeps line-end bytes as given on every
  // platform.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Each test runs in a fresh start folder with the tables as start-up fills them, and must leave
// no stream record behind.
class StreamTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    FillFileAccessFunctions();
    FillStreamFunctions();
    // Read last, so that blocks allocated by the set-up steps above do not count as left behind by
    // the test.
    blocksBefore_ = g_tracker.blockCount;
  }

  void TearDown() override {
    FillFileAccessFunctions();
    for (auto [functions, record] : open_) functions->close(record);
    EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
    LogFileTest::TearDown();
  }

  // Copies share one record, so closing one of them ends them all.
  struct Stream {
    const StreamFunctions* functions;
    void* record;
  };

  // A stream of the given kind over bytes, from "data.bin" or from memory; closed by TearDown.
  Stream Open(Kind kind, const std::string& bytes) {
    Stream stream{};
    if (kind == Kind::kFile) {
      // Each call rewrites the same file, so a file stream from an earlier Open must be closed
      // first.
      WriteFile(folder_ / "data.bin", bytes);
      stream = {GetFileStreamFunctions(), OpenFileStream("data.bin")};
    } else {
      // The fixture holds the bytes because the stream is given a pointer to them, and they must
      // not go away with the caller's argument. Opening a second memory stream replaces them.
      memory_ = bytes;
      stream = {GetMemoryStreamFunctions(),
                OpenMemoryStream(memory_.data(), static_cast<std::int32_t>(memory_.size()))};
    }
    // An ASSERT cannot be used in a function that returns a value. A null record is therefore
    // reported here and kept out of open_, so that TearDown never passes it to close.
    EXPECT_NE(stream.record, nullptr);
    if (stream.record != nullptr) open_.push_back(stream);
    return stream;
  }

  void Close(Stream stream) {
    // Taken off the list before closing, so that TearDown does not close the same record a second
    // time.
    std::erase_if(open_, [&](const Stream& s) { return s.record == stream.record; });
    EXPECT_EQ(stream.functions->close(stream.record), 0);
  }

  std::string memory_;
  std::vector<Stream> open_;
  std::int32_t blocksBefore_ = 0;
};

// Read behaviour at the end of the data, where the two kinds differ.
struct ReadStep {
  std::size_t elementSize;
  std::size_t count;
};

// What one read must return, the bytes it must place in the buffer, and the end flag and position
// right after it.
struct ReadOutcome {
  std::size_t result;
  std::string copied;
  int eof;
  std::int32_t tell;
};

struct ReadCase {
  const char* name;
  std::string data;
  std::int32_t start;  // sought from the beginning before the first read
  // Outcome i in either list below belongs to step i, so both lists need at least as many entries
  // as there are steps.
  std::vector<ReadStep> steps;
  std::vector<ReadOutcome> file;
  std::vector<ReadOutcome> memory;
};

// With a 32-bit size_t this is 1073741824, and four times that is 2^32. Code that multiplied first
// would see a request for 0 bytes, while the case using it expects the two whole elements that
// nine bytes hold.
const std::size_t kWrappingCount = SIZE_MAX / 4 + 1;  // times 4 wraps to 0

// A file stream hands out whole elements only, while a memory stream counts a cut-off last element
// as one. In the first case nine bytes are left from position 4. Both kinds give two elements and
// stand at 12. The file then returns 0 and sets the end flag with "m" unread, but memory returns
// 1, copies "m" and stands at 13.
const ReadCase kReadCases[] = {
    {"NineBytesLeftTenElementsOfFour",
     "abcdefghijklm",
     4,
     {{4, 10}, {4, 10}, {4, 10}},
     {{2, "efghijkl", 0, 12}, {0, "", 1, 12}, {0, "", 1, 12}},
     {{2, "efghijkl", 0, 12}, {1, "m", 0, 13}, {0, "", 1, 13}}},
    {"ExactFitThenEnd",
     "abcdefgh",
     0,
     {{4, 2}, {4, 2}},
     {{2, "abcdefgh", 0, 8}, {0, "", 1, 8}},
     {{2, "abcdefgh", 0, 8}, {0, "", 1, 8}}},
    {"LessThanOneElement",
     "abc",
     0,
     {{4, 1}, {4, 1}},
     {{0, "", 1, 0}, {0, "", 1, 0}},
     {{1, "abc", 0, 3}, {0, "", 1, 3}}},
    {"CountWhoseByteSizeWraps",
     "abcdefghi",
     0,
     {{4, kWrappingCount}},
     {{2, "abcdefgh", 0, 8}},
     {{2, "abcdefgh", 0, 8}}},
    {"PositionPastTheEnd", "abcdefghij", 15, {{1, 4}}, {{0, "", 1, 15}}, {{0, "", 1, 10}}},
};

TEST_F(StreamTest, ReadsAtTheEndOfTheData) {
  for (Kind kind : kKinds) {
    for (const ReadCase& c : kReadCases) {
      SCOPED_TRACE(testing::Message() << KindName(kind) << " " << c.name);
      const Stream s = Open(kind, c.data);
      ASSERT_EQ(s.functions->seek(s.record, c.start, kStreamSeekSet), 0);
      const auto& outcomes = kind == Kind::kFile ? c.file : c.memory;
      for (std::size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "read " << i + 1);
        std::string buffer(32, '#');
        const ReadOutcome& expected = outcomes[i];
        EXPECT_EQ(
            s.functions->read(buffer.data(), c.steps[i].elementSize, c.steps[i].count, s.record),
            expected.result);
        // The byte after the expected ones must still be the filler, which catches a read that
        // copies too much. Expected data must therefore stay shorter than the 32-byte buffer.
        EXPECT_EQ(buffer.substr(0, expected.copied.size() + 1), expected.copied + "#");
        EXPECT_EQ(s.functions->eof(s.record), expected.eof);
        EXPECT_EQ(s.functions->tell(s.record), expected.tell);
      }
      Close(s);
    }
  }
}

struct SeekCase {
  int origin;
  std::int32_t offset;
  int fileResult;
  std::int32_t fileTell;
  std::int32_t memoryTell;  // a memory stream accepts every known origin
};

TEST_F(StreamTest, SeeksFromEachOrigin) {
  // Each row starts from position 4 in ten bytes. End plus 5 puts a file at 15, but memory is held
  // to its size, 10. A target below zero is refused by the file, which stays at 4, while memory
  // stops at 0. End plus INT32_MAX does not fit in 32 bits, so the file refuses that too.
  const SeekCase cases[] = {
      {kStreamSeekSet, 3, 0, 3, 3},
      {kStreamSeekCurrent, 2, 0, 6, 6},
      {kStreamSeekEnd, -2, 0, 8, 8},
      {kStreamSeekEnd, 5, 0, 15, 10},
      {kStreamSeekSet, -3, -1, 4, 0},
      {kStreamSeekCurrent, -10, -1, 4, 0},
      {kStreamSeekSet, INT32_MAX, 0, INT32_MAX, 10},
      {kStreamSeekEnd, INT32_MAX, -1, 4, 10},
      {kStreamSeekCurrent, INT32_MIN, -1, 4, 0},
  };
  for (Kind kind : kKinds) {
    const bool file = kind == Kind::kFile;
    const Stream s = Open(kind, "abcdefghij");
    for (const SeekCase& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << KindName(kind) << " origin " << c.origin << " offset " << c.offset);
      // Returning to 4 keeps the rows independent and makes a refused seek visible as an unchanged
      // 4.
      ASSERT_EQ(s.functions->seek(s.record, 4, kStreamSeekSet), 0);
      EXPECT_EQ(s.functions->seek(s.record, c.offset, c.origin), file ? c.fileResult : 0);
      EXPECT_EQ(s.functions->tell(s.record), file ? c.fileTell : c.memoryTell);
    }
    ASSERT_EQ(s.functions->seek(s.record, 4, kStreamSeekSet), 0);
    EXPECT_EQ(s.functions->seek(s.record, 1, 3), -1) << "unknown origin";
    EXPECT_EQ(s.functions->tell(s.record), 4);
    Close(s);
  }
}

TEST_F(StreamTest, SeekClearsTheEndFlag) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const Stream s = Open(kind, "ab");
    char buffer[4];
    ASSERT_EQ(s.functions->read(buffer, 1, 4, s.record), 2u);
    // The first read stopped short after two bytes. This one finds nothing left, and the flag is
    // checked after it.
    ASSERT_EQ(s.functions->read(buffer, 1, 4, s.record), 0u);
    ASSERT_EQ(s.functions->eof(s.record), 1);
    // A seek that moves nothing must still clear the flag.
    EXPECT_EQ(s.functions->seek(s.record, 0, kStreamSeekCurrent), 0);
    EXPECT_EQ(s.functions->eof(s.record), 0);
    EXPECT_EQ(s.functions->seek(s.record, -1, kStreamSeekEnd), 0);
    EXPECT_EQ(s.functions->read(buffer, 1, 4, s.record), 1u);
    EXPECT_EQ(buffer[0], 'b');
    Close(s);
  }
}

TEST_F(StreamTest, RecordIsTrackedUntilClosed) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const Stream s = Open(kind, "abc");
    EXPECT_EQ(g_tracker.blockCount, blocksBefore_ + 1);
    EXPECT_EQ(s.functions->isReady(s.record), 1);
    Close(s);
    EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
  }
}

TEST_F(StreamTest, FileThatCannotBeOpenedGivesNull) {
  std::filesystem::create_directory(folder_ / "sub");
  EXPECT_EQ(OpenFileStream("missing.bin"), nullptr);
  // A folder exists under this name but is not a file that can be read.
  EXPECT_EQ(OpenFileStream("sub"), nullptr);
  EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
}

TEST_F(StreamTest, TwoReadersShareAFile) {
  const Stream first = Open(Kind::kFile, "xy");
  // Opened directly, since Open would rewrite the file while the first reader holds it.
  void* second = OpenFileStream("data.bin");
  ASSERT_NE(second, nullptr);
  open_.push_back({first.functions, second});
  char a = 0, b = 0;
  EXPECT_EQ(first.functions->read(&a, 1, 1, first.record), 1u);
  EXPECT_EQ(first.functions->read(&b, 1, 1, second), 1u);
  EXPECT_EQ(a, 'x');
  // Both get the first byte, so each record keeps its own position.
  EXPECT_EQ(b, 'x');
}

TEST_F(StreamTest, EmptyMemoryImageEndsAtOnce) {
  // A null pointer is accepted here because the size is 0. With a size of 4 the next test expects
  // a refusal.
  void* record = OpenMemoryStream(nullptr, 0);
  ASSERT_NE(record, nullptr);
  const StreamFunctions* functions = GetMemoryStreamFunctions();
  char buffer[1];
  EXPECT_EQ(functions->read(buffer, 1, 1, record), 0u);
  EXPECT_EQ(functions->eof(record), 1);
  EXPECT_EQ(functions->close(record), 0);
}

TEST_F(StreamTest, InvalidMemoryImageIsRefusedAndLogged) {
  const char bytes[4] = {};
  EXPECT_EQ(OpenMemoryStream(bytes, -1), nullptr);
  EXPECT_EQ(OpenMemoryStream(nullptr, 4), nullptr);
  const std::vector<std::string> lines = ReadLogLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines)
    EXPECT_EQ(line.rfind("T:メモリストリームを開けませんでした", 0), 0u) << line;
  EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
}

// Stand-ins for the file access entries, each noting which entry ran on which record.
std::vector<std::pair<std::string, void*>> g_calls;

TEST_F(StreamTest, FileStreamTableFollowsReplacedEntries) {
  g_calls.clear();
  FileAccessFunctions& access = g_stream.fileAccess;
  access.tell = [](void* r) -> std::int32_t {
    g_calls.emplace_back("tell", r);
    return 41;
  };
  access.seek = [](void* r, std::int32_t, int) {
    g_calls.emplace_back("seek", r);
    return 42;
  };
  access.read = [](void*, std::size_t, std::size_t, void* r) -> std::size_t {
    g_calls.emplace_back("read", r);
    return 43;
  };
  access.eof = [](void* r) {
    g_calls.emplace_back("eof", r);
    return 44;
  };
  access.isReady = [](void* r) {
    g_calls.emplace_back("isReady", r);
    return 45;
  };
  access.close = [](void* r) {
    g_calls.emplace_back("close", r);
    return 46;
  };
  const StreamFunctions* functions = GetFileStreamFunctions();
  int dummy = 0;
  void* record = &dummy;
  char buffer[1];
  EXPECT_EQ(functions->tell(record), 41);
  EXPECT_EQ(functions->seek(record, 0, kStreamSeekSet), 42);
  EXPECT_EQ(functions->read(buffer, 1, 1, record), 43u);
  EXPECT_EQ(functions->eof(record), 44);
  EXPECT_EQ(functions->isReady(record), 45);
  EXPECT_EQ(functions->close(record), 46);
  const std::vector<std::pair<std::string, void*>> expected = {
      {"tell", record}, {"seek", record},    {"read", record},
      {"eof", record},  {"isReady", record}, {"close", record}};
  EXPECT_EQ(g_calls, expected);

  FillFileAccessFunctions();
  const Stream s = Open(Kind::kFile, "abc");
  EXPECT_EQ(functions->tell(s.record), 0);
}

TEST_F(StreamTest, FolderOperationsSwitchTheCurrentFolder) {
  std::filesystem::create_directory(folder_ / "sub");
  const FileAccessFunctions& access = g_stream.fileAccess;
  ASSERT_NE(access.setFolder("sub"), 0);
  char buffer[kFolderBufferSize];
  const int length = access.getFolder(buffer);
  // Building the string from the returned length checks that length. The path comparison below
  // instead relies on the buffer's terminator.
  EXPECT_EQ(std::string(buffer, length), std::filesystem::current_path().string());
  EXPECT_EQ(std::filesystem::path(buffer), std::filesystem::canonical(folder_ / "sub"));

  // A failed switch returns 0 and must leave the current folder where it was.
  EXPECT_EQ(access.setFolder("missing"), 0);
  ASSERT_NE(access.getFolder(buffer), 0);
  EXPECT_EQ(std::filesystem::path(buffer), std::filesystem::canonical(folder_ / "sub"));
}

}  // namespace
