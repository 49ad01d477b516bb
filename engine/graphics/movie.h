// What the window's activation handling asks of the movies. Windows builds only.
#pragma once

int PlayAllMovies();
int PauseAllMovies();
int ReleaseAllMovieStreams();
