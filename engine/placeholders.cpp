// Bodies whose subsystems are not built yet. Each returns the failure value of its call, or the
// neutral one where the call cannot fail; they go as their subsystems arrive.

// Sound, the network and movies: nothing is ever created, so each hook has nothing to do.
#include "graphics/movie.h"
#include "network/network.h"
#include "sound/sound.h"

int InitSound() { return -1; }
int EndSound() { return 0; }
int UpdateSound() { return 0; }
int CheckMusicStatus() { return 0; }
int StopMusicAndMidi() { return 0; }
LRESULT HandleMusicMessage(UINT, WPARAM, LPARAM) { return 0; }
void ClearHttpRequests() {}
int PumpNetWorkMessages(int) { return 0; }
int CountHttpRequests() { return 0; }
int ProcessHttpRequests() { return 0; }
int DeleteAllHttpRequests() { return 0; }
int EndNetWork() { return 0; }
int HandleSocketMessage(int, WPARAM, int) { return 1; }
int PlayAllMovies() { return 0; }
int PauseAllMovies() { return 0; }
int ReleaseAllMovieStreams() { return 0; }
