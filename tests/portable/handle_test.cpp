#include "core/handle.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct TestRecord {
  HandleRecordHeader header;
  int id;
};

template <int Type>
using TestTable = HandleTable<TestRecord, Type>;

// Tables are up to half a megabyte: keep them off the stack.
template <int Type>
std::unique_ptr<TestTable<Type>> NewTable() {
  auto table = std::make_unique<TestTable<Type>>();
  ResetHandleTable(table.get());
  return table;
}

template <typename F, int... Types>
void ForKinds(F f, std::integer_sequence<int, Types...>) {
  (f(std::integral_constant<int, Types>{}), ...);
}

// Runs f with std::integral_constant<int, type> for each of the 11 type codes.
template <typename F>
void ForEachKind(F f) {
  ForKinds(f, std::integer_sequence<int, HANDLE_GRAPH, HANDLE_SOUND, HANDLE_MOVIE, HANDLE_FONT,
                                    HANDLE_SURFACE2D, HANDLE_TEXTURE, HANDLE_SURFACEDATA,
                                    HANDLE_MASK, HANDLE_NETWORK, HANDLE_TEXTINPUT, HANDLE_MUSIC>{});
}

TEST(HandleLayout, EveryKindHasItsCodeSlotsAndRange) {
  struct Kind {
    int type, code, slots;
    unsigned lowest, highest;  // handles of slot 0 check 0 and slot 0xFFFF check 2047
  };
  const Kind kinds[] = {
      {HANDLE_GRAPH, 1, 32768, 0x08000000, 0x0FFFFFFF},
      {HANDLE_SOUND, 2, 4096, 0x10000000, 0x17FFFFFF},
      {HANDLE_MOVIE, 3, 100, 0x18000000, 0x1FFFFFFF},
      {HANDLE_FONT, 4, 40, 0x20000000, 0x27FFFFFF},
      {HANDLE_SURFACE2D, 5, 32768, 0x28000000, 0x2FFFFFFF},
      {HANDLE_TEXTURE, 6, 65536, 0x30000000, 0x37FFFFFF},
      {HANDLE_SURFACEDATA, 7, 65536, 0x38000000, 0x3FFFFFFF},
      {HANDLE_MASK, 8, 512, 0x40000000, 0x47FFFFFF},
      {HANDLE_NETWORK, 9, 256, 0x48000000, 0x4FFFFFFF},
      {HANDLE_TEXTINPUT, 10, 20, 0x50000000, 0x57FFFFFF},
      {HANDLE_MUSIC, 11, 256, 0x58000000, 0x5FFFFFFF},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.code);
    EXPECT_EQ(kind.type, kind.code);
    EXPECT_EQ(HandleSlotCount(kind.type), kind.slots);
    EXPECT_EQ(static_cast<unsigned>(MakeHandle(0, 0, kind.type)), kind.lowest);
    EXPECT_EQ(static_cast<unsigned>(MakeHandle(0xFFFF, 2047, kind.type)), kind.highest);
    // Slot and check occupy their own fields, and every handle is non-negative.
    const int cases[][2] = {{0, 0}, {1, 0}, {0, 1}, {0x1234, 0x5A5}, {0xFFFF, 0}, {0, 2047}};
    for (const auto& c : cases) {
      const int handle = MakeHandle(c[0], c[1], kind.type);
      EXPECT_GE(handle, 0);
      EXPECT_EQ(static_cast<unsigned>(handle),
                kind.lowest | static_cast<unsigned>(c[0]) | (static_cast<unsigned>(c[1]) << 16));
      EXPECT_EQ(HandleSlot(handle), c[0]);
      EXPECT_EQ(HandleCheckNumber(handle), c[1]);
      EXPECT_EQ(HandleType(handle), kind.type);
    }
  }
  EXPECT_EQ(HandleSlotCount(0), 0);
  EXPECT_EQ(HandleSlotCount(12), 0);
}

// For every kind: a live record in slot 2 with check number 2, slot 1 emptied, slot 3 never used.
// Each refusal step of the check is met by handles that differ from the live one only there.
TEST(HandleCheck, RefusesEachFailingStepForEveryKind) {
  ForEachKind([](auto typeConstant) {
    constexpr int kType = decltype(typeConstant)::value;
    SCOPED_TRACE(kType);
    auto table = NewTable<kType>();
    TestRecord records[3] = {};
    int handles[3];
    for (int i = 0; i < 3; ++i) handles[i] = AddHandleRecord(table.get(), &records[i]);
    ASSERT_EQ(RemoveHandleRecord(table.get(), handles[1]), &records[1]);
    const int live = handles[2];
    ASSERT_EQ(live, MakeHandle(2, 2, kType));
    ASSERT_EQ(GetHandleRecord(table.get(), live), &records[2]);

    std::vector<int> refused = {
        static_cast<int>(static_cast<unsigned>(live) | 0x80000000u),  // negative
        MakeHandle(1, 1, kType),                                      // slot emptied
        MakeHandle(3, 3, kType),                                      // slot never used
        MakeHandle(3, 2, kType),
        MakeHandle(2, 0, kType),  // wrong check numbers
        MakeHandle(2, 1, kType),
        MakeHandle(2, 3, kType),
        MakeHandle(2, 2 | 0x400, kType),
        MakeHandle(2, 2047, kType),
    };
    for (int other = 0; other < 16; ++other) {
      if (other != kType) refused.push_back(MakeHandle(2, 2, other));
    }
    const int slots = HandleSlotCount(kType);
    if (slots < 65536) {
      refused.push_back(MakeHandle(slots, 2, kType));
      refused.push_back(MakeHandle(0xFFFF, 2, kType));
    }
    if (kType == HANDLE_GRAPH || kType == HANDLE_SURFACE2D) refused.push_back(live | 0x8000);

    for (int handle : refused) {
      SCOPED_TRACE(static_cast<unsigned>(handle));
      EXPECT_EQ(GetHandleRecord(table.get(), handle), nullptr);
      EXPECT_EQ(RemoveHandleRecord(table.get(), handle), nullptr);
    }
    EXPECT_EQ(table->header.count, 2);
    EXPECT_EQ(table->header.nextSlot, 3);
    EXPECT_EQ(table->header.checkCounter, 3);
    EXPECT_EQ(GetHandleRecord(table.get(), live), &records[2]);
    EXPECT_EQ(GetHandleRecord(table.get(), handles[0]), &records[0]);
  });
}

TEST(HandleCheck, UnresetTableRefusesEverything) {
  auto table = std::make_unique<TestTable<HANDLE_GRAPH>>();
  TestRecord record{};
  EXPECT_EQ(AddHandleRecord(table.get(), &record), -1);
  EXPECT_EQ(GetHandleRecord(table.get(), MakeHandle(0, 0, HANDLE_GRAPH)), nullptr);
  EXPECT_EQ(GetHandleRecord(table.get(), 0), nullptr);
}

// Fills every kind's table to its slot count: slots are taken in order, check numbers wrap at
// 2048, a full table refuses, and once the hint has reached the end the lowest empty slot is
// taken.
TEST(HandleTable, FillsEveryKindThenReusesLowestEmptySlot) {
  ForEachKind([](auto typeConstant) {
    constexpr int kType = decltype(typeConstant)::value;
    constexpr int kSlots = HandleSlotCount(kType);
    SCOPED_TRACE(kType);
    auto table = NewTable<kType>();
    std::vector<TestRecord> records(kSlots + 3);
    std::vector<int> handles(kSlots);
    for (int i = 0; i < kSlots; ++i) {
      handles[i] = AddHandleRecord(table.get(), &records[i]);
      ASSERT_EQ(handles[i], MakeHandle(i, i % 2048, kType)) << i;
      ASSERT_EQ(table->header.nextSlot, i + 1);
    }
    EXPECT_EQ(table->header.count, kSlots);
    for (int i = 0; i < kSlots; ++i) {
      ASSERT_EQ(GetHandleRecord(table.get(), handles[i]), &records[i]) << i;
    }
    const int counter = table->header.checkCounter;
    EXPECT_EQ(counter, kSlots % 2048);
    TestRecord extra{};
    extra.header.check = 777;
    EXPECT_EQ(AddHandleRecord(table.get(), &extra), -1);
    EXPECT_EQ(extra.header.check, 777u);
    EXPECT_EQ(table->header.checkCounter, counter);
    EXPECT_EQ(table->header.count, kSlots);

    const int low = kSlots / 3, high = kSlots / 2;
    ASSERT_EQ(RemoveHandleRecord(table.get(), handles[high]), &records[high]);
    ASSERT_EQ(RemoveHandleRecord(table.get(), handles[low]), &records[low]);
    EXPECT_EQ(table->header.nextSlot, kSlots);
    EXPECT_EQ(AddHandleRecord(table.get(), &records[kSlots]), MakeHandle(low, counter, kType));
    EXPECT_EQ(AddHandleRecord(table.get(), &records[kSlots + 1]),
              MakeHandle(high, (counter + 1) % 2048, kType));
    EXPECT_EQ(AddHandleRecord(table.get(), &extra), -1);
    EXPECT_EQ(GetHandleRecord(table.get(), handles[low]), nullptr);

    // Emptying the last slot brings the hint below the end again.
    ASSERT_EQ(RemoveHandleRecord(table.get(), handles[kSlots - 1]), &records[kSlots - 1]);
    EXPECT_EQ(table->header.nextSlot, kSlots - 1);
    EXPECT_EQ(HandleSlot(AddHandleRecord(table.get(), &records[kSlots + 2])), kSlots - 1);
    EXPECT_EQ(table->header.nextSlot, kSlots);
  });
}

// A scripted run on the 20-slot kind. After every step the hint must be one past the highest
// occupied slot and the count the number of occupied slots.
TEST(HandleTable, HintFollowsHighestOccupiedSlot) {
  enum Op { kAdd, kRemove };
  struct Step {
    Op op;
    int slot;  // kAdd: the slot expected, -1 for a refusal; kRemove: the slot emptied
    int hint;
  };
  // clang-format off
  const Step script[] = {
      {kAdd, 0, 1}, {kAdd, 1, 2}, {kAdd, 2, 3}, {kAdd, 3, 4}, {kAdd, 4, 5},
      {kRemove, 2, 5},  // not the highest: the hint stays
      {kAdd, 5, 6},     // the slot at the hint, not the hole below it
      {kRemove, 5, 5},
      {kRemove, 4, 4},  // slot 3 is still occupied
      {kRemove, 3, 2},  // passes the empty slot 2
      {kAdd, 2, 3},
      {kRemove, 0, 3}, {kRemove, 1, 3},
      {kRemove, 2, 0},  // the only record
      {kAdd, 0, 1},
  };
  // clang-format on
  auto table = NewTable<HANDLE_TEXTINPUT>();
  TestRecord records[HandleSlotCount(HANDLE_TEXTINPUT)] = {};
  int handles[HandleSlotCount(HANDLE_TEXTINPUT)] = {};
  auto checkInvariants = [&] {
    int highest = -1, occupied = 0;
    for (int slot = 0; slot < HandleSlotCount(HANDLE_TEXTINPUT); ++slot) {
      if (table->slots[slot] == nullptr) continue;
      highest = slot;
      ++occupied;
      EXPECT_EQ(GetHandleRecord(table.get(), handles[slot]), &records[slot]);
    }
    EXPECT_EQ(table->header.nextSlot, highest + 1);
    EXPECT_EQ(table->header.count, occupied);
  };
  auto add = [&](int expectedSlot) {
    TestRecord* record = expectedSlot >= 0 ? &records[expectedSlot] : &records[0];
    const int handle = AddHandleRecord(table.get(), record);
    if (expectedSlot < 0) {
      EXPECT_EQ(handle, -1);
      return;
    }
    ASSERT_EQ(HandleSlot(handle), expectedSlot);
    handles[expectedSlot] = handle;
  };
  EXPECT_EQ(AddHandleRecord(table.get(), static_cast<TestRecord*>(nullptr)), -1);
  EXPECT_EQ(table->header.checkCounter, 0);
  checkInvariants();
  for (const Step& step : script) {
    SCOPED_TRACE(&step - script);
    if (step.op == kAdd) {
      add(step.slot);
    } else {
      ASSERT_EQ(RemoveHandleRecord(table.get(), handles[step.slot]), &records[step.slot]);
    }
    EXPECT_EQ(table->header.nextSlot, step.hint);
    checkInvariants();
  }
  // Fill to the end and open holes below the hint: they fill lowest first, then refusal.
  for (int slot = 1; slot < 20; ++slot) add(slot);
  EXPECT_EQ(table->header.nextSlot, 20);
  for (int slot : {11, 5, 0}) ASSERT_NE(RemoveHandleRecord(table.get(), handles[slot]), nullptr);
  checkInvariants();
  add(0);
  add(5);
  add(11);
  add(-1);
  checkInvariants();
  EXPECT_EQ(table->header.count, 20);
}

// Re-using one slot: each new record's check number is one more than the last, so the previous
// handle is refused; after 2048 records the numbers come round and the first handle names the
// newest record again.
TEST(HandleTable, CheckCounterWrapsAndStaleHandlesAreRefused) {
  auto table = NewTable<HANDLE_FONT>();
  TestRecord records[2] = {};
  const int first = AddHandleRecord(table.get(), &records[0]);
  ASSERT_EQ(first, MakeHandle(0, 0, HANDLE_FONT));
  int previous = first;
  for (int k = 1; k <= 2048; ++k) {
    TestRecord* record = &records[k % 2];
    ASSERT_EQ(RemoveHandleRecord(table.get(), previous), &records[(k - 1) % 2]) << k;
    EXPECT_EQ(table->header.nextSlot, 0);
    const int handle = AddHandleRecord(table.get(), record);
    ASSERT_EQ(handle, MakeHandle(0, k % 2048, HANDLE_FONT)) << k;
    ASSERT_EQ(record->header.check, static_cast<unsigned>(k % 2048));
    if (k < 2048) {
      ASSERT_EQ(GetHandleRecord(table.get(), first), nullptr) << k;
    }
    ASSERT_EQ(GetHandleRecord(table.get(), previous), nullptr) << k;
    ASSERT_EQ(GetHandleRecord(table.get(), handle), record) << k;
    if (k == 2047) {
      EXPECT_EQ(handle, 0x27FF0000);
    }
    previous = handle;
  }
  EXPECT_EQ(previous, first);
  EXPECT_EQ(GetHandleRecord(table.get(), first), &records[0]);
  EXPECT_EQ(table->header.checkCounter, 1);
}

// Walks the live records in slot order, then removes each one as it is visited.
TEST(HandleTable, IteratesLiveRecordsAndRemovesWhileIterating) {
  auto table = NewTable<HANDLE_MOVIE>();
  TestRecord records[10] = {};
  int handles[10];
  for (int i = 0; i < 10; ++i) {
    records[i].id = i;
    handles[i] = AddHandleRecord(table.get(), &records[i]);
  }
  for (int i : {0, 3, 4, 9}) ASSERT_NE(RemoveHandleRecord(table.get(), handles[i]), nullptr);

  std::vector<int> visited;
  for (int slot = NextHandleSlot(table.get(), 0); slot != -1;
       slot = NextHandleSlot(table.get(), slot + 1)) {
    EXPECT_EQ(HandleOfSlot(table.get(), slot), handles[slot]);
    visited.push_back(slot);
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 5, 6, 7, 8}));

  visited.clear();
  for (int slot = NextHandleSlot(table.get(), 0); slot != -1;
       slot = NextHandleSlot(table.get(), slot + 1)) {
    TestRecord* record = RemoveHandleRecord(table.get(), HandleOfSlot(table.get(), slot));
    ASSERT_NE(record, nullptr);
    visited.push_back(record->id);
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 5, 6, 7, 8}));
  EXPECT_EQ(table->header.count, 0);
  EXPECT_EQ(table->header.nextSlot, 0);
  EXPECT_EQ(NextHandleSlot(table.get(), 0), -1);
}

}  // namespace
