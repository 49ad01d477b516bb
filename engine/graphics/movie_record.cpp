// The movie table and its lookups.
#include "graphics/movie.h"

#include "graphics/movie_data.h"
#include "graphics/movie_rules.h"

MovieTable g_movieTable;

MovieData* GetMovieData(int movie) { return GetHandleRecord(&g_movieTable, movie); }

int CountMovies() { return g_movieTable.header.count; }

// Reads the mode in use, which may differ from the one wished for; a handle without a movie gives
// false.
bool MovieUsesOverlay(int movie) {
  const MovieData* record = GetMovieData(movie);
  return record && record->mode == kMovieModeOverlay;
}
