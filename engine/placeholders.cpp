// Bodies whose subsystems are not built yet. Each returns the failure value of its call, or the
// neutral one where the call cannot fail; they go as their subsystems arrive.
#include "core/bodies.h"
#include "core/window_state.h"

// Without a main window the body only reports whether the system is quitting.
int ProcessMessageBody() { return g_window.quit.load() ? -1 : 0; }

int SetMouseCursorVisibleBody(int) { return 0; }

int GetMousePosBody(int* x, int* y) {
  *x = 0;
  *y = 0;
  return 0;
}

int GetMouseButtonsBody() { return 0; }
int CheckKeyDownBody(int) { return 0; }
int FlipScreenBody() { return -1; }
int PutGraphBody(int, int, int, int) { return -1; }
int PutBoxBody(int, int, int, int, unsigned int, int) { return -1; }
int PutStringBody(int, int, const char*, unsigned int, int) { return -1; }
int LoadGraphFromFileBody(const char*) { return -1; }
int CreateGraphFromBufferBody(const void*, int, const void*, int, int, int) { return -1; }

// The Direct3D side: the device never comes up yet, so no graph asks for texture pieces.
#include "draw3d/graph_pieces.h"

int InitDirect3D() { return -1; }
int CreateGraphPieces(GraphData*) { return -1; }
int DeriveGraphPieces(GraphData*, int, int, int, int, const GraphData*) { return -1; }
int DeleteSurface3DData(int) { return -1; }
int TransferImageToPieces(const GraphImage*, const GraphImage*, const PixelRect*, int, int,
                          GraphData*) {
  return -1;
}
int FillGraphColor3D(GraphData*, int, int, int, int) { return -1; }
int SetTargetSurface3D(int) { return -1; }
