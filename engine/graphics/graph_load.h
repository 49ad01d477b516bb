// Turning pictures into graphs, and bringing graphs back after the display surfaces were lost.
// Windows builds only; everything runs under the library lock.
#pragma once
#include <cstdint>

#include "image/graph_image.h"

// The bodies of the public LoadGraphFromFile and CreateGraphFromBuffer.
int LoadGraphFromFileBody(const char* fileName);
int CreateGraphFromBufferBody(const void* bytes, int size, const void* secondBytes, int secondSize,
                              int allowTexture, int reversed);

// A picture file (and its "_a" alpha file) into a new graph that remembers the file for the
// restore. A file no decoder takes is opened as a movie (movieOption: its mode, movie_rules.h)
// that plays into the graph.
int LoadGraphCore(const char* fileName, int allowTexture, int reversed, int movieOption);

// The picture from a file or memory, and its alpha picture. -1: no picture; 0: picture and
// alpha; 1: picture only. A missing or undecodable alpha picture is not an error.
int LoadGraphImageWithAlpha(const char* fileName, const void* bytes, std::int32_t size,
                            int fromMemory, const void* alphaBytes, std::int32_t alphaSize,
                            int alphaFromMemory, GraphImage* picture, GraphImage* alpha,
                            int reversed);

// A graph of the picture's size with its pixels; alpha may be null. -1 when an alpha picture of
// another size is given or the graph cannot be made.
int MakeGraphFromGraphImage(GraphImage* picture, GraphImage* alpha, int allowTexture, int reversed,
                            int mirrorTemporarily);
