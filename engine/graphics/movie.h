// Movies playing into graphs: a file no picture decoder takes is opened through DirectShow's
// multimedia streams, and the graph made for it shows the newest decoded frame each time it is
// drawn. Movies are named by HANDLE_MOVIE handles and belong to the graph whose movie field holds
// the handle. Windows builds only; everything runs under the library lock.
#pragma once

// The window's activation: every graph's movie runs or pauses.
int PlayAllMovies();
int PauseAllMovies();
// Around a rebuild of the display: the streams go (their positions kept) and come back.
int ReleaseAllMovieStreams();
int ReopenAllMovies();

// A movie record over an opened file, not playing yet. mode: see movie_rules.h; the mode
// actually used is read with GetMovieData. Returns the handle, or -1 (logged, except when all
// 100 slots are taken).
int OpenMovieRecord(const char* fileName, int* width, int* height, int mode);
// Closes the movie that plays into the graph (0 also when there is none).
int CloseMovieOfGraph(int graph);
// Closes a movie: its overlay hidden, its streams released, its slot emptied. 0 also for a
// handle that names no movie.
int CloseMovie(int movie);
// Brings the newest frame into the graph; the drawings of a graph call it first. Failures of the
// stream stop the movie without a message.
int UpdateMovieFrame(int graph);
// The bodies of the public movie calls: -1 for a graph that has no movie.
int StartGraphMovieBody(int graph);
int HaltGraphMovieBody(int graph);
int SeekGraphMovieBody(int graph, int milliseconds);
int GetGraphMovieStateBody(int graph);
// The position is the start of the frame the graph shows, or the place last sought.
int GetGraphMoviePositionBody(int graph);
// Restores the movie's surfaces when they were lost; their pixels come with the next frame.
int RestoreMovieSurfaces(int movie);
// The number of open movies.
int CountMovies();

struct MovieData;
MovieData* GetMovieData(int movie);
// The movie plays through an overlay surface: drawing the graph only places the overlay.
bool MovieUsesOverlay(int movie);
// Places (show 1) or hides (show 0) the movie's overlay at (x, y) of the client area, scaled.
int ShowMovieOverlay(double scale, int x, int y, MovieData* movie, int show);
// The first step of drawing a graph at (x, y) of the client area, scaled: a graph a movie plays
// into takes the newest frame. True when the movie plays through an overlay, which is placed
// there instead: the caller draws nothing and returns -1.
bool DrawMovieFrameFirst(int graph, double scale, int x, int y);
