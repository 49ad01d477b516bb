/*
 * Hands control to the viewer, whose result becomes the exit code.
 */
#include "viewer.h"

int main() { return VorrelMain(); }
