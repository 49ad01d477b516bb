/*
 * Checks a tracking allocator that puts a header in front of each block and links the live blocks
 * into a list reached through g_tracker. Each header keeps its fields twice, so damage shows as a
 * difference between the two copies. MemoryTest swaps in an empty tracker for the test and puts
 * the old one back, and its helpers step from a caller's pointer to the header and walk the list.
 * The tests allocate, free or spoil blocks and then compare links, counters and the lines that
 * reached the log. MemoryDamageTest starts from three live blocks and overwrites bytes of their
 * headers.
 */
#include "memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "log.h"
#include "log_fixture.h"

namespace {

// The expected bytes depend on the compiler's execution character set, which has to be Shift-JIS
// here. The last check in WritesInFrontOfABlockAreCaught pins the first character to 88 C8.
const char kDamaged[] = "以下のメモリ確保情報が破損しました";

// Each test runs against a tracker of its own, as at process start; blocks that other code keeps
// live stay in the saved state and come back afterwards.
class MemoryTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    // A plain copy is enough because the state returns to the same object: the oldest live block
    // points at g_tracker.head, and that address does not change. The copy in saved_ is for
    // keeping, not for walking.
    saved_ = g_tracker;
    g_tracker = TrackerState{};
  }

  void TearDown() override {
    // Frees what the test left live, and must do so before the saved state returns, as FreeTracked
    // works on the current tracker. The list is empty in two ways: newest is null before the first
    // allocation and points at the head once all blocks are gone.
    while (g_tracker.newest != nullptr && g_tracker.newest != &g_tracker.head) {
      FreeTracked(reinterpret_cast<unsigned char*>(g_tracker.newest) + kTrackedHeaderSize);
    }
    g_tracker = saved_;
    LogFileTest::TearDown();
  }

  // Callers get the address just behind the header, so stepping back by its size finds it. Valid
  // only for pointers that came from the tracker and are still live.
  static TrackedHeader* Header(void* pointer) {
    return reinterpret_cast<TrackedHeader*>(static_cast<unsigned char*>(pointer) -
                                            kTrackedHeaderSize);
  }

  static bool CopyMatches(const TrackedHeader* header) {
    return std::memcmp(&header->fields, header->copy, sizeof header->copy) == 0;
  }

  // The live blocks from the newest back to the oldest, checking every link and copy on the way.
  static std::vector<void*> LiveBlocks() {
    std::vector<void*> blocks;
    TrackedHeader* newer = nullptr;
    for (TrackedHeader* h = g_tracker.newest; h != nullptr && h != &g_tracker.head;
         h = h->fields.previous) {
      EXPECT_EQ(h->fields.next, newer);
      EXPECT_TRUE(CopyMatches(h));
      blocks.push_back(reinterpret_cast<unsigned char*>(h) + kTrackedHeaderSize);
      newer = h;
    }
    // A tracker that has not allocated yet is skipped here. Afterwards the head must point at the
    // oldest block, or at nothing when none is live.
    if (g_tracker.newest != nullptr) {
      EXPECT_EQ(g_tracker.head.fields.next, newer);
      EXPECT_TRUE(CopyMatches(&g_tracker.head));
    }
    return blocks;
  }

  TrackerState saved_;
};

TEST_F(MemoryTest, FirstBlockHangsFromTheHead) {
  void* block = AllocTracked(8, "a.cpp", 1);
  ASSERT_NE(block, nullptr);
  TrackedHeader* h = Header(block);
  EXPECT_EQ(g_tracker.newest, h);
  EXPECT_EQ(h->fields.previous, &g_tracker.head);
  EXPECT_EQ(h->fields.next, nullptr);
  EXPECT_EQ(g_tracker.head.fields.next, h);
  EXPECT_TRUE(CopyMatches(h));
  EXPECT_TRUE(CopyMatches(&g_tracker.head));
  // Totals count the bytes the caller asked for, without the header.
  EXPECT_EQ(g_tracker.totalSize, 8);
  EXPECT_EQ(g_tracker.blockCount, 1);
}

TEST_F(MemoryTest, FreeingTheMiddleBlockJoinsItsNeighbours) {
  void* first = AllocTracked(10, "a.cpp", 1);
  void* second = AllocTracked(20, "b.cpp", 2);
  void* third = AllocTracked(30, "c.cpp", 3);
  ASSERT_EQ(LiveBlocks(), (std::vector<void*>{third, second, first}));

  FreeTracked(second);
  EXPECT_EQ(Header(first)->fields.next, Header(third));
  EXPECT_EQ(Header(third)->fields.previous, Header(first));
  // Joining the neighbours changes a link in each, so their second copies must be renewed too.
  // Otherwise the check below would take the tracker's own update for damage.
  EXPECT_TRUE(CopyMatches(Header(first)));
  EXPECT_TRUE(CopyMatches(Header(third)));
  EXPECT_EQ(g_tracker.newest, Header(third));
  EXPECT_EQ(g_tracker.totalSize, 40);
  EXPECT_EQ(g_tracker.blockCount, 2);
  EXPECT_EQ(CheckTrackedMemory(), 0);
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(MemoryTest, AnyFreeingOrderKeepsTheListWhole) {
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 0, 1, 2}};
  const std::int32_t sizes[] = {1, 10, 100, 1000};
  for (const auto& order : orders) {
    std::vector<void*> live;  // newest first
    // Inserting at the front gives the order LiveBlocks returns, while blocks is turned back into
    // allocation order so that its indexes fit sizes.
    for (std::int32_t size : sizes) live.insert(live.begin(), AllocTracked(size, "o.cpp", 5));
    const std::vector<void*> blocks(live.rbegin(), live.rend());
    // The sum of the sizes, 1 + 10 + 100 + 1000. Each combination of them has a different sum, so
    // a wrong block taken off the total would show.
    std::int32_t total = 1111;
    for (int index : order) {
      SCOPED_TRACE(::testing::Message() << "freeing block " << index);
      FreeTracked(blocks[index]);
      std::erase(live, blocks[index]);
      total -= sizes[index];
      EXPECT_EQ(LiveBlocks(), live);
      EXPECT_EQ(g_tracker.totalSize, total);
      EXPECT_EQ(g_tracker.blockCount, static_cast<std::int32_t>(live.size()));
      EXPECT_EQ(CheckTrackedMemory(), 0);
    }
    EXPECT_EQ(g_tracker.newest, &g_tracker.head);
    EXPECT_EQ(g_tracker.head.fields.next, nullptr);
  }
}

TEST_F(MemoryTest, FreeingTheNewestMakesItsPredecessorNewest) {
  void* first = AllocTracked(1, "a.cpp", 1);
  void* second = AllocTracked(2, "b.cpp", 2);
  FreeTracked(second);
  EXPECT_EQ(g_tracker.newest, Header(first));
  EXPECT_EQ(Header(first)->fields.next, nullptr);
  EXPECT_TRUE(CopyMatches(Header(first)));
  FreeTracked(first);
  EXPECT_EQ(g_tracker.newest, &g_tracker.head);

  // The list starts again from the head.
  void* again = AllocTracked(3, "c.cpp", 3);
  EXPECT_EQ(Header(again)->fields.previous, &g_tracker.head);
  EXPECT_EQ(LiveBlocks(), std::vector<void*>{again});
}

TEST_F(MemoryTest, FreeingNullChangesNothing) {
  void* block = AllocTracked(4, "a.cpp", 1);
  FreeTracked(nullptr);
  EXPECT_EQ(LiveBlocks(), std::vector<void*>{block});
  EXPECT_EQ(g_tracker.totalSize, 4);
  EXPECT_EQ(g_tracker.blockCount, 1);
}

TEST_F(MemoryTest, SerialCounterWraps) {
  // Two steps before the end of the 16-bit range, so the four allocations cross it: 65534, 65535,
  // 0, 1.
  g_tracker.serial = 65534;
  const std::uint16_t expected[] = {65534, 65535, 0, 1};
  for (std::uint16_t serial : expected) {
    EXPECT_EQ(Header(AllocTracked(1, "s.cpp", 1))->fields.serial, serial);
  }
  EXPECT_EQ(g_tracker.serial, 2);
}

TEST_F(MemoryTest, HeaderKeepsTheFileTailAndASixteenBitLine) {
  struct Case {
    const char* file;
    int line;
    const char* storedFile;
    std::uint16_t storedLine;
  };
  // The file field keeps the last 15 characters: the 21 of "src/engine/core/x.cpp" lose their
  // first 6 and leave "gine/core/x.cpp". The line is cut to 16 bits, so 65536 becomes 0, -1
  // becomes 65535 and 70000 becomes 4464. A null name is stored as an empty one.
  const Case cases[] = {
      {nullptr, 1, "", 1},
      {"", 2, "", 2},
      {"a.cpp", 65535, "a.cpp", 65535},
      {"abcdefghijklmn", 0, "abcdefghijklmn", 0},              // 14 characters
      {"abcdefghijklmno", 7, "abcdefghijklmno", 7},            // 15
      {"abcdefghijklmnop", 8, "bcdefghijklmnop", 8},           // 16
      {"src/engine/core/x.cpp", 65536, "gine/core/x.cpp", 0},  // 21
      {"0123456789abcdefghij", -1, "56789abcdefghij", 65535},  // 20
      {"x.cpp", 70000, "x.cpp", 70000 - 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file == nullptr ? "(null)" : c.file);
    TrackedHeader* h = Header(AllocTracked(1, c.file, c.line));
    EXPECT_STREQ(h->fields.file, c.storedFile);
    EXPECT_EQ(h->fields.line, c.storedLine);
    EXPECT_EQ(h->fields.size, 1u);
    EXPECT_TRUE(CopyMatches(h));
  }
}

TEST_F(MemoryTest, MacroPassesTheCallersPlace) {
  // The allocation has to stay on the very next line; even a comment between the two makes the
  // numbers differ. The name expected below is exactly 15 characters long, so any folder in front
  // of it is cut away, but a longer file name would be cut as well.
  const int line = __LINE__ + 1;
  void* block = PELTO_ALLOC(3);
  EXPECT_STREQ(Header(block)->fields.file, "memory_test.cpp");
  EXPECT_EQ(Header(block)->fields.line, line);
}

TEST_F(MemoryTest, ZeroedBlocksAreZero) {
  // The host heap fills fresh blocks with garbage under the address sanitizer.
  for (std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{5000}}) {
    auto* bytes = static_cast<unsigned char*>(AllocTrackedZeroed(size, "z.cpp", 1));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size), std::vector<unsigned char>(size));
    EXPECT_EQ(Header(bytes)->fields.size, size);
  }
  // All three blocks are still live: 1 + 100 + 5000.
  EXPECT_EQ(g_tracker.totalSize, 5101);
}

TEST_F(MemoryTest, SizesTheHeaderCannotHoldFailWithADump) {
  // Adding the header to the second size gives SIZE_MAX + 1, which wraps to 0 and would look like
  // a tiny request if it were not caught.
  std::vector<std::size_t> sizes = {SIZE_MAX, SIZE_MAX - kTrackedHeaderSize + 1};
  // One more than a 32-bit size field can hold. Where size_t has 32 bits the sum would wrap to 0,
  // a size that is allowed, so the case is left out.
  if (sizeof(std::size_t) > 4) sizes.push_back(std::size_t{0xFFFFFFFF} + 1);
  void* live = AllocTracked(3, "live.cpp", 9);
  std::memcpy(live, "xyz", 3);
  for (bool zeroed : {false, true}) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE(::testing::Message() << size << (zeroed ? " zeroed" : ""));
      ResetLogFile();
      void* block =
          zeroed ? AllocTrackedZeroed(size, "big.cpp", 1) : AllocTracked(size, "big.cpp", 1);
      EXPECT_EQ(block, nullptr);
      EXPECT_EQ(LiveBlocks(), std::vector<void*>{live});
      EXPECT_EQ(g_tracker.totalSize, 3);
      EXPECT_EQ(g_tracker.blockCount, 1);
      // Still 1 from the live block: a refused request uses up no serial number and leaves the
      // list and totals alone.
      EXPECT_EQ(g_tracker.serial, 1);
      const std::vector<std::string> lines = ReadLogLines();
      // An empty line, the title, the one live block, the totals and an empty line.
      ASSERT_EQ(lines.size(), 5u);
      EXPECT_EQ(lines[1], "T:Alloc memory dump");
      EXPECT_EQ(lines[2],
                "T:\tsize:3(0.003kb)  file:live.cpp  line:9  ID:0  data:<xyz> [78 79 7a]");
    }
  }
}

TEST_F(MemoryTest, DumpLineShowsUpToSixteenBytes) {
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += static_cast<char>('0' + i);
  struct Case {
    std::string data;
    const char* line;
  };
  // The text part shows 0x20 to 0x7F as they are and other bytes as dots, while the hex part shows
  // each of them. Both stop after 16 bytes, though the size stays the full one. A kb is 1024
  // bytes, so 1536 shows as 1.500.
  const Case cases[] = {
      {std::string("abc\0\xff", 5),
       "\tsize:5(0.005kb)  file:dump.cpp  line:42  ID:0  data:<abc..> [61 62 63 00 ff]"},
      {"", "\tsize:0(0.000kb)  file:dump.cpp  line:42  ID:1  data:<> ]"},
      {forty,
       "\tsize:40(0.039kb)  file:dump.cpp  line:42  ID:2  data:<0123456789:;<=>?> "
       "[30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 3f]"},
      {std::string("\x1f\x20\x7e\x7f\x80", 5),
       "\tsize:5(0.005kb)  file:dump.cpp  line:42  ID:3  data:<. ~\x7f.> [1f 20 7e 7f 80]"},
      {std::string(1536, 'k'),
       "\tsize:1536(1.500kb)  file:dump.cpp  line:42  ID:4  data:<kkkkkkkkkkkkkkkk> "
       "[6b 6b 6b 6b 6b 6b 6b 6b 6b 6b 6b 6b 6b 6b 6b 6b]"},
  };
  // No block here has 7 bytes, so tracing adds no lines of its own.
  g_tracker.traceSize = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    void* block = AllocTracked(c.data.size(), "dump.cpp", 42);
    std::memcpy(block, c.data.data(), c.data.size());
    ResetLogFile();
    EXPECT_EQ(LogTrackedBlock(Header(block)), -1);
    // Drops what the log puts in front, up to the first colon, and compares the rest with its line
    // ending.
    EXPECT_EQ(ReadLogBytes().substr(ReadLogBytes().find(':') + 1), std::string(c.line) + "\r\n");
  }
}

TEST_F(MemoryTest, TraceFollowsTheDebugSettings) {
  // How a traced block of each size shows: its size, then its data fresh (zeroed) and when
  // released (filled with 'q').
  struct Shown {
    const char* size;
    const char* fresh;
    const char* released;
  };
  const std::map<std::size_t, Shown> shown = {
      {0, {"size:0(0.000kb)", "data:<> ]", "data:<> ]"}},
      {5, {"size:5(0.005kb)", "data:<.....> [00 00 00 00 00]", "data:<qqqqq> [71 71 71 71 71]"}},
      {6,
       {"size:6(0.006kb)", "data:<......> [00 00 00 00 00 00]",
        "data:<qqqqqq> [71 71 71 71 71 71]"}},
  };
  struct Case {
    int traceAll;
    int traceSize;
    std::size_t size;
    bool traced;
  };
  // Columns are traceAll, traceSize, block size and whether it is traced. A block is traced when
  // its size equals traceSize, when traceSize is negative, or when traceAll is 1; the value 2 does
  // not count as on.
  const Case cases[] = {
      {0, 0, 0, true},  // the defaults trace 0-byte blocks
      {0, 0, 5, false},   {0, 5, 5, true}, {0, 5, 6, false}, {0, -1, 6, true},
      {0, -100, 0, true}, {1, 5, 6, true}, {2, 5, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.traceAll << " " << c.traceSize << " " << c.size);
    g_tracker.traceAll = c.traceAll;
    g_tracker.traceSize = c.traceSize;
    // Set back for every case so that the expected lines can name ID:3.
    g_tracker.serial = 3;
    ResetLogFile();
    void* block = AllocTrackedZeroed(c.size, "t.cpp", 8);
    // Written between the two events, so the free line must show the contents as they were just
    // before release, and the alloc line the zeros.
    std::memset(block, 'q', c.size);
    FreeTracked(block);
    std::vector<std::string> expected;
    if (c.traced) {
      const Shown& view = shown.at(c.size);
      const std::string head = std::string("\t") + view.size + "  file:t.cpp  line:8  ID:3  ";
      expected = {"T:mem alloc  " + head + view.fresh, "T:mem free  " + head + view.released};
    }
    EXPECT_EQ(ReadLogLines(), expected);
  }
}

TEST_F(MemoryTest, TotalsLineAfterEachAllocationAndRelease) {
  g_tracker.printTotals = 1;
  // Matches none of the sizes used, which keeps trace lines out and leaves the totals alone in the
  // log.
  g_tracker.traceSize = 999;
  void* big = AllocTracked(1536, "a.cpp", 1);
  void* small = AllocTracked(100, "b.cpp", 2);
  FreeTracked(big);
  FreeTracked(small);
  EXPECT_EQ(ReadLogLines(), (std::vector<std::string>{
                                "T:\tTotal size:1536(1.500kb)  Alloc num:1",
                                "T:\tTotal size:1636(1.598kb)  Alloc num:2",
                                "T:\tTotal size:100(0.098kb)  Alloc num:1",
                                "T:\tTotal size:0(0.000kb)  Alloc num:0",
                            }));
}

TEST_F(MemoryTest, DumpListsLiveBlocksNewestFirst) {
  g_tracker.traceSize = 999;
  std::memcpy(AllocTracked(3, "a.cpp", 1), "xyz", 3);
  AllocTracked(0, "b.cpp", 2);
  // Freed before the dump, so ID 2 is missing from the list. The total is 3 + 0 + 1 = 4, and the
  // 0-byte block still counts as one of the three.
  void* gone = AllocTracked(7, "c.cpp", 3);
  std::memcpy(AllocTracked(1, "d.cpp", 4), "!", 1);
  FreeTracked(gone);
  ResetLogFile();
  EXPECT_EQ(DumpTrackedMemory(), 0);
  EXPECT_EQ(ReadLogLines(),
            (std::vector<std::string>{
                "T:",
                "T:Alloc memory dump",
                "T:\tsize:1(0.001kb)  file:d.cpp  line:4  ID:3  data:<!> [21]",
                "T:\tsize:0(0.000kb)  file:b.cpp  line:2  ID:1  data:<> ]",
                "T:\tsize:3(0.003kb)  file:a.cpp  line:1  ID:0  data:<xyz> [78 79 7a]",
                "T:\tTotal size:4(0.004kb)  Alloc num:3",
                "T:",
            }));
}

TEST_F(MemoryTest, DumpOfAnEmptyTracker) {
  // No block was ever allocated, so the walk has to cope with a null newest pointer.
  EXPECT_EQ(DumpTrackedMemory(), 0);
  EXPECT_EQ(ReadLogLines(),
            (std::vector<std::string>{"T:", "T:Alloc memory dump",
                                      "T:\tTotal size:0(0.000kb)  Alloc num:0", "T:"}));
}

// Three blocks of "abc", 0, 0xFF from old.cpp, mid.cpp and new.cpp, lines 10, 20 and 30.
class MemoryDamageTest : public MemoryTest {
 protected:
  void SetUp() override {
    MemoryTest::SetUp();
    const char* files[] = {"old.cpp", "mid.cpp", "new.cpp"};
    for (int i = 0; i < 3; ++i) {
      blocks_[i] = static_cast<unsigned char*>(AllocTracked(5, files[i], 10 * (i + 1)));
      std::memcpy(blocks_[i], "abc\0\xff", 5);
    }
  }

  unsigned char* SizeField(int block) {
    // Points at the lowest byte of the size on a little-endian host, so writing 4 there turns a
    // size of 5 into 4.
    return blocks_[block] - kTrackedHeaderSize + offsetof(TrackedFields, size);
  }

  unsigned char* blocks_[3];
};

TEST_F(MemoryDamageTest, WritesInFrontOfABlockAreCaught) {
  struct Case {
    int block;
    int offset;  // from the caller's pointer
    unsigned char value;
    const char* line;
  };
  // Negative, as the header lies in front of the caller's pointer.
  const int sizeOffset =
      static_cast<int>(offsetof(TrackedFields, size)) - static_cast<int>(kTrackedHeaderSize);
  // Offset -1 is the last byte of the header and alters no printed field, while the first byte of
  // the header is the first letter of the file name. Writing 0x10 to the second size byte gives 16
  // * 256 + 5 = 4101, and the data shown is still the block's five bytes.
  const Case cases[] = {
      {2, -1, 0x5a,
       "\tsize:5(0.005kb)  file:new.cpp  line:30  ID:2  data:<abc..> [61 62 63 00 ff]"},
      {0, -1, 0x5a,
       "\tsize:5(0.005kb)  file:old.cpp  line:10  ID:0  data:<abc..> [61 62 63 00 ff]"},
      {1, -static_cast<int>(kTrackedHeaderSize), 'X',
       "\tsize:5(0.005kb)  file:Xid.cpp  line:20  ID:1  data:<abc..> [61 62 63 00 ff]"},
      // A size grown by damage must not read past the block.
      {1, sizeOffset + 1, 0x10,
       "\tsize:4101(4.005kb)  file:mid.cpp  line:20  ID:1  data:<abc..> [61 62 63 00 ff]"},
      {0, sizeOffset, 0x03,
       "\tsize:3(0.003kb)  file:old.cpp  line:10  ID:0  data:<abc> [61 62 63]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetLogFile();
    unsigned char& target = blocks_[c.block][c.offset];
    const unsigned char kept = target;
    target = c.value;
    EXPECT_EQ(CheckTrackedMemory(), -1);
    const std::string bytes = ReadLogBytes();
    EXPECT_EQ(bytes.substr(bytes.find(':') + 1), kDamaged + std::string(c.line) + "\r\n");
    // With the byte back in place the check must pass again, which shows that this byte alone
    // caused the report. It also keeps the next case and the final release from meeting a spoiled
    // header.
    target = kept;
    EXPECT_EQ(CheckTrackedMemory(), 0);
  }
  // The message reaches the file as Shift-JIS.
  EXPECT_EQ(std::string(kDamaged).substr(0, 2), "\x88\xc8");
}

TEST_F(MemoryDamageTest, OnlyTheNewestDamagedBlockIsReported) {
  // Flipping all bits is sure to change the byte, and doing it again below restores it. The newest
  // block stays intact, so the check has to pass it, report the middle one and stop there.
  blocks_[0][-1] ^= 0xff;
  blocks_[1][-1] ^= 0xff;
  EXPECT_EQ(CheckTrackedMemory(), -1);
  const std::vector<std::string> lines = ReadLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("file:mid.cpp"), std::string::npos);
  blocks_[0][-1] ^= 0xff;
  blocks_[1][-1] ^= 0xff;
}

TEST_F(MemoryDamageTest, CheckAlwaysRunsOnAllocationAndRelease) {
  g_tracker.checkAlways = 1;
  g_tracker.traceSize = 999;
  *SizeField(1) = 4;
  // The allocation and the release each run one check, which gives the same line twice. The
  // damaged size of 4 also shortens the data shown to four bytes.
  FreeTracked(AllocTracked(1, "e.cpp", 1));
  const std::string line =
      "T:" + std::string(kDamaged) +
      "\tsize:4(0.004kb)  file:mid.cpp  line:20  ID:1  data:<abc.> [61 62 63 00]";
  EXPECT_EQ(ReadLogLines(), (std::vector<std::string>{line, line}));
  *SizeField(1) = 5;
  FreeTracked(blocks_[2]);
  // The log was not cleared, so still two lines means that this release found nothing to report
  // once the size was restored.
  EXPECT_EQ(ReadLogLines().size(), 2u);
}

TEST_F(MemoryDamageTest, DefaultsRunNoCheck) {
  *SizeField(1) = 4;
  // The default trace covers 0-byte blocks, so a 1-byte block logs nothing and an empty log means
  // that no check ran.
  FreeTracked(AllocTracked(1, "e.cpp", 1));
  EXPECT_EQ(ReadLogBytes(), "");
  *SizeField(1) = 5;
}

}  // namespace
