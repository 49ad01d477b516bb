// Pictures written as files: PNG through libpng, BMP as the library writes it. Platform-free: the
// bytes go to a sink of the caller's.
#pragma once
#include <cstddef>

#include "image/graph_image.h"

struct ByteSink {
  void* context;
  int (*write)(void* context, const void* bytes, std::size_t size);  // 0, or -1
};

enum PictureFileKind { kPictureFileUnknown, kPictureFilePng, kPictureFileBmp };

// The kind a file name asks for by its extension (".png", ".bmp", in any case).
PictureFileKind PictureFileKindOf(const char* fileName);

// The picture must be 32-bit blue, green, red, alpha in memory (ColorFormatARGB32). PNG keeps the
// alpha when asked (RGBA, else RGB, 8 bits a channel); BMP keeps the colour alone (24 bits,
// bottom-up). 0, or -1 when the picture is of another layout or empty, or the sink refused.
int EncodePng(const GraphImage& picture, bool withAlpha, const ByteSink& sink);
int EncodeBmp(const GraphImage& picture, const ByteSink& sink);
