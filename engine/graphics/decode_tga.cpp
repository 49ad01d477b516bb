/*
 * Turns down each stream with -1 and writes nothing to the image.
 */
#include "graphics/graph_image.h"

int DecodeTga(const StreamFunctions*, void*, GraphImage*) { return -1; }
