/*
 * Answers -1 for every stream and leaves the image untouched.
 */
#include "graphics/graph_image.h"

int DecodeBgra(const StreamFunctions*, void*, GraphImage*) { return -1; }
