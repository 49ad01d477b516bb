// Any display fixture with the Direct3D side brought up: tests run on the 16- and 32-bit
// screens and are skipped on the 8-bit one, where Direct3D stays off. A fixture built on it
// returns from its own SetUp when HasFatalFailure() or IsSkipped(). Windows builds only.
#pragma once
#include <gtest/gtest.h>

#include "graphics/graph.h"
#include "image/color_format.h"

template <typename DisplayFixture>
class With3D : public DisplayFixture {
 protected:
  bool Use3D() const override { return true; }
  void SetUp() override {
    DisplayFixture::SetUp();
    if (this->HasFatalFailure()) return;
    if (g_screenColorFormat.ColorBitDepth == 8)
      GTEST_SKIP() << "Direct3D renders at 16 and 32 bits";
    ASSERT_TRUE(g_graphSystem.drawing3D) << "Direct3D did not come up";
  }
};
