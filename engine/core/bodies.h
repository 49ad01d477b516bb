// The bodies behind the public calls. A public call takes the library lock, runs its body and
// releases the lock; bodies call each other directly, never through public calls.
#pragma once

int InitSystemBody();
int EndSystemBody();
int ProcessMessageBody();
int ChangeWindowModeBody(int windowed);
int SetWindowTitleTextBody(const char* text);
int SetLogOutputFlagBody(int flag);
int SetMouseCursorVisibleBody(int visible);
int GetMousePosBody(int* x, int* y);
int GetMouseButtonsBody();
int CheckKeyDownBody(int key);
unsigned int MakeColorBody(int r, int g, int b);
int FlipScreenBody();
int SetDrawTargetBody(int target);
int PutGraphBody(int x, int y, int graph, int flag);
int PutBoxBody(int x1, int y1, int x2, int y2, unsigned int color, int fill);
int PutStringBody(int x, int y, const char* text, unsigned int color, int secondColor);
int LoadGraphFromFileBody(const char* fileName);
int CreateGraphFromBufferBody(const void* bytes, int size, const void* secondBytes, int secondSize,
                              int allowTexture, int reversed);
int DeleteGraphBody(int graph);
