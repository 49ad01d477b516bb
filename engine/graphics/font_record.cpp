// The font table and its lookup.
#include "graphics/font.h"

FontTable g_fontTable;

// The table is zero from load: it takes its type and size on first use.
void EnsureFontTable() {
  if (g_fontTable.header.slotCount == 0) ResetHandleTable(&g_fontTable);
}

FontData* GetFontData(int handle) {
  EnsureFontTable();
  return GetHandleRecord(&g_fontTable, handle);
}
