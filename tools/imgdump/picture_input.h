// Finds the picture in a file: the decoder chain over the file itself, or, when the chain
// refuses it, over the contents of an LZS container (as the viewer loads its frames).
#pragma once

#include <string>

#include "image/graph_image.h"

struct PictureInput {
  GraphImage image;  // the caller frees it with FreeGraphImage
  int decoder;       // index of the accepting decoder in GraphImageDecoders()
  bool viaLzs;       // the picture came out of an LZS container
};

// False with a one-line reason in *error when no decoder accepts the file or its contents.
bool DecodePictureFile(const char* path, PictureInput* input, std::string* error);
