// The movie table: opening and closing movies, running and pausing them with the window, and
// their streams around a rebuild of the display.
#include "graphics/movie.h"

#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "draw2d/display.h"
#include "graphics/graph.h"
#include "graphics/movie_data.h"
#include "graphics/movie_rules.h"

namespace {

MovieData* MovieOfGraph(int graph) {
  const GraphData* record = GetGraphData(graph);
  return record ? GetMovieData(record->movie) : nullptr;
}

}  // namespace

int OpenMovieRecord(const char* fileName, int* width, int* height, int mode) {
  // The table is zero from load: it takes its type and size on first use.
  if (g_movieTable.header.slotCount == 0) ResetHandleTable(&g_movieTable);
  if (g_movieTable.header.count >= HandleSlotCount(HANDLE_MOVIE)) return -1;
  auto* movie = static_cast<MovieData*>(PELTO_ALLOC_ZEROED(sizeof(MovieData)));
  if (!movie) return WriteLog("メモリの確保に失敗しました in OpenMovieToGraph\n");
  if (OpenMovieStreams(movie, g_display.directDraw, fileName, width, height, mode) == -1) {
    FreeTracked(movie);
    return WriteLog("ムービーファイルオープン処理時にエラーが発生しました\n");
  }
  // The count was checked above, so the table has a slot for it.
  return AddHandleRecord(&g_movieTable, movie);
}

int CloseMovie(int handle) {
  MovieData* movie = GetMovieData(handle);
  if (!movie) return 0;
  if (movie->overlaySurface) ShowMovieOverlay(1.0, 0, 0, movie, 0);
  ReleaseMovieStreams(movie);
  RemoveHandleRecord(&g_movieTable, handle);
  FreeTracked(movie);
  return 0;
}

int CloseMovieOfGraph(int graph) {
  const GraphData* record = GetGraphData(graph);
  if (!record) return -1;
  return CloseMovie(record->movie);
}

int RestoreMovieSurfaces(int handle) {
  MovieData* movie = GetMovieData(handle);
  if (!movie) return -1;
  IDirectDrawSurface7* overlay = movie->overlaySurface;
  if (overlay && overlay->IsLost() == DDERR_SURFACELOST) overlay->Restore();
  IDirectDrawSurface4* frame = movie->frameSurface;
  if (frame && frame->IsLost() == DDERR_SURFACELOST) frame->Restore();
  return 0;
}

int StartGraphMovie(int graph) {
  MovieData* movie = MovieOfGraph(graph);
  if (!movie) return -1;
  if (!MovieStreamsOpen(movie) || movie->playing) return 0;
  movie->multiMediaStream->SetState(STREAMSTATE_RUN);
  movie->playing = 1;
  return 0;
}

int HaltGraphMovie(int graph) {
  MovieData* movie = MovieOfGraph(graph);
  if (!movie) return -1;
  if (!movie->playing) return 0;
  if (movie->mediaControl) movie->mediaControl->Pause();
  movie->playing = 0;
  return 0;
}

int PlayAllMovies() {
  ForEachHandle(&g_graphTable, StartGraphMovie);
  return 0;
}

int PauseAllMovies() {
  ForEachHandle(&g_graphTable, HaltGraphMovie);
  return 0;
}

int ReleaseAllMovieStreams() {
  ForEachHandle(&g_movieTable, [](int handle) {
    MovieData* movie = GetMovieData(handle);
    if (!MovieStreamsOpen(movie)) return;
    movie->multiMediaStream->GetTime(&movie->savedPosition);
    ReleaseMovieStreams(movie);
  });
  return 0;
}

int ReopenAllMovies() {
  if (g_movieTable.header.slotCount == 0) return 0;
  // A movie that cannot be opened again stays without streams; the others still get theirs.
  int result = 0;
  for (int slot = NextHandleSlot(&g_movieTable, 0); slot != -1;
       slot = NextHandleSlot(&g_movieTable, slot + 1)) {
    MovieData* movie = GetMovieData(HandleOfSlot(&g_movieTable, slot));
    if (MovieStreamsOpen(movie)) continue;
    char fileName[kMovieFileNameSize];
    std::memcpy(fileName, movie->fileName, sizeof fileName);
    if (OpenMovieStreams(movie, g_display.directDraw, fileName, nullptr, nullptr, movie->mode) ==
        -1) {
      result = -1;
      continue;
    }
    movie->multiMediaStream->Seek(movie->savedPosition);
    if (movie->playing) movie->multiMediaStream->SetState(STREAMSTATE_RUN);
  }
  return result;
}
