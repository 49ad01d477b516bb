// Bodies whose subsystems are not built yet. Each returns the failure value of its call, or the
// neutral one where the call cannot fail; they go as their subsystems arrive.
#include "core/bodies.h"
#include "core/log.h"
#include "core/window.h"
#include "core/window_state.h"
#include "input/input.h"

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
int PutStringBody(int, int, const char*, unsigned int, int) { return -1; }

// The window procedure and its activity tracking: the application counts as active.
void WaitWhileInactive() {}
int ApplyWindowStyle() { return 0; }

// The on-screen log draws with fonts.
int SetupOnScreenLog() { return -1; }
int EndOnScreenLog() { return 0; }
int DrawOnScreenLog() { return -1; }

int InitInput() { return -1; }
int EndInput() { return 0; }
void DrainKeyboardEvents() {}
int InitCharBuffer() { return 0; }
int PutChar(int) { return -1; }
void PutControlKeyChar(int) {}
void KeepCursorHidden() {}

// The Direct3D side: the device never comes up yet, so no graph asks for texture pieces and
// nothing waits in a 3D batch.
#include "draw3d/direct3d.h"
#include "draw3d/graph_pieces.h"

int InitDirect3D() { return -1; }
int EndDirect3D() { return -1; }
int ReleaseDirect3DForRestore() { return -1; }
int RestoreDirect3D() { return 0; }
int RestoreLostTextures() { return 0; }
int FlushDrawing3D() { return 0; }
int SetViewportFromDrawArea() { return -1; }
int DrawGraph3D(int, int, int, int) { return -1; }
int DrawExtendGraph3D(int, int, int, int, int, int) { return -1; }
int DrawFillBox3D(int, int, int, int, unsigned int) { return -1; }
int DrawLine3D(int, int, int, int, unsigned int) { return -1; }
int DrawString3D(int, int, const char*, unsigned int, unsigned int) { return -1; }
int CreateGraphPieces(GraphData*) { return -1; }
int DeriveGraphPieces(GraphData*, int, int, int, int, const GraphData*) { return -1; }
int DeleteSurface3DData(int) { return -1; }
int TransferImageToPieces(const GraphImage*, const GraphImage*, const PixelRect*, int, int,
                          GraphData*) {
  return -1;
}
int FillGraphColor3D(GraphData*, int, int, int, int) { return -1; }
int SetTargetSurface3D(int) { return -1; }
