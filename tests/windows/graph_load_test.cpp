// Graphs loaded from picture files and from memory, and their reload after the surfaces were
// lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/memory.h"
#include "core/stream.h"
#include "graph_fixture.h"
#include "graph_surface.h"
#include "graphics/graph_load.h"
#include "graphics/graph_restore.h"
#include "graphics/graph_system.h"
#include "image_bytes.h"
#include "surface_pixels.h"

namespace {

using GraphLoadTest = GraphSystemTest;

struct Rgb {
  int r, g, b;
};

using PixelFunction = Rgb (*)(int x, int y);

// Red grows along x and green along y, so a shifted or mirrored picture does not match. The values
// fit a byte for the small pictures used here: (5, 3) gives 55, 67 and 8.
Rgb Pattern(int x, int y) { return {10 * x + 5, 20 * y + 7, x + y}; }
Rgb Other(int x, int y) { return {200 - x, 100 + y, 50}; }
// An alpha picture's red channel is the alpha.
Rgb AlphaRamp(int x, int y) { return {x * 40 + y * 3, 0, 0}; }

// A top-down 24-bit BMP.
Bytes Bmp24(int width, int height, PixelFunction pixel) {
  BmpFields fields;
  fields.width = width;
  // A negative height marks the rows of a BMP as stored from the top down, so row y of the data is
  // row y of the picture.
  fields.height = -height;
  fields.bitCount = 24;
  const int rowBytes = width * 3;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 has 15 bytes of colour in a row of
  // 16. The callback is asked for byte i of row y, which belongs to pixel i / 3, with blue first
  // and red last.
  fields.pixels = MakeRows(height, rowBytes, (rowBytes + 3) / 4 * 4, [&](int y, int i) {
    const Rgb c = pixel(i / 3, y);
    const int channel = i % 3;
    return static_cast<std::uint32_t>(channel == 0 ? c.b : channel == 1 ? c.g : c.r);
  });
  return MakeBmp(fields);
}

void WriteFileBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream file(name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The graph shows pixel(x + dx, y + dy) at (x, y), read from its piece of the shared surface.
::testing::AssertionResult Shows(int graph, PixelFunction pixel, int dx = 0, int dy = 0,
                                 bool mirrored = false, int pictureWidth = 0) {
  const GraphData* record = GetGraphData(graph);
  // This null check also covers a graph that has no surface, before the record's size is used
  // below.
  const SurfaceData* data = GraphSurfaceData(graph);
  if (!data) return ::testing::AssertionFailure() << "no surface";
  const Surface2D* piece = GraphPiece(graph);
  const SurfacePixels pixels = ReadSurface(data->surface);
  for (int y = 0; y < record->height; ++y)
    for (int x = 0; x < record->width; ++x) {
      // A mirrored graph shows the picture's columns from right to left, so pictureWidth has to be
      // given with it: at width 5, column 0 shows column 4.
      const int px = mirrored ? pictureWidth - 1 - (x + dx) : x + dx;
      const Rgb c = pixel(px, y + dy);
      // The expected colour goes through the screen format as well, because a screen with fewer
      // bits per channel does not keep the 24-bit values exactly.
      const std::uint32_t expected = MakeColorInFormat(&g_screenColorFormat, c.r, c.g, c.b);
      // The piece's source offset is added because a derived graph starts somewhere inside the
      // surface it shares.
      const std::uint32_t actual = pixels(piece->sourceX + x, piece->sourceY + y);
      if (actual != expected)
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << actual << ", not " << expected;
    }
  return ::testing::AssertionSuccess();
}

int CountLines(const std::vector<std::string>& lines, const std::string& needle) {
  int count = 0;
  // The comparison adds 0 or 1, so a line that holds the text twice still counts once.
  for (const std::string& line : lines) count += line.find(needle) != std::string::npos;
  return count;
}

std::string CurrentFolder() {
  char folder[kFolderBufferSize] = "";
  g_stream.fileAccess.getFolder(folder);
  return folder;
}

TEST_F(GraphLoadTest, APictureFileBecomesAGraphThatRemembersItsFile) {
  WriteFileBytes("pic.bmp", Bmp24(5, 3, Pattern));
  const int graph = LoadGraphFromFileBody("pic.bmp");
  ASSERT_NE(graph, -1);
  const GraphData* record = GetGraphData(graph);
  EXPECT_EQ(record->width, 5);
  EXPECT_EQ(record->height, 3);
  EXPECT_EQ(record->alphaChannel, 0);
  EXPECT_STREQ(record->fileName, "pic.bmp");
  EXPECT_EQ(std::string(record->folder), CurrentFolder());
  EXPECT_TRUE(Shows(graph, Pattern));
}

TEST_F(GraphLoadTest, AnAlphaFileBesideThePictureGivesTheGraphItsAlpha) {
  WriteFileBytes("pic.bmp", Bmp24(5, 3, Pattern));
  // The alpha picture is found by its name alone: the load is given pic.bmp and picks up pic_a.bmp
  // from the same folder.
  WriteFileBytes("pic_a.bmp", Bmp24(5, 3, AlphaRamp));
  const int graph = LoadGraphFromFileBody("pic.bmp");
  ASSERT_NE(graph, -1);
  EXPECT_EQ(GetGraphData(graph)->alphaChannel, 1);
  const SurfaceData* data = GraphSurfaceData(graph);
  ASSERT_NE(data->alphaBlock, nullptr);
  // The alpha block holds one byte per pixel with rows alphaPitch bytes apart, so pixel (x, y) is
  // at y * alphaPitch + x. At (4, 2) the ramp gives 166.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(data->alphaBlock[y * data->alphaPitch + x], AlphaRamp(x, y).r) << x << "," << y;
  EXPECT_TRUE(Shows(graph, Pattern));
}

TEST_F(GraphLoadTest, AnAlphaPictureOfAnotherSizeFailsTheLoadAndKeepsNothing) {
  WriteFileBytes("pic.bmp", Bmp24(5, 3, Pattern));
  WriteFileBytes("pic_a.bmp", Bmp24(4, 3, AlphaRamp));
  // The count of tracked blocks is taken before the load, so that an equal count afterwards shows
  // that a failed load gave back the memory it took.
  const int blocks = g_tracker.blockCount;
  EXPECT_EQ(LoadGraphFromFileBody("pic.bmp"), -1);
  EXPECT_EQ(g_graphTable.header.count, 0);
  EXPECT_EQ(g_tracker.blockCount, blocks);
}

TEST_F(GraphLoadTest, AFileNoDecoderTakesIsRefusedAndKeepsNothing) {
  WriteFileBytes("junk.bin", Bytes(100, 0x5A));
  const int blocks = g_tracker.blockCount;
  // The two failures are told apart in the log: a file that exists but does not decode is reported
  // as a failed load, and an absent one as not there. Each is logged once.
  EXPECT_EQ(LoadGraphFromFileBody("junk.bin"), -1);
  EXPECT_EQ(LoadGraphFromFileBody("missing.png"), -1);
  EXPECT_EQ(g_graphTable.header.count, 0);
  EXPECT_EQ(g_tracker.blockCount, blocks);
  const std::vector<std::string> lines = ReadLogLines();
  EXPECT_EQ(CountLines(lines, "右記のグラフィックファイルのロードに失敗しました：junk.bin"), 1);
  EXPECT_EQ(CountLines(lines, "グラフィックファイル missing.png がありません"), 1);
}

TEST_F(GraphLoadTest, APictureInMemoryBecomesAGraphWithoutAFileName) {
  const Bytes picture = Bmp24(4, 2, Pattern);
  const Bytes alpha = Bmp24(4, 2, AlphaRamp);
  const Bytes junk(64, 0x33);
  const int size = static_cast<int>(picture.size());

  const int plain = CreateGraphFromBufferBody(picture.data(), size, nullptr, 0, 1, 0);
  ASSERT_NE(plain, -1);
  EXPECT_STREQ(GetGraphData(plain)->fileName, "");
  EXPECT_EQ(GetGraphData(plain)->alphaChannel, 0);
  EXPECT_TRUE(Shows(plain, Pattern));

  // The alpha comes as a second picture in memory, with its own size in bytes. The check below
  // reads (3, 1), where the ramp gives 3 * 40 + 3 = 123.
  const int withAlpha = CreateGraphFromBufferBody(picture.data(), size, alpha.data(),
                                                  static_cast<int>(alpha.size()), 1, 0);
  ASSERT_NE(withAlpha, -1);
  EXPECT_EQ(GetGraphData(withAlpha)->alphaChannel, 1);
  EXPECT_EQ(
      GraphSurfaceData(withAlpha)->alphaBlock[1 * GraphSurfaceData(withAlpha)->alphaPitch + 3],
      AlphaRamp(3, 1).r);

  // An alpha picture that does not decode is no alpha picture.
  const int badAlpha = CreateGraphFromBufferBody(picture.data(), size, junk.data(), 64, 1, 0);
  ASSERT_NE(badAlpha, -1);
  EXPECT_EQ(GetGraphData(badAlpha)->alphaChannel, 0);

  // The last argument asks for a mirrored picture. The record remembers it in reversed, and Shows
  // needs the picture width of 4 to turn the columns round.
  const int mirrored = CreateGraphFromBufferBody(picture.data(), size, nullptr, 0, 1, 1);
  ASSERT_NE(mirrored, -1);
  EXPECT_EQ(GetGraphData(mirrored)->reversed, 1u);
  EXPECT_TRUE(Shows(mirrored, Pattern, 0, 0, true, 4));

  // Counted after the good loads, whose graphs are still alive, so that the three refusals are
  // measured alone: data that does not decode, a null pointer and a size of 0.
  const int blocks = g_tracker.blockCount;
  EXPECT_EQ(CreateGraphFromBufferBody(junk.data(), 64, nullptr, 0, 1, 0), -1);
  EXPECT_EQ(CreateGraphFromBufferBody(nullptr, 64, nullptr, 0, 1, 0), -1);
  EXPECT_EQ(CreateGraphFromBufferBody(picture.data(), 0, nullptr, 0, 1, 0), -1);
  EXPECT_EQ(g_tracker.blockCount, blocks);
}

TEST_F(GraphLoadTest, TheRestoreReloadsFileGraphsAndSkipsGraphsFromMemory) {
  WriteFileBytes("pic.bmp", Bmp24(6, 4, Pattern));
  const Bytes other = Bmp24(6, 4, Other);
  const int fromFile = LoadGraphFromFileBody("pic.bmp");
  // A second graph of the same file, made directly after the first, lets the end of the test check
  // that one decoding serves both.
  const int again = LoadGraphFromFileBody("pic.bmp");
  // The derived graph shows 3 x 2 pixels of the first one from (2, 1), so it comes back when the
  // shared surface is filled again.
  const int derived = DeriveGraphBody(2, 1, 3, 2, fromFile);
  const int fromMemory =
      CreateGraphFromBufferBody(other.data(), static_cast<int>(other.size()), nullptr, 0, 1, 0);
  ASSERT_NE(derived, -1);
  ASSERT_NE(fromMemory, -1);
  // The surfaces are painted black first, so a picture seen afterwards must have come from the
  // reload and not from what was left there. The derived graph has no fill of its own because it
  // shares the surface of fromFile.
  for (int graph : {fromFile, again, fromMemory}) FillGraphColor(graph, 0, 0, 0, 0);

  SetGraphRestoreCallback(nullptr);
  // Nothing else is called before the pictures are checked, so with no callback set this call also
  // does the reloading.
  ASSERT_EQ(MarkGraphsLost(), 0);

  EXPECT_TRUE(Shows(fromFile, Pattern));
  EXPECT_TRUE(Shows(again, Pattern));
  EXPECT_TRUE(Shows(derived, Pattern, 2, 1));
  EXPECT_EQ(GetGraphData(fromFile)->lost, 0);
  EXPECT_EQ(GetGraphData(derived)->lost, 0);
  // The graph from memory keeps its record and whatever its surface holds.
  EXPECT_EQ(GetGraphData(fromMemory)->lost, 1);
  EXPECT_EQ(GraphSurfaceData(fromMemory) != nullptr, true);
  EXPECT_FALSE(Shows(fromMemory, Other));
  // Graphs of one file one after the other need one decoding.
  const std::vector<std::string> lines = ReadLogLines();
  EXPECT_EQ(CountLines(lines, "グラフィックを復帰します"), 1);
  EXPECT_EQ(CountLines(lines, "ファイル:pic.bmp をロードします"), 1);
}

TEST_F(GraphLoadTest, TheRestoreLoadsFromTheRememberedFolderAndComesBack) {
  CreateDirectoryA("sub", nullptr);
  WriteFileBytes("sub\\pic.bmp", Bmp24(3, 3, Pattern));
  const std::string start = CurrentFolder();
  ASSERT_TRUE(g_stream.fileAccess.setFolder("sub"));
  const int graph = LoadGraphFromFileBody("pic.bmp");
  ASSERT_NE(graph, -1);
  // The current folder is moved back before the restore. The bare name pic.bmp is then not in the
  // current folder, and the reload has to go through the folder kept in the record.
  ASSERT_TRUE(g_stream.fileAccess.setFolder(start.c_str()));
  FillGraphColor(graph, 0, 0, 0, 0);
  GetGraphData(graph)->lost = 1;
  RestoreGraphs();
  EXPECT_TRUE(Shows(graph, Pattern));
  EXPECT_EQ(CurrentFolder(), start);
}

// A name or folder that does not fit its field is not reloaded under the cut name, which may
// be another file or none.
TEST_F(GraphLoadTest, ANameOrFolderCutToItsFieldIsNotReloaded) {
  // The name field holds 63 characters and the terminator, so 63 is the longest name kept whole.
  // 64 and 65 lie just past that limit and 200 lies far past it.
  for (const std::size_t length : {63u, 64u, 65u, 200u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".bmp";
    const std::string cut = name.substr(0, 63);
    WriteFileBytes(name, Bmp24(3, 2, Pattern));
    // A different picture is put under the cut name. A reload that trusted the cut name would find
    // a real file and show Other, which the checks below would catch.
    if (cut != name) WriteFileBytes(cut, Bmp24(3, 2, Other));
    const int graph = LoadGraphFromFileBody(name.c_str());
    ASSERT_NE(graph, -1);
    FillGraphColor(graph, 0, 0, 0, 0);
    GetGraphData(graph)->lost = 1;
    RestoreGraphs();
    // The lost mark is cleared even when the name was cut and nothing was reloaded; the graph then
    // stays black.
    EXPECT_EQ(GetGraphData(graph)->lost, 0);
    EXPECT_EQ(Shows(graph, Pattern), length == 63);
    EXPECT_FALSE(Shows(graph, Other));
    // The graph and both files go before the next length, because the longer names share their
    // leading characters and may be cut to a name used earlier.
    RemoveGraph(graph, 0);
    std::remove(name.c_str());
    std::remove(cut.c_str());
  }

  // A current folder longer than the folder field.
  static std::string reported;
  // Three characters for the drive and kFolderBufferSize - 5 more make kFolderBufferSize - 2, so
  // the text and its terminator still fit a buffer of kFolderBufferSize.
  reported = "C:\\" + std::string(kFolderBufferSize - 5, 'f');
  const FileAccessFunctions saved = g_stream.fileAccess;
  g_stream.fileAccess.getFolder = [](char* buffer) {
    std::memcpy(buffer, reported.c_str(), reported.size() + 1);
    return static_cast<int>(reported.size());
  };
  WriteFileBytes("pic.bmp", Bmp24(3, 2, Pattern));
  const int graph = LoadGraphFromFileBody("pic.bmp");
  // The real functions are put back before the assertion, which could leave the test early, and
  // before the restore, which then runs with the true current folder.
  g_stream.fileAccess = saved;
  ASSERT_NE(graph, -1);
  FillGraphColor(graph, 0, 0, 0, 0);
  GetGraphData(graph)->lost = 1;
  RestoreGraphs();
  EXPECT_EQ(GetGraphData(graph)->lost, 0);
  EXPECT_FALSE(Shows(graph, Pattern));
  EXPECT_EQ(CountLines(ReadLogLines(), "をロードします"), 1);  // the 63-character name alone
}

TEST_F(GraphLoadTest, AFileThatWentAwayLeavesTheGraphValid) {
  WriteFileBytes("gone.bmp", Bmp24(3, 2, Pattern));
  const int graph = LoadGraphFromFileBody("gone.bmp");
  ASSERT_NE(graph, -1);
  // The file is deleted only after the load, so the record still names it and the restore has to
  // cope with its absence.
  ASSERT_EQ(std::remove("gone.bmp"), 0);
  GetGraphData(graph)->lost = 1;
  RestoreGraphs();
  ASSERT_NE(GetGraphData(graph), nullptr);
  EXPECT_EQ(GetGraphData(graph)->lost, 0);
  EXPECT_EQ(CountLines(ReadLogLines(), "ファイル:gone.bmp がロードできませんでした"), 1);
}

TEST_F(GraphLoadTest, AGraphFromAMirroredLoadComesBackMirrored) {
  WriteFileBytes("pic.bmp", Bmp24(5, 2, Pattern));
  // The mirroring has to be remembered in the record, since the file itself holds the picture
  // unmirrored and the restore reads that file again.
  const int graph = LoadGraphCore("pic.bmp", 1, 1, 0);
  ASSERT_NE(graph, -1);
  EXPECT_TRUE(Shows(graph, Pattern, 0, 0, true, 5));
  FillGraphColor(graph, 0, 0, 0, 0);
  GetGraphData(graph)->lost = 1;
  RestoreGraphs();
  EXPECT_TRUE(Shows(graph, Pattern, 0, 0, true, 5));
}

TEST_F(GraphLoadTest, LostSurfacesOfOneGraphAreRestoredInPlace) {
  const int graph = CreateGraph(4, 4, 0, 0);
  EXPECT_EQ(RestoreLostGraph(graph), 0);
  EXPECT_EQ(RestoreLostGraph(-1), -1);
  // The handle after the only graph made here has no graph behind it and is refused like a
  // negative one.
  EXPECT_EQ(RestoreLostGraph(graph + 1), -1);
}

TEST_F(GraphLoadTest, AGraphMadeBeforeTheGraphSystemStartsIsAProperGraph) {
  StopGraphSystem();
  // The zeroed table stands for static memory before any set-up, so creating the graph has to
  // prepare the table by itself.
  std::memset(&g_graphTable, 0, sizeof g_graphTable);  // as at program start
  const int blocks = g_tracker.blockCount;
  const int graph = CreateGraph(4, 4, 0, 0);
  // The bits from 27 up hold the kind of handle, here 1, and the low bits are 0 for the first slot
  // of the table.
  ASSERT_EQ(graph, 0x08000000);
  EXPECT_EQ(GetGraphData(graph)->handle, 0x08000000u);
  EXPECT_EQ(GraphPiece(graph)->owner, graph);
  ASSERT_EQ(RemoveGraph(graph, 0), 0);
  EXPECT_EQ(g_tracker.blockCount, blocks);
}

}  // namespace
