// Reading a rectangle of the current draw target back into a graph held in texture pieces.
// Drivers differ in which copies into textures they allow, so there are five methods; they are
// tried in a fixed order and the first that works is remembered, one choice for graphs whose
// textures carry alpha (channel or test) and one for the others. Windows builds only; everything
// runs under the library lock.
#pragma once

// Copies (x1, y1)-(x2, y2) of the draw target into the graph from its top-left corner; what lies
// past the target's right or bottom edge is left out. flag 1 always reads the draw target at its
// own size; with 0, the front screen in window mode is read as the whole desktop. Returns 0 (also,
// without copying, while the target is unusable), or -1: the 3D path is off, the graph has no
// valid first piece, or no method could copy.
int ReadScreenToGraph3D(int x1, int y1, int x2, int y2, int graph, int flag);

// The methods, with the arguments above; each returns 0 or -1 (logged where a platform call
// failed). 1: BltFast into the textures. 2: GDI BitBlt into the textures. 3: GDI BitBlt into a
// system-memory work texture, converted into the texture under locks. 4: the same work texture,
// loaded through the device. 5: a copy into the screen-sized work surface, converted into the
// textures under locks; refuses the whole-desktop case.
int G_D3D_GetDrawScreenGraphFunction1(int x1, int y1, int x2, int y2, int graph, int flag);
int G_D3D_GetDrawScreenGraphFunction2(int x1, int y1, int x2, int y2, int graph, int flag);
int G_D3D_GetDrawScreenGraphFunction3(int x1, int y1, int x2, int y2, int graph, int flag);
int G_D3D_GetDrawScreenGraphFunction4(int x1, int y1, int x2, int y2, int graph, int flag);
int G_D3D_GetDrawScreenGraphFunction5(int x1, int y1, int x2, int y2, int graph, int flag);

// The methods in trial order (5, 1, 3, 2, 4), ended by a null entry; g_d3d.readBackChoice holds
// indices into it.
using ReadBackMethod = int (*)(int x1, int y1, int x2, int y2, int graph, int flag);
extern const ReadBackMethod kReadBackMethods[6];
