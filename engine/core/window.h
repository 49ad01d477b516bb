// What the main window offers the rest of the library. Windows builds only.
#pragma once

// The first step of drawing and loading bodies: while the application is inactive, messages are
// processed instead of drawing, and the surfaces are restored once it is active again.
void WaitWhileInactive();
// Gives the main window the style, position and cursor of the current mode.
int ApplyWindowStyle();
