// Making and removing graphs, and writing pictures into them. The records and their table are
// draw2d/graph_record.h; a graph's pixels live in one 2D surface or in Direct3D texture pieces,
// chosen here when the graph is made and reached through the record's storage operations
// (draw2d/graph_storage.h).
// Windows builds only; everything runs under the library lock.
#pragma once
#include <cstdint>

#include "draw2d/graph_record.h"
#include "image/graph_image.h"
#include "image/pixel_transfer.h"

// Records and storage. MakeGraphData ends the program when the table is full or memory runs out.
int MakeGraphData(int width, int height, int wantsTexture, GraphData** out, int alphaChannel);
int CreateGraph(int width, int height, int wantsTexture, int alphaChannel);
int CreateGraphDefault(int width, int height);
int DeriveGraphBody(int x, int y, int width, int height, int source);
// The bodies of the public CreateBlankGraph (a graph that can be a draw target, black and, with
// an alpha plane, clear), CutGraph (countX x countY derived graphs row by row; all or none) and
// IsGraphHandle.
int CreateBlankGraphBody(int width, int height, int alpha);
int CutGraphBody(int source, int countX, int countY, int width, int height, int* handles);
int IsGraphHandleBody(int handle);
int RemoveGraph(int handle, int logFlag);
// The body of DeleteGraph: RemoveGraph without a log line.
int DeleteGraphBody(int graph);
int RemoveAllGraphs(int logFlag);
int SetGraphDeletionFlag(int handle, std::int32_t* flag);
int FillGraphColor(int handle, int red, int green, int blue, int alpha);
int SetGraphFileName(int handle, const char* fileName);
int WriteImageToGraph(const GraphImage* image, const GraphImage* alphaImage, int sourceX,
                      int sourceY, int handle, int reversed);
int WriteImageRectToGraph(const GraphImage* image, const GraphImage* alphaImage,
                          const PixelRect* rect, int x, int y, int handle, int reversed);
