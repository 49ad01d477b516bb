// The main window: its creation and styles, its messages, the change of mode and the title.
// Windows builds only.
#pragma once
#include <windows.h>

// The window class every instance registers; a second instance finds the first by it. The
// window is a Unicode one (its title and typed characters in any language); the ANSI calls find
// the class by the same name.
constexpr const char* kWindowClassName = "Pelto";
constexpr const wchar_t* kWindowClassWideName = L"Pelto";

// Registers the class and creates the main window in the current mode; -1 with the step's log
// line when either fails.
int RegisterMainWindowClass();
int CreateMainWindow();
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the main window the style, position, band and cursor of the current mode: topmost in
// full screen, among the other windows in window mode.
int ApplyWindowStyle();
// Gives the window the size at which its client area is the screen size times the scale.
int FitWindow();
// Makes the window the foreground window, past the system's foreground lock.
int BringToForeground(HWND window, int topmost);
// Notes the client area in screen coordinates in the window state.
void NoteClientRect();

// The bodies of the public ChangeWindowMode and SetWindowTitleText.
int ChangeWindowModeBody(int windowed);
// The body of the public SetFullScreenKind: -1 for a kind that is not kFullScreenExclusive or
// kFullScreenDesktop; in full screen the new kind takes the screen at once.
int SetFullScreenKindBody(int kind);
int SetWindowTitleTextBody(const char* text);
// The body of the public SetWindowScale: -1 for a scale not above 0 (NaN among them); a window
// in window mode takes the new size at once.
// The largest window scale SetWindowScale takes (pelto.h says it).
constexpr double kWindowScaleMax = 16.0;
int SetWindowScaleBody(double scale);
