/*
 * Gives -1 whatever the stream holds, the image staying as passed.
 */
#include "graphics/graph_image.h"

int DecodeJpeg(const StreamFunctions*, void*, GraphImage*) { return -1; }
