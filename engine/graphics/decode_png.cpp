/*
 * Every call ends in -1, with stream and image left alone.
 */
#include "graphics/graph_image.h"

int DecodePng(const StreamFunctions*, void*, GraphImage*) { return -1; }
