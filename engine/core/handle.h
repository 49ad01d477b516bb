// Handles and handle tables. Every resource a caller can hold is named by a 32-bit handle:
// bits 0-15 the slot in its kind's table, bits 16-26 an 11-bit check number, bits 27-30 the
// kind's type code, bit 31 always 0. Each kind keeps one table of record pointers; a record
// takes the table's running check counter as its check number when it is added, so a handle
// kept past its record's removal is refused even after the slot is reused, until 2048 more
// records of that kind have been made.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int HANDLE_GRAPH = 1;
constexpr int HANDLE_SOUND = 2;
constexpr int HANDLE_MOVIE = 3;
constexpr int HANDLE_FONT = 4;
constexpr int HANDLE_SURFACE2D = 5;
constexpr int HANDLE_TEXTURE = 6;
constexpr int HANDLE_SURFACEDATA = 7;
constexpr int HANDLE_MASK = 8;
constexpr int HANDLE_NETWORK = 9;
constexpr int HANDLE_TEXTINPUT = 10;
constexpr int HANDLE_MUSIC = 11;

constexpr int kHandleCheckCount = 2048;  // check numbers run 0..2047, then start again at 0

// Slots of each kind's table; 0 for a value that is not a type code.
constexpr int HandleSlotCount(int type) {
  switch (type) {
    case HANDLE_GRAPH:
      return 32768;
    case HANDLE_SOUND:
      return 4096;
    case HANDLE_MOVIE:
      return 100;
    case HANDLE_FONT:
      return 40;
    case HANDLE_SURFACE2D:
      return 32768;
    case HANDLE_TEXTURE:
      return 65536;
    case HANDLE_SURFACEDATA:
      return 65536;
    case HANDLE_MASK:
      return 512;
    case HANDLE_NETWORK:
      return 256;
    case HANDLE_TEXTINPUT:
      return 20;
    case HANDLE_MUSIC:
      return 256;
    default:
      return 0;
  }
}

// Each argument is cut to the width of its field.
constexpr int MakeHandle(int slot, int check, int type) {
  const std::uint32_t high = (static_cast<std::uint32_t>(check) & 0x7FFu) |
                             ((static_cast<std::uint32_t>(type) & 0xFu) << 11);
  return static_cast<int>((static_cast<std::uint32_t>(slot) & 0xFFFFu) | (high << 16));
}
constexpr int HandleSlot(int handle) { return handle & 0xFFFF; }
constexpr int HandleCheckNumber(int handle) { return (handle >> 16) & 0x7FF; }
constexpr int HandleType(int handle) { return (handle >> 27) & 0xF; }

// The first member of every kind's record. Where a kind keeps its own handle in the record, it
// stores the value the add returned.
struct HandleRecordHeader {
  std::uint32_t check;  // 0..2047
};

struct HandleTableHeader {
  std::int32_t type;          // HANDLE_* code; 0 until the table is reset
  std::int32_t slotCount;     // 0 until the table is reset: such a table refuses everything
  std::int32_t count;         // occupied slots
  std::int32_t nextSlot;      // one past the highest occupied slot, 0 when empty
  std::int32_t checkCounter;  // check number of the next record added
};

// The procedures on a table's header and its slots (slotCount entries, null when empty).
//
// Reset empties the slots and sets the type, its slot count and zero counters.
void HandleTableReset(HandleTableHeader* table, HandleRecordHeader** slots, int type);
// Puts the record in the slot at nextSlot while that is below slotCount, else in the lowest
// empty slot; the record takes the check counter's value and the counter moves on. Returns the
// handle, or -1 (nothing changes) when the table is full or the record is null.
int HandleTableAdd(HandleTableHeader* table, HandleRecordHeader** slots,
                   HandleRecordHeader* record);
// The record the handle names, or null unless, in this order: the handle is not negative, its
// type is the table's, its slot is below slotCount, the slot is occupied, and the record's check
// number equals the handle's.
HandleRecordHeader* HandleTableFind(const HandleTableHeader* table,
                                    HandleRecordHeader* const* slots, int handle);
// Empties the slot of a handle that passes the check and returns its record, which the caller
// frees; null (nothing changes) when the check fails. When the slot was the highest occupied
// one, nextSlot drops to one past the highest slot still occupied (0 when none is).
HandleRecordHeader* HandleTableRemove(HandleTableHeader* table, HandleRecordHeader** slots,
                                      int handle);
// The lowest occupied slot at or above from, or -1. Removing the record found and asking again
// from the next slot visits every record once.
int HandleTableNextSlot(const HandleTableHeader* table, HandleRecordHeader* const* slots, int from);

// A kind's table: Record must be standard-layout and begin with a HandleRecordHeader named
// header.
template <typename Record, int Type>
struct HandleTable {
  static_assert(HandleSlotCount(Type) > 0, "not a handle type code");
  HandleTableHeader header;
  HandleRecordHeader* slots[HandleSlotCount(Type)];
};

namespace handle_detail {
template <typename Record>
Record* AsRecord(HandleRecordHeader* header) {
  static_assert(std::is_standard_layout_v<Record>, "records must be standard-layout");
  static_assert(offsetof(Record, header) == 0, "records must begin with their header");
  return reinterpret_cast<Record*>(header);
}
}  // namespace handle_detail

template <typename Record, int Type>
void ResetHandleTable(HandleTable<Record, Type>* table) {
  HandleTableReset(&table->header, table->slots, Type);
}

template <typename Record, int Type>
int AddHandleRecord(HandleTable<Record, Type>* table, Record* record) {
  return HandleTableAdd(&table->header, table->slots, record ? &record->header : nullptr);
}

template <typename Record, int Type>
Record* GetHandleRecord(const HandleTable<Record, Type>* table, int handle) {
  return handle_detail::AsRecord<Record>(HandleTableFind(&table->header, table->slots, handle));
}

template <typename Record, int Type>
Record* RemoveHandleRecord(HandleTable<Record, Type>* table, int handle) {
  return handle_detail::AsRecord<Record>(HandleTableRemove(&table->header, table->slots, handle));
}

template <typename Record, int Type>
int NextHandleSlot(const HandleTable<Record, Type>* table, int from) {
  return HandleTableNextSlot(&table->header, table->slots, from);
}

// Registers an owner's deletion flag with a record (null: the record was not found, -1): the
// flag reads 0 now and is set to 1 when the record is deleted.
template <typename Record>
int RegisterDeletionFlag(Record* record, std::int32_t* flag) {
  if (!record) return -1;
  record->deletionFlag = flag;
  if (flag) *flag = 0;
  return 0;
}

// The handle of the record in an occupied slot.
template <typename Record, int Type>
int HandleOfSlot(const HandleTable<Record, Type>* table, int slot) {
  return MakeHandle(slot, static_cast<int>(table->slots[slot]->check), Type);
}

// Runs f(handle) for every record of the table, in slot order; f may delete the record it is
// given. A table that was never reset holds nothing.
template <typename Record, int Type, typename F>
void ForEachHandle(const HandleTable<Record, Type>* table, F f) {
  if (table->header.slotCount == 0) return;
  for (int slot = NextHandleSlot(table, 0); slot != -1; slot = NextHandleSlot(table, slot + 1))
    f(HandleOfSlot(table, slot));
}
