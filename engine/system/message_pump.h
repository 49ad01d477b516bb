// The main window's message pump with the per-frame services, and the wait of drawing and loading
// bodies while the application is inactive. Windows builds only.
#pragma once

// The body of the public ProcessMessage: -1 once the program is to end, else 0.
int ProcessMessageBody();
// The public call's own body: ProcessMessageBody, then a new frame of key and button presses.
// The library's own waits and the keeper thread run ProcessMessageBody alone, so the frame a
// program reads runs from one of its ProcessMessage calls to the next.
int ProcessMessageCallBody();
// The first step of drawing and loading bodies: while the application is inactive, messages are
// processed instead of drawing, and the surfaces are restored once it is active again.
void WaitWhileInactive();
// The body of the public SetRunWhileInactive: with 1, neither waits for the activation.
int SetRunWhileInactiveBody(int flag);
