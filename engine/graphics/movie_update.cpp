// Bringing a movie's newest frame into its graph when the graph is drawn, and placing the
// overlay of a movie that plays through one.
#include "core/clock.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/graph_storage.h"
#include "graphics/movie.h"
#include "graphics/movie_data.h"
#include "graphics/movie_rules.h"

namespace {

// The frame into the graph's surface or textures (an overlay shows the frame itself), and the
// update bookkeeping.
void CopyFrame(MovieData* movie, GraphData* graph) {
  if (movie->mode != kMovieModeOverlay) {
    const MovieFrame frame{movie->frameSurface, movie->width, movie->height, &movie->frameFormat};
    graph->storage->copyMovieFrame(&frame, graph);
  }
  STREAM_TIME start = 0, end = 0, current = 0;
  if (SUCCEEDED(movie->sample->GetSampleTimes(&start, &end, &current))) movie->shownTime = start;
  movie->lastUpdateStamp = GetPresentCountBody();
  movie->lastUpdateTime = GetTimeMs();
  ResetEvent(movie->updateEvent);
  movie->updatePending = 0;
}

// Asks the sample for the next frame. True when it came at once and was copied; a frame that
// comes later leaves the update pending; the end of the stream stops playing.
bool RequestFrame(MovieData* movie, GraphData* graph) {
  const HRESULT result = movie->sample->Update(0, movie->updateEvent, nullptr, 0);
  switch (ClassifyMovieRequest(static_cast<std::int32_t>(result))) {
    case MovieRequestResult::kCopy:
      CopyFrame(movie, graph);
      return true;
    case MovieRequestResult::kPending:
      movie->updatePending = 1;
      return false;
    case MovieRequestResult::kEnd:
      movie->playing = 0;
      return false;
  }
  return false;
}

}  // namespace

int UpdateMovieFrame(int graph) {
  GraphData* record = GetGraphData(graph);
  if (!record) return -1;
  MovieData* movie = GetMovieData(record->movie);
  if (!movie || !MovieStreamsOpen(movie) || !movie->playing) return 0;
  STREAM_STATE state = STREAMSTATE_STOP;
  if (FAILED(movie->multiMediaStream->GetState(&state)) || state != STREAMSTATE_RUN) return 0;

  const bool pending = movie->updatePending != 0;
  const MovieUpdateView view{
      GetPresentCountBody(),
      movie->lastUpdateStamp,
      GetTimeMs(),
      movie->lastUpdateTime,
      pending,
      pending && WaitForSingleObject(movie->updateEvent, 0) == WAIT_OBJECT_0};
  switch (DecideMovieUpdate(view)) {
    case MovieUpdateAction::kNone:
      return 0;
    case MovieUpdateAction::kCopy:
      CopyFrame(movie, record);
      break;
    case MovieUpdateAction::kRequest:
      if (!RequestFrame(movie, record)) return 0;
      break;
  }
  // A frame that is already late is caught up at once.
  RequestFrame(movie, record);
  return 0;
}

bool DrawMovieFrameFirst(int graph, double scale, int x, int y) {
  const GraphData* record = GetGraphData(graph);
  if (!record || record->movie == -1) return false;
  UpdateMovieFrame(graph);
  if (!MovieUsesOverlay(record->movie)) return false;
  ShowMovieOverlay(scale, x, y, GetMovieData(record->movie), 1);
  return true;
}

int ShowMovieOverlay(double scale, int x, int y, MovieData* movie, int show) {
  if (!movie || !movie->overlaySurface || !g_display.primary) return -1;
  if (!show)
    return SUCCEEDED(movie->overlaySurface->UpdateOverlay(nullptr, g_display.primary, nullptr,
                                                          DDOVER_HIDE, nullptr))
               ? 0
               : -1;
  POINT origin{0, 0};
  if (g_window.mainWindow) ClientToScreen(g_window.mainWindow, &origin);
  int screenWidth = 0;
  int screenHeight = 0;
  if (DisplayInWindow()) {
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
  } else {
    QueryScreenSize(&screenWidth, &screenHeight);
  }
  OverlayAlignment alignment{};
  DDCAPS caps{};
  if (GetDriverCaps(&caps) == 0) {
    if (caps.dwCaps & DDCAPS_ALIGNBOUNDARYSRC) alignment.sourceBoundary = caps.dwAlignBoundarySrc;
    if (caps.dwCaps & DDCAPS_ALIGNSIZESRC) alignment.sourceSize = caps.dwAlignSizeSrc;
    if (caps.dwCaps & DDCAPS_ALIGNBOUNDARYDEST) alignment.destBoundary = caps.dwAlignBoundaryDest;
    if (caps.dwCaps & DDCAPS_ALIGNSIZEDEST) alignment.destSize = caps.dwAlignSizeDest;
  }
  PixelRect source{};
  PixelRect dest{};
  if (!ComputeOverlayRects(scale, x, y, movie->width, movie->height, origin.x, origin.y,
                           screenWidth, screenHeight, alignment, &source, &dest))
    return 0;
  RECT from{source.left, source.top, source.right, source.bottom};
  RECT to{dest.left, dest.top, dest.right, dest.bottom};
  return SUCCEEDED(movie->overlaySurface->UpdateOverlay(&from, g_display.primary, &to, DDOVER_SHOW,
                                                        nullptr))
             ? 0
             : -1;
}
