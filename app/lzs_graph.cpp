#include "viewer.h"

// The LZS container is not read yet: every frame comes out missing.
int LoadLzsGraph(const char* /*fileName*/) { return -1; }
