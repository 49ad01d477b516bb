/*
 * Hands out process-heap memory uncleared and ignores a null block on return.
 */
#include <windows.h>

#include "heap.h"

void* HeapTake(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void HeapGive(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}
