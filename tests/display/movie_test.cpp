// Movies playing into graphs: a file no picture decoder takes plays through DirectShow into the
// graph made for it, on the 2D side (a 2D surface) and on the Direct3D side (texture pieces).
// The movie (movie_data.cmake) is 20 uncompressed frames at 10 a second: five each of red,
// green, blue and white. The frames come back exactly from the file; a colour is recognised
// within 48 units a channel, which covers the 16-bit screen's dropped low bits (up to 7 units)
// and the 8-bit screen's nearest palette entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/memory.h"
#include "direct3d_fixture.h"
#include "display_fixture.h"
#include "draw2d/display.h"
#include "draw3d/direct3d.h"
#include "graphics/flip.h"
#include "graphics/graph_load.h"
#include "graphics/movie.h"
#include "graphics/movie_data.h"
#include "graphics/movie_rules.h"
#include "pelto.h"
#include "surface_pixels.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_target.h"
#include "system/graphics_restore.h"
#include "tracked_memory_mark.h"
#include "wait_for.h"

namespace {

// The movie's colours in the order they play; -1 for none of them.
constexpr int kColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
constexpr int kWhite = 3;

int ColourIndex(std::uint32_t pixel) {
  int r = 0, g = 0, b = 0;
  if (SplitColor(pixel, &r, &g, &b) == -1) return -1;
  for (int i = 0; i < 4; ++i)
    if (std::abs(r - kColours[i][0]) <= 48 && std::abs(g - kColours[i][1]) <= 48 &&
        std::abs(b - kColours[i][2]) <= 48)
      return i;
  return -1;
}

std::string TestMoviePath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of("\\/") + 1) + "movie.avi";
}

class MovieTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
    mark_ = TrackedMemoryMark{};
  }
  void TearDown() override {
    for (int graph : graphs_) RemoveGraph(graph, 0);
    EXPECT_EQ(CountMovies(), 0);
    DisplayTest::TearDown();
  }

  int LoadMovie(int option = 0) {
    const int graph = LoadGraphCore(TestMoviePath().c_str(), 1, 0, option);
    if (graph != -1) graphs_.push_back(graph);
    return graph;
  }
  void Remove(int graph) {
    RemoveGraph(graph, 0);
    std::erase(graphs_, graph);
  }
  MovieData* Movie(int graph) { return GetMovieData(GetGraphData(graph)->movie); }

  // The colour the graph shows when drawn at the top left of the back screen: its first and
  // last pixels must agree.
  int Drawn(int graph) {
    PutGraphBody(0, 0, graph, 0);
    FlushDrawing3D();
    const int first = BackPixelColour(0, 0);
    return BackPixelColour(63, 47) == first ? first : -1;
  }
  static int BackPixelColour(int x, int y) {
    std::uint32_t value;
    return ReadSurfacePixel(g_display.back, x, y, &value) ? ColourIndex(value) : -1;
  }
  // Draws the graph until it shows a colour satisfying done; the colours seen, each once.
  template <typename Done>
  std::vector<int> DrawUntil(int graph, Done done) {
    std::vector<int> seen;
    WaitFor([&] {
      const int colour = Drawn(graph);
      if (colour != -1 && (seen.empty() || seen.back() != colour)) seen.push_back(colour);
      Sleep(5);
      return colour != -1 && done(colour);
    });
    return seen;
  }

  std::vector<int> graphs_;
  TrackedMemoryMark mark_;
};

template <typename Side>
class MoviePlayback : public Side {
 protected:
  bool Textures() const { return this->Use3D(); }
};

struct SideNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MovieTest> ? "Surface2D" : "Textures";
  }
};
using Sides = ::testing::Types<MovieTest, With3D<MovieTest>>;
TYPED_TEST_SUITE(MoviePlayback, Sides, SideNames);

TYPED_TEST(MoviePlayback, FramesPlayInOrderAndTheLastStays) {
  const int graph = this->LoadMovie();
  ASSERT_NE(graph, -1);
  const GraphData* record = GetGraphData(graph);
  EXPECT_EQ(record->texture, this->Textures() ? 1 : 0);
  EXPECT_EQ(record->width, 64);
  EXPECT_EQ(record->height, 48);
  ASSERT_NE(this->Movie(graph), nullptr);
  EXPECT_EQ(HandleType(record->movie), HANDLE_MOVIE);
  EXPECT_EQ(CountMovies(), 1);
  EXPECT_EQ(this->Movie(graph)->playing, 0);  // opened, not running yet

  PlayAllMovies();
  MovieData* movie = this->Movie(graph);
  EXPECT_EQ(movie->playing, 1);

  // Drawn again right after a copy, before the next present: no second copy within 18 ms. (When
  // the machine is too slow to draw again within the 18 ms the check says nothing.)
  const std::uint32_t before = movie->lastUpdateTime;
  ASSERT_TRUE(WaitFor([&] {
    this->Drawn(graph);
    return movie->lastUpdateTime != before;
  }));
  const std::uint32_t copiedAt = movie->lastUpdateTime;
  const std::uint64_t stamp = movie->lastUpdateStamp;
  this->Drawn(graph);
  if (GetTimeMs() - copiedAt < kMovieFrameIntervalMs && GetPresentCountBody() == stamp) {
    EXPECT_EQ(movie->lastUpdateTime, copiedAt);
  }

  const std::vector<int> seen = this->DrawUntil(graph, [](int c) { return c == kWhite; });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), kWhite);
  EXPECT_GE(seen.size(), 2u) << "the frames did not advance";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "frames out of order";

  // At the end of the stream the movie stops and the graph keeps the last frame.
  EXPECT_TRUE(WaitFor([&] {
    this->Drawn(graph);
    Sleep(5);
    return movie->playing == 0;
  }));
  EXPECT_EQ(this->Drawn(graph), kWhite);
  EXPECT_EQ(this->Drawn(graph), kWhite);
}

TYPED_TEST(MoviePlayback, DeactivationPausesAndActivationPlaysOn) {
  const int graph = this->LoadMovie();
  ASSERT_NE(graph, -1);
  PlayAllMovies();
  this->DrawUntil(graph, [](int c) { return c >= 1; });
  PauseAllMovies();
  MovieData* movie = this->Movie(graph);
  EXPECT_EQ(movie->playing, 0);
  const int pausedAt = this->Drawn(graph);
  STREAM_TIME before = 0;
  movie->multiMediaStream->GetTime(&before);
  // Longer than one colour lasts: a running movie would have moved on.
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(this->Drawn(graph), pausedAt);
    Sleep(10);
  }
  STREAM_TIME after = 0;
  movie->multiMediaStream->GetTime(&after);
  EXPECT_LT(after - before, 1000000) << "the stream ran on while paused";

  PlayAllMovies();
  EXPECT_EQ(movie->playing, 1);
  const std::vector<int> seen = this->DrawUntil(graph, [](int c) { return c == kWhite; });
  ASSERT_FALSE(seen.empty());
  EXPECT_GE(seen.front(), pausedAt) << "playing went back";
  EXPECT_EQ(seen.back(), kWhite);
}

TYPED_TEST(MoviePlayback, ARebuiltDisplayPlaysOnFromTheSavedPosition) {
  const int graph = this->LoadMovie();
  ASSERT_NE(graph, -1);
  PlayAllMovies();
  const std::vector<int> before = this->DrawUntil(graph, [](int c) { return c >= 1; });
  ASSERT_FALSE(before.empty());
  MovieData* movie = this->Movie(graph);

  // The window's answer to a display change it can follow.
  ASSERT_EQ(ReleaseAllMovieStreams(), 0);
  EXPECT_FALSE(MovieStreamsOpen(movie));
  EXPECT_GT(movie->savedPosition, 0);
  EXPECT_EQ(this->Movie(graph), movie);  // the record and its handle stay
  ReadScreenColorFormat();
  ASSERT_EQ(RestoreGraphics(), 0);
  PlayAllMovies();

  EXPECT_TRUE(MovieStreamsOpen(movie));
  EXPECT_EQ(movie->playing, 1);
  const std::vector<int> after = this->DrawUntil(graph, [](int c) { return c == kWhite; });
  ASSERT_FALSE(after.empty());
  EXPECT_GE(after.front(), before.back()) << "the movie started again from the beginning";
  EXPECT_EQ(after.back(), kWhite);
}

// The restore that a full-screen program runs when it is activated again rebuilds the display
// on a new DirectDraw object: the movies' streams are opened again on that object.
TYPED_TEST(MoviePlayback, ARestoreReopensTheStreamsOnTheNewDirectDraw) {
  const int graph = this->LoadMovie();
  ASSERT_NE(graph, -1);
  PlayAllMovies();
  ASSERT_FALSE(this->DrawUntil(graph, [](int c) { return c >= 1; }).empty());
  MovieData* movie = this->Movie(graph);
  ASSERT_EQ(RestoreGraphics(), 0);
  PlayAllMovies();
  IDirectDraw4* current = nullptr;
  ASSERT_TRUE(SUCCEEDED(g_display.directDraw->QueryInterface(
      IID_IDirectDraw4, reinterpret_cast<void**>(&current))));
  EXPECT_EQ(movie->directDraw4, current);
  current->Release();
  const std::vector<int> after = this->DrawUntil(graph, [](int c) { return c == kWhite; });
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), kWhite);
}

// A movie whose file went away cannot be opened again; the movies after it still are.
TYPED_TEST(MoviePlayback, AMovieThatCannotBeReopenedLeavesTheOthersPlaying) {
  ASSERT_TRUE(CopyFileA(TestMoviePath().c_str(), "gone.avi", FALSE));
  const int gone = LoadGraphCore("gone.avi", 1, 0, 0);
  ASSERT_NE(gone, -1);
  this->graphs_.push_back(gone);
  const int kept = this->LoadMovie();
  ASSERT_NE(kept, -1);
  ASSERT_EQ(ReleaseAllMovieStreams(), 0);
  ASSERT_TRUE(DeleteFileA("gone.avi"));
  EXPECT_EQ(ReopenAllMovies(), -1);
  EXPECT_FALSE(MovieStreamsOpen(this->Movie(gone)));
  EXPECT_TRUE(MovieStreamsOpen(this->Movie(kept)));
}

TYPED_TEST(MoviePlayback, ClosingAndRemovingReleaseTheMovie) {
  const int first = this->LoadMovie();
  const int second = this->LoadMovie();
  ASSERT_NE(first, -1);
  ASSERT_NE(second, -1);
  EXPECT_EQ(CountMovies(), 2);
  const int firstMovie = GetGraphData(first)->movie;
  const int secondMovie = GetGraphData(second)->movie;
  PlayAllMovies();

  ASSERT_EQ(CloseMovieOfGraph(first), 0);
  EXPECT_EQ(GetMovieData(firstMovie), nullptr);
  EXPECT_EQ(CountMovies(), 1);
  EXPECT_EQ(CloseMovieOfGraph(first), 0);  // nothing left to close
  EXPECT_EQ(UpdateMovieFrame(first), 0);
  EXPECT_EQ(PutGraphBody(0, 0, first, 0), 0);  // the graph itself stays drawable

  this->Remove(second);
  EXPECT_EQ(GetMovieData(secondMovie), nullptr);
  EXPECT_EQ(CountMovies(), 0);
  EXPECT_EQ(UpdateMovieFrame(second), -1);
  this->Remove(first);
  this->mark_.ExpectReturned();
}

TEST_F(MovieTest, AFileThatIsNoPictureAndNoMovieIsRefused) {
  std::ofstream("noise.dat", std::ios::binary) << std::string(4000, '\x5A');
  EXPECT_EQ(LoadGraphFromFileBody("noise.dat"), -1);
  EXPECT_EQ(LoadGraphFromFileBody("missing.dat"), -1);
  // A damaged picture is not handed to DirectShow, which hangs on a cut PNG under Wine.
  std::ofstream("cut.png", std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  EXPECT_EQ(LoadGraphFromFileBody("cut.png"), -1);
  const std::vector<std::string> lines = ReadLogLines();
  EXPECT_TRUE(LinesInOrder(lines, {"右記のグラフィックファイルのロードに失敗しました：cut.png"}));
  EXPECT_FALSE(LinesInOrder(lines, {"ファイル:cut.png が開けませんでした"}));
  EXPECT_TRUE(LinesInOrder(lines, {"ファイル:noise.dat が開けませんでした",
                                   "ムービーファイルオープン処理時にエラーが発生しました",
                                   "右記のグラフィックファイルのロードに失敗しました：noise.dat"}));
  EXPECT_TRUE(LinesInOrder(lines, {"グラフィックファイル missing.dat がありません"}));
  EXPECT_EQ(CountMovies(), 0);
  EXPECT_EQ(g_graphTable.header.count, 0);
  mark_.ExpectReturned();
}

TEST_F(MovieTest, TheHundredAndFirstMovieIsRefused) {
  // The table filled with records of no streams, which the movie calls pass over.
  if (g_movieTable.header.slotCount == 0) ResetHandleTable(&g_movieTable);
  std::vector<MovieData> fillers(HandleSlotCount(HANDLE_MOVIE) - 1);
  std::vector<int> handles;
  for (MovieData& filler : fillers) handles.push_back(AddHandleRecord(&g_movieTable, &filler));
  ASSERT_EQ(std::count(handles.begin(), handles.end(), -1), 0);

  const int last = LoadMovie();
  EXPECT_NE(last, -1);
  EXPECT_EQ(LoadMovie(), -1);
  EXPECT_EQ(CountMovies(), HandleSlotCount(HANDLE_MOVIE));
  const std::vector<std::string> lines = ReadLogLines();
  EXPECT_TRUE(LinesInOrder(lines, {"右記のグラフィックファイルのロードに失敗しました："}));
  EXPECT_FALSE(LinesInOrder(lines, {"ムービーファイルオープン処理時にエラーが発生しました"}));
  EXPECT_EQ(PlayAllMovies(), 0);

  for (int handle : handles) RemoveHandleRecord(&g_movieTable, handle);
  Remove(last);
  EXPECT_EQ(CountMovies(), 0);
}

// The modes asked for and the ones taken. A wish for the overlay never ends up on one under
// Wine: at 16 and 32 bits Wine offers an overlay format and makes the overlay surface, but its
// multimedia stream refuses that surface for its sample, so the movie plays in the sample's own
// surface; at 8 bits there is no overlay format. The 24-bit system-memory surface is taken
// except on 32-bit screens, and its frames are converted into the graph.
TEST_F(MovieTest, ModeWishesFallBackToPlayableModes) {
  const int depth = g_screenColorFormat.ColorBitDepth;
  const bool overlayFormat = GetOverlayPixelFormat() != nullptr;
  EXPECT_EQ(overlayFormat, depth != 8);
  const int system24 = depth == 32 ? kMovieModeSample : kMovieModeSystem24;
  const struct {
    int wish, expected;
  } cases[] = {
      {kMovieModeSample, kMovieModeSample},
      {kMovieModeOverlay, overlayFormat ? kMovieModeSample : system24},
      {kMovieModeSystem24, system24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wish);
    const int graph = LoadMovie(c.wish);
    ASSERT_NE(graph, -1);
    const MovieData* movie = Movie(graph);
    EXPECT_EQ(movie->mode, c.expected);
    EXPECT_FALSE(MovieUsesOverlay(GetGraphData(graph)->movie));
    EXPECT_EQ(movie->overlaySurface, nullptr);
    if (c.expected == kMovieModeSystem24) {
      EXPECT_EQ(movie->frameFormat.ColorBitDepth, 24);
      EXPECT_EQ(movie->systemMemoryFrame, 1);
    }
    PlayAllMovies();
    const std::vector<int> seen = DrawUntil(graph, [](int c) { return c == kWhite; });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), kWhite);
    Remove(graph);
  }
}

}  // namespace
