// A started graph system over a real DirectDraw object, with a fresh log in a temporary folder.
// Windows builds only.
#pragma once
#include <gtest/gtest.h>

#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/surface2d.h"
#include "draw2d/surface_data.h"
#include "graphics/graph.h"
#include "graphics/graph_system.h"
#include "log_fixture.h"
#include "system/screen_mode.h"
#include "test_display.h"

class GraphSystemTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    ASSERT_TRUE(OpenTestDisplay());
    ResetHandleTable(&g_surfaceData);
    ResetHandleTable(&g_surface2D);
    StartGraphSystem();
  }
  void TearDown() override {
    StopGraphSystem();
    CloseTestDisplay();
    LogFileTest::TearDown();
  }
};
