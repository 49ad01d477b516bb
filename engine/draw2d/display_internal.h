// The display set-up's own steps, shared by its files. Windows builds only.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

// Releases a DirectDraw object, surface, clipper or palette when there is one and forgets it.
template <typename Interface>
void ReleaseInterface(Interface*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Gets and initialises a DirectDraw object for the default display device and logs the video
// card. -1 (logged) when it cannot.
int CreateDirectDrawObject(IDirectDraw7** out);
// Times BltFast against GDI BitBlt and sets UseBitBltForCopy.
void MeasureCopySpeed();
// The display's vertical-blank status and scan line; false and 0 when they cannot be read.
bool DisplayInVerticalBlank();
std::uint32_t DisplayScanLine();
// Sets FrameTime and VSyncLeadTime from the display's refresh.
void MeasureDisplayFrameTime();
// The screen layout's palette entries become the built-in palette's colours.
void UseDefaultPaletteColors();
