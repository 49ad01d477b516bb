/*
 * Returns -1 for any input; neither stream nor image is used.
 */
#include "graphics/graph_image.h"

int DecodeDds(const StreamFunctions*, void*, GraphImage*) { return -1; }
