// Pelto: the game library's public calls.
//
// Every call takes the library lock, runs its body and releases the lock, so the library may be
// called from any thread; one thread at a time runs inside it. Calls return 0 on success and -1 on
// failure, or a non-negative handle. This header is free of platform headers. It compiles as C
// (C99 on) and as C++, and every call has C linkage, so programs in C and bindings from other
// languages call the same library.
#ifndef PELTO_H
#define PELTO_H

#if defined(__GNUC__)
#define PELTO_PRINTF_FORMAT(text, first) __attribute__((format(printf, text, first)))
#else
#define PELTO_PRINTF_FORMAT(text, first)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Draw targets besides graph handles.
#define SCREEN_BACK (-2)
#define SCREEN_FRONT (-4)

// Start-up and shut-down.
// InitSystem ends the process (exit code 0) when a program of this library already runs, before
// it touches that program's log. A start that failed may be tried again, and so may a start after
// EndSystem.
int InitSystem(void);
int EndSystem(void);

// Window and messages. Settings made before InitSystem survive start-up.
int ProcessMessage(void);
int ChangeWindowMode(int windowed);
int SetWindowTitleText(const char* text);  // a null text is an empty title

// Application log ("AppLog.txt"); SetLogOutputFlag(0) switches it off.
int SetLogOutputFlag(int flag);

// Input.
int SetMouseCursorVisible(int visible);
int GetMousePos(int* x, int* y);
int GetMouseButtons(void);
int CheckKeyDown(int key);

// Colours and drawing.
unsigned int MakeColor(int r, int g, int b);
int FlipScreen(void);
int SetDrawTarget(int target);
int PutGraph(int x, int y, int graph, int flag);
int PutBox(int x1, int y1, int x2, int y2, unsigned int color, int fill);
int PutString(int x, int y, const char* text, unsigned int color, int secondColor);
// Formats into a 1024-byte buffer first; the text must stay below 1024 bytes.
int PutFormatString(int x, int y, unsigned int color, const char* format, ...)
    PELTO_PRINTF_FORMAT(4, 5);

// Graphs.
int LoadGraphFromFile(const char* fileName);
// Deletes a graph and frees what it holds; -1 for a handle that names no graph.
int DeleteGraph(int graph);
int CreateGraphFromBuffer(const void* bytes, int size, const void* secondBytes, int secondSize,
                          int allowTexture, int reversed);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // PELTO_H
