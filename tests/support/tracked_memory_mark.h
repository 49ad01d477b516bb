// The tracker's totals at one moment, for tests that check everything they took went back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "core/memory.h"

struct TrackedMemoryMark {
  std::int32_t blocks = g_tracker.blockCount;
  std::int32_t size = g_tracker.totalSize;

  void ExpectReturned() const {
    EXPECT_EQ(g_tracker.blockCount, blocks) << "tracked blocks left allocated";
    EXPECT_EQ(g_tracker.totalSize, size);
  }
};
