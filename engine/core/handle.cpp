/*
 * Keeps records in a slot array and issues handles that are validated again on lookup and removal.
 * Occupied slots all lie below nextSlot, which lets adding append without a search and lets scans
 * stop early.
 */
#include "core/handle.h"

void HandleTableReset(HandleTableHeader* table, HandleRecordHeader** slots, int type) {
  const int slotCount = HandleSlotCount(type);
  for (int i = 0; i < slotCount; ++i) slots[i] = nullptr;
  table->type = type;
  table->slotCount = slotCount;
  table->count = 0;
  table->nextSlot = 0;
  table->checkCounter = 0;
}

int HandleTableAdd(HandleTableHeader* table, HandleRecordHeader** slots,
                   HandleRecordHeader* record) {
  if (record == nullptr || table->count >= table->slotCount) return -1;
  int slot = table->nextSlot;
  // The top has been reached, so a gap left by a removal is reused.
  if (slot >= table->slotCount) {
    slot = 0;
    while (slot < table->slotCount && slots[slot] != nullptr) ++slot;
    if (slot == table->slotCount) return -1;
  }
  record->check = static_cast<std::uint32_t>(table->checkCounter);
  table->checkCounter = (table->checkCounter + 1) % kHandleCheckCount;
  slots[slot] = record;
  ++table->count;
  // Only an append moves the mark; filling a gap leaves it at slotCount.
  if (slot == table->nextSlot) ++table->nextSlot;
  return MakeHandle(slot, static_cast<int>(record->check), table->type);
}

HandleRecordHeader* HandleTableFind(const HandleTableHeader* table,
                                    HandleRecordHeader* const* slots, int handle) {
  // The type mask drops bit 31, so a negative value could otherwise pass as a valid handle.
  if (handle < 0) return nullptr;
  if (HandleType(handle) != table->type) return nullptr;
  const int slot = HandleSlot(handle);
  // The slot field reaches 65535, beyond the array of a smaller table.
  if (slot >= table->slotCount) return nullptr;
  HandleRecordHeader* record = slots[slot];
  if (record == nullptr) return nullptr;
  if (static_cast<int>(record->check) != HandleCheckNumber(handle)) return nullptr;
  return record;
}

HandleRecordHeader* HandleTableRemove(HandleTableHeader* table, HandleRecordHeader** slots,
                                      int handle) {
  HandleRecordHeader* record = HandleTableFind(table, slots, handle);
  if (record == nullptr) return nullptr;
  const int slot = HandleSlot(handle);
  slots[slot] = nullptr;
  --table->count;
  // With slots 0 and 3 occupied, removing 3 walks back over 2 and 1, and nextSlot becomes 1.
  if (slot == table->nextSlot - 1) {
    int next = slot;
    while (next > 0 && slots[next - 1] == nullptr) --next;
    table->nextSlot = next;
  }
  return record;
}

int HandleTableNextSlot(const HandleTableHeader* table, HandleRecordHeader* const* slots,
                        int from) {
  for (int slot = from < 0 ? 0 : from; slot < table->nextSlot; ++slot) {
    if (slots[slot] != nullptr) return slot;
  }
  return -1;
}
