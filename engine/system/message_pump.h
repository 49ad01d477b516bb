// The main window's message pump with the per-frame services, and the wait of drawing and loading
// bodies while the application is inactive. Windows builds only.
#pragma once

// The body of the public ProcessMessage: -1 once the program is to end, else 0.
int ProcessMessageBody();
// The first step of drawing and loading bodies: while the application is inactive, messages are
// processed instead of drawing, and the surfaces are restored once it is active again.
void WaitWhileInactive();
// The body of the public SetRunWhileInactive: with 1, neither waits for the activation.
int SetRunWhileInactiveBody(int flag);
