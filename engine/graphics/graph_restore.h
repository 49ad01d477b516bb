// Bringing graphs back after the display surfaces were lost. Windows builds only; everything runs
// under the library lock.
#pragma once

// Null installs RestoreGraphs.
int SetGraphRestoreCallback(int (*callback)());
// Reloads every lost graph that came from a file.
int RestoreGraphs();
// Restores the lost surfaces of one graph in place; the pixels are not reloaded.
int RestoreLostGraph(int handle);
// Sets every graph's lost flag, re-creates the fonts and runs the restore callback.
int MarkGraphsLost();
