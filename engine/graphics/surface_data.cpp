/*
 * Answers the surface-data calls with fixed values and does no work: GetSurfaceData gives null,
 * releasing a surface reports 0, and the rest report -1. g_surfaceData is defined here, but none
 * of these functions reads or changes it.
 */
#include "graphics/surface_data.h"

SurfaceDataTable g_surfaceData;

int AddSurfaceData(int, int, int, std::uint32_t, const SurfaceFormatRequest*) { return -1; }
int CreateSurfaceDataSurface(int) { return -1; }
int ReleaseSurfaceDataSurface(int) { return 0; }
int DeleteSurfaceData(int) { return -1; }
int AddSurfaceDataRef(int) { return -1; }
int ReleaseSurfaceDataRef(int) { return -1; }
SurfaceData* GetSurfaceData(int) { return nullptr; }
int SetSurfaceDataColorKey(int) { return -1; }
int SetSurfaceDataZBuffer(int, int) { return -1; }
int RestoreSurfaceData(int) { return -1; }
int LockSurfaceData(int, std::int32_t*, void**, int, const RECT*) { return -1; }
int UnlockSurfaceData(int) { return -1; }
int FillSurfaceData(int, int, int, int, int) { return -1; }
