// Host back end of the process heap: the C library.
#include <cstdlib>

#include "heap.h"

void* HeapTake(std::size_t size) { return std::malloc(size); }

void HeapGive(void* block) { std::free(block); }
