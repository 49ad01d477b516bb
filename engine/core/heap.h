// The process heap, as the tracker takes it: the Windows back end uses HeapAlloc and HeapFree on
// GetProcessHeap(), the host back end the C library.
#pragma once
#include <cstddef>

void* HeapTake(std::size_t size);
void HeapGive(void* block);
