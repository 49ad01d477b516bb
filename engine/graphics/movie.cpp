// The movie table: opening and closing movies, running and pausing them with the window, and
// their streams around a rebuild of the display.
#include "graphics/movie.h"

#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "core/text_encoding.h"
#include "draw2d/display.h"
#include "graphics/graph.h"
#include "graphics/movie_data.h"
#include "graphics/movie_rules.h"

namespace {

constexpr STREAM_TIME kStreamTimePerMs = 10000;  // stream time counts 100 ns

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
  // The name is kept with the encoding it is in, so that a reopen finds the same file.
  std::strncpy(movie->fileName, fileName, sizeof movie->fileName - 1);
  movie->nameEncoding = g_text.encoding;
  if (OpenMovieStreams(movie, g_display.directDraw, width, height, mode) == -1) {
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

int StartGraphMovieBody(int graph) {
  MovieData* movie = MovieOfGraph(graph);
  if (!movie) return -1;
  if (!MovieStreamsOpen(movie) || movie->playing) return 0;
  movie->multiMediaStream->SetState(STREAMSTATE_RUN);
  movie->playing = 1;
  return 0;
}

int HaltGraphMovieBody(int graph) {
  MovieData* movie = MovieOfGraph(graph);
  if (!movie) return -1;
  if (!movie->playing) return 0;
  if (movie->mediaControl) movie->mediaControl->Pause();
  movie->playing = 0;
  return 0;
}

int SeekGraphMovieBody(int graph, int milliseconds) {
  MovieData* movie = MovieOfGraph(graph);
  if (!movie || milliseconds < 0) return -1;
  const STREAM_TIME position = static_cast<STREAM_TIME>(milliseconds) * kStreamTimePerMs;
  if (!MovieStreamsOpen(movie)) {
    // Taken up again where the streams come back.
    movie->savedPosition = position;
  } else {
    // A frame asked for before belongs to the old place: it is dropped.
    if (movie->updatePending) {
      movie->sample->CompletionStatus(COMPSTAT_WAIT | COMPSTAT_ABORT, 0);
      ResetEvent(movie->updateEvent);
      movie->updatePending = 0;
    }
    if (FAILED(movie->multiMediaStream->Seek(position))) return -1;
  }
  movie->shownTime = position;
  // The frame shown next is the one at the new place.
  movie->lastUpdateStamp = 0;
  return 0;
}

int GetGraphMovieStateBody(int graph) {
  const MovieData* movie = MovieOfGraph(graph);
  if (!movie) return -1;
  return movie->playing ? 1 : 0;
}

int GetGraphMoviePositionBody(int graph) {
  const MovieData* movie = MovieOfGraph(graph);
  if (!movie) return -1;
  return static_cast<int>(movie->shownTime / kStreamTimePerMs);
}

int PlayAllMovies() {
  ForEachHandle(&g_graphTable, StartGraphMovieBody);
  return 0;
}

int PauseAllMovies() {
  ForEachHandle(&g_graphTable, HaltGraphMovieBody);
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
    if (OpenMovieStreams(movie, g_display.directDraw, nullptr, nullptr, movie->mode) == -1) {
      result = -1;
      continue;
    }
    movie->multiMediaStream->Seek(movie->savedPosition);
    if (movie->playing) movie->multiMediaStream->SetState(STREAMSTATE_RUN);
  }
  return result;
}
