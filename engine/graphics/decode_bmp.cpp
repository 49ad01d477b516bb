/*
 * Answers -1 at once, reading no stream and filling no image.
 */
#include "graphics/graph_image.h"

int DecodeBmp(const StreamFunctions*, void*, GraphImage*) { return -1; }
