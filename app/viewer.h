// Vorrel, the scene viewer: its main function and the routines it is made of. The routines belong
// to the viewer alone; they are declared here so that the host tests can drive them one by one.
#pragma once

constexpr int kSceneFrameCount = 64;  // an 8 by 8 grid, entry column * 8 + row
constexpr int kScenePictureCount = 12;

// Reads one frame file of a scene; a graph handle, or -1.
using FrameLoader = int (*)(const char* fileName);

// Reads an LZS container and makes a graph of the picture file inside it; a handle, or -1.
int LoadLzsGraph(const char* fileName);

// The program: -1 when the library does not start, 0 otherwise. Frames are read through
// loadFrame, so tests can watch them being asked for.
int VorrelMain(FrameLoader loadFrame = LoadLzsGraph);

// Deletes the graphs the table holds (entries of -1 hold none), then loads the scene's frames
// into it.
int LoadSceneFrames(int frames[kSceneFrameCount], int scene, FrameLoader loadFrame = LoadLzsGraph);
int LoadScenePictures(int pictures[kScenePictureCount]);
int DrawSceneFrame(int scene, const int frames[kSceneFrameCount], int background);
// 6 while the mouse is over the scene button, else 13 (no scene).
int PickScene();
int ShowLoadingScreen(int scene, int background, const int pictures[kScenePictureCount]);
// The two lines of text every pass draws.
int DrawViewerTexts();

// One pass of the main loop: the frame under the mouse, a reload while the left button is held
// over the scene button, the texts, messages and the flip.
constexpr int kPassDrawn = 0;
constexpr int kPassReloaded = 1;
constexpr int kPassWindowClosed = -1;  // ProcessMessage failed; nothing was flipped
int ViewerPass(int frames[kSceneFrameCount], int background,
               const int pictures[kScenePictureCount], FrameLoader loadFrame = LoadLzsGraph);
