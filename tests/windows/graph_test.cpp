/*
 * These tests drive the graph table directly, mostly through records made without storage, and
 * check what each operation leaves in g_graphTable and in the record behind a handle. A handle
 * joins a slot index, a check number and a type code, and an operation goes ahead only if all
 * three fit a live record. The table's header carries a count, a slot hint and a check counter
 * from one call to the next, so the expected numbers depend on how many graphs a test made and
 * removed before. GraphSystemTest starts the graph system ahead of each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "graphics/draw_target.h"
#include "graphics/graph.h"
#include "graphics/graph_system.h"
#include "pelto.h"

namespace {

using GraphRecordTest = GraphSystemTest;

// Graph records alone, without storage.
int MakeRecord(int width = 8, int height = 4, int alphaChannel = 0) {
  return MakeGraphData(width, height, 1, nullptr, alphaChannel);
}

// The slot sits in the low bits and the check number starts at bit 16. The second graph therefore
// reads 0x08010001: type bits 0x08000000, check number 1, slot 1.
TEST_F(GraphRecordTest, FirstGraphsTakeSlotsFromZeroWithCountingCheckNumbers) {
  EXPECT_EQ(g_graphTable.header.count, 0);
  EXPECT_EQ(MakeRecord(), 0x08000000);
  EXPECT_EQ(MakeRecord(), 0x08010001);
  const int third = MakeRecord(5, 7);
  EXPECT_EQ(third, 0x08020002);
  const GraphData* graph = GetGraphData(third);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->handle, 0x08020002u);
  EXPECT_EQ(graph->width, 5);
  EXPECT_EQ(graph->height, 7);
  EXPECT_EQ(graph->movie, -1);
  EXPECT_EQ(graph->deletionFlag, nullptr);
  EXPECT_EQ(g_graphTable.header.count, 3);
  EXPECT_EQ(g_graphTable.header.nextSlot, 3);
}

TEST_F(GraphRecordTest, EveryOperationRefusesValuesThatAreNotLiveGraphs) {
  // With live in slot 0 and stale in slot 1, removing stale drops the hint to 1. The reuser gets
  // slot 1 again with check number 2, so only the check number tells the two handles apart.
  const int live = MakeRecord();
  const int stale = MakeRecord();
  ASSERT_EQ(RemoveGraph(stale, 0), 0);
  // The stale handle's slot is taken again by a graph with another check number.
  const int reuser = MakeRecord();
  ASSERT_EQ(HandleSlot(reuser), HandleSlot(stale));
  ASSERT_NE(reuser, stale);

  // Each value breaks one part of the handle. Several of them still point at slot 0, where live
  // is, so a lookup by slot alone would find a graph.
  const struct {
    const char* name;
    int value;
  } refused[] = {
      {"stale handle", stale},
      {"bit 31 set", static_cast<int>(0x80000000u | static_cast<unsigned>(live))},
      {"sound type code", MakeHandle(0, 0, HANDLE_SOUND)},
      {"2D surface type code", MakeHandle(0, 0, HANDLE_SURFACE2D)},
      {"bit 15 set", live | 0x8000},
      {"empty slot", MakeHandle(100, 0, HANDLE_GRAPH)},
      {"slot index only", 0},
  };
  // These start values show up stray writes: a successful registration would set flag to 0, and a
  // successful size query would replace the -1 values.
  GraphImage image{};
  std::int32_t flag = 7;
  int width = -1;
  int height = -1;
  const PixelRect rect{0, 0, 1, 1};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetGraphData(c.value), nullptr);
    EXPECT_EQ(QueryGraphSizeBody(c.value, &width, &height), -1);
    EXPECT_EQ(SetGraphDeletionFlag(c.value, &flag), -1);
    EXPECT_EQ(SetGraphFileName(c.value, "x.png"), -1);
    EXPECT_EQ(FillGraphColor(c.value, 1, 2, 3, 4), -1);
    EXPECT_EQ(WriteImageToGraph(&image, nullptr, 0, 0, c.value, 0), -1);
    EXPECT_EQ(WriteImageRectToGraph(&image, nullptr, &rect, 0, 0, c.value, 0), -1);
    EXPECT_EQ(DeriveGraphBody(0, 0, 1, 1, c.value), -1);
    EXPECT_EQ(SetDrawTargetBody(c.value), -1);
    EXPECT_EQ(RemoveGraph(c.value, 0), -1);
  }
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(g_graphTable.header.count, 2);
  EXPECT_NE(GetGraphData(live), nullptr);
  EXPECT_NE(GetGraphData(reuser), nullptr);
}

TEST_F(GraphRecordTest, HintDropsPastEmptySlotsAndFullHintFillsLowestEmptySlot) {
  std::vector<int> handles;
  for (int i = 0; i < 5; ++i) handles.push_back(MakeRecord());
  RemoveGraph(handles[2], 0);
  RemoveGraph(handles[3], 0);
  // Slot 4 is still taken, so the hint stays above it although 2 and 3 are empty. Removing 4 lets
  // it fall past 4, 3 and 2 and stop above slot 1.
  EXPECT_EQ(g_graphTable.header.nextSlot, 5);
  RemoveGraph(handles[4], 0);
  EXPECT_EQ(g_graphTable.header.nextSlot, 2);
  RemoveGraph(handles[0], 0);
  // Slot 1 still holds the hint up. The gap at slot 0 is not reused until the hint falls to it or
  // reaches the end of the table.
  EXPECT_EQ(g_graphTable.header.nextSlot, 2);
  RemoveGraph(handles[1], 0);
  EXPECT_EQ(g_graphTable.header.nextSlot, 0);
  EXPECT_EQ(g_graphTable.header.count, 0);

  // Once the hint reaches the end of the table, the lowest empty slot is taken.
  handles.clear();
  for (int i = 0; i < 32768; ++i) handles.push_back(MakeRecord(1, 1));
  EXPECT_EQ(g_graphTable.header.nextSlot, 32768);
  RemoveGraph(handles[40], 0);
  RemoveGraph(handles[7], 0);
  EXPECT_EQ(HandleSlot(MakeRecord()), 7);
  EXPECT_EQ(HandleSlot(MakeRecord()), 40);
  // 5 + 32768 + 2 graphs were made: the check counter wrapped 16 times and stands at 7.
  EXPECT_EQ(g_graphTable.header.checkCounter, 7);
  RemoveAllGraphs(0);
  EXPECT_EQ(g_graphTable.header.count, 0);
  EXPECT_EQ(g_graphTable.header.nextSlot, 0);
}

TEST_F(GraphRecordTest, FormatRequestFollowsSettingsAndArguments) {
  const int screenDepth = QueryScreenBitDepth();
  // The depth is chosen in this order: 32 when 32-bit alpha is forced, else the depth setting if
  // it is not 0, else 32 for an alpha channel, else the screen's depth. Forcing also overrides the
  // drawable and alpha test settings.
  const struct Case {
    const char* name;
    GraphSettings settings;  // on top of the defaults: use textures 1, alpha test 1
    int alphaChannel;
    int alpha, drawable, alphaTest, depth, systemMemory;
  } cases[] = {
      {"defaults", {1, 0, 0, 0, 1, 0, 0}, 0, 0, 0, 1, screenDepth, 0},
      {"alpha channel asks for 32 bits", {1, 0, 0, 0, 1, 0, 0}, 1, 1, 0, 1, 32, 0},
      {"drawable drops alpha and alpha test", {1, 0, 1, 0, 1, 0, 0}, 1, 0, 1, 0, 32, 0},
      {"depth setting wins", {1, 0, 0, 0, 1, 16, 0}, 1, 1, 0, 1, 16, 0},
      {"no alpha test, system memory", {1, 0, 0, 1, 0, 0, 0}, 0, 0, 0, 0, screenDepth, 1},
      {"forced 32-bit alpha", {1, 0, 1, 0, 1, 16, 1}, 0, 1, 0, 0, 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings are read while the graph is made, so they have to be in place before the call.
    g_graphSystem.settings = c.settings;
    GraphData* graph = nullptr;
    const int handle = MakeGraphData(4, 4, 1, &graph, c.alphaChannel);
    ASSERT_EQ(GetGraphData(handle), graph);
    // No Direct3D side: never textures.
    EXPECT_EQ(graph->texture, 0);
    EXPECT_EQ(graph->alphaChannel, c.alpha);
    EXPECT_EQ(graph->drawable, c.drawable);
    EXPECT_EQ(graph->alphaTest, c.alphaTest);
    EXPECT_EQ(graph->colorBitDepth, c.depth);
    EXPECT_EQ(graph->systemMemory, c.systemMemory);
    EXPECT_EQ(graph->forced32BitAlpha, static_cast<std::uint32_t>(c.settings.forced32BitAlpha));
  }
}

TEST_F(GraphRecordTest, DeletionFlagIsClearedOnRegistrationAndSetOnDeletion) {
  const int handle = MakeRecord();
  std::int32_t flag = 5;
  // The graph keeps the address of the flag and writes through it on deletion. The variable must
  // outlive the graph, or the registration must be withdrawn with null.
  ASSERT_EQ(SetGraphDeletionFlag(handle, &flag), 0);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(RemoveGraph(handle, 0), 0);
  EXPECT_EQ(flag, 1);

  // A cleared registration is left alone; StopGraphSystem deletes the graphs still alive.
  std::int32_t cleared = 5;
  std::int32_t kept = 5;
  const int first = MakeRecord();
  SetGraphDeletionFlag(first, &cleared);
  SetGraphDeletionFlag(first, nullptr);
  SetGraphDeletionFlag(MakeRecord(), &kept);
  StopGraphSystem();
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(g_graphTable.header.count, 0);
}

TEST_F(GraphRecordTest, FileNameKeepsTheCurrentFolderAndFitsTheRecord) {
  const int handle = MakeRecord();
  ASSERT_EQ(SetGraphFileName(handle, "data\\Vorrelback.png"), 0);
  const GraphData* graph = GetGraphData(handle);
  EXPECT_STREQ(graph->fileName, "data\\Vorrelback.png");
  char folder[MAX_PATH];
  GetCurrentDirectoryA(sizeof folder, folder);
  EXPECT_STREQ(graph->folder, folder);

  // The record holds 63 characters and the terminator, so 100 characters are cut to the first 63.
  // The pointer fetched earlier sees the new name because the record is changed in place.
  const std::string longName(100, 'n');
  ASSERT_EQ(SetGraphFileName(handle, longName.c_str()), 0);
  EXPECT_EQ(std::string(graph->fileName), longName.substr(0, 63));
  ASSERT_EQ(SetGraphFileName(handle, nullptr), 0);
  EXPECT_STREQ(graph->fileName, "");
}

TEST_F(GraphRecordTest, DeletionLogNamesTheFile) {
  const int handle = MakeRecord();
  SetGraphFileName(handle, "a.bmp");
  RemoveGraph(handle, 1);
  const auto lines = ReadLogLines();
  // back() on an empty vector is undefined, so this check has to stop the test first.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("グラフィック a.bmp の削除"), std::string::npos);
}

TEST_F(GraphRecordTest, StartAndStopLogTheirLinesAndStartTwiceDoesNothing) {
  // The fixture has already started the system, so this call returns 0 without logging. The second
  // stop behaves the same way, which is why each line is counted exactly once below.
  EXPECT_EQ(StartGraphSystem(), 0);
  EXPECT_EQ(StopGraphSystem(), 0);
  EXPECT_EQ(StopGraphSystem(), 0);
  EXPECT_EQ(SetDrawTargetBody(SCREEN_BACK), -1);
  const std::string log = ReadLogBytes();
  // Set up once (by the fixture), ended once.
  const auto count = [&](const char* text) {
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("グラフィック管理系の初期化を行います"), 1);
  EXPECT_EQ(count("３Ｄグラフィック描画機能は使用しません"), 1);
  EXPECT_EQ(count("グラフィック管理系の初期化は正常に終了しました"), 1);
  EXPECT_EQ(count("グラフィック管理系の終了処理は正常に終了しました"), 1);
}

}  // namespace
