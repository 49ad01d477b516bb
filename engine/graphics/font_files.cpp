/*
 * Adds font files and blocks of font data to GDI as fonts private to the process, and records each
 * in a fixed table of slots so that they can all be taken back together. Both loaders find a free
 * slot, call the platform through g_fontResourceOps and fill the slot only once faces were added,
 * so a failed load leaves the table as it was. RemoveLoadedFonts walks the same table and empties
 * it.
 */
#include "graphics/font_files.h"

#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "core/text_encoding.h"
#include "core/wide_text.h"

namespace {

int AddPrivateFontFile(const wchar_t* fileName) {
  return AddFontResourceExW(fileName, FR_PRIVATE, nullptr);
}
int RemovePrivateFontFile(const wchar_t* fileName) {
  return RemoveFontResourceExW(fileName, FR_PRIVATE, nullptr);
}
HANDLE AddPrivateFontMemory(void* bytes, DWORD size, DWORD* faces) {
  return AddFontMemResourceEx(bytes, size, nullptr, faces);
}
int RemovePrivateFontMemory(HANDLE memory) { return RemoveFontMemResourceEx(memory); }

}  // namespace

const FontResourceOps kGdiFontResourceOps = {AddPrivateFontFile, RemovePrivateFontFile,
                                             AddPrivateFontMemory, RemovePrivateFontMemory};
// Adding and removing both go through whichever table is in place at the time, so a swap while
// fonts are loaded sends their removal to the new one.
FontResourceOps g_fontResourceOps = kGdiFontResourceOps;

namespace {

// One file or block of memory added to the process's private fonts: a file is taken back by its
// name, a block by the handle it was given.
struct LoadedFont {
  wchar_t* fileName;  // tracked, or null for a block of memory
  HANDLE memory;
};

LoadedFont g_loadedFonts[kFontFileSlots];

// The slot is not marked as taken here: it stays free until the caller stores a name or a handle
// in it.
LoadedFont* FreeSlot() {
  for (LoadedFont& slot : g_loadedFonts)
    if (!slot.fileName && !slot.memory) return &slot;
  WriteLogFormat("読み込めるフォントファイル数 %d の限界を超えました", kFontFileSlots);
  return nullptr;
}

}  // namespace

int LoadFontFileBody(const char* fileName) {
  if (!fileName) return -1;
  char logName[kLogTextBufferSize];
  wchar_t name[kWidePathSize];
  wchar_t whole[kWidePathSize];
  // The platform takes a file back only by the name it was added under.
  const DWORD length = WideFileNameOf(fileName, name)
                           ? GetFullPathNameW(name, kWidePathSize, whole, nullptr)
                           : 0;
  // GetFullPathNameW gives 0 on failure and, when the buffer is too small, the size it needs,
  // which is at least kWidePathSize.
  if (length == 0 || length >= kWidePathSize)
    return WriteLogFormat("フォントファイル %s が開けませんでした", TextForLog(fileName, logName));
  LoadedFont* slot = FreeSlot();
  if (!slot) return -1;
  // The length leaves out the terminator: a path of 20 characters takes (20 + 1) × 2 = 42 bytes.
  const std::size_t bytes = (length + 1) * sizeof(wchar_t);
  // Allocated before the font is added, so that a lack of memory cannot leave a font loaded with
  // no name to remove it by.
  auto* kept = static_cast<wchar_t*>(PELTO_ALLOC(bytes));
  if (!kept) return WriteLog("フォントファイル名用メモリの確保に失敗しました\n");
  const int faces = g_fontResourceOps.addFile(whole);
  if (faces <= 0) {
    FreeTracked(kept);
    return WriteLogFormat("フォントファイル %s が開けないかフォントではありません",
                          TextForLog(fileName, logName));
  }
  std::memcpy(kept, whole, bytes);
  slot->fileName = kept;
  return faces;
}

int LoadFontFromMemoryBody(const void* bytes, int size) {
  if (!bytes || size <= 0) return -1;
  LoadedFont* slot = FreeSlot();
  if (!slot) return -1;
  DWORD faces = 0;
  HANDLE memory =
      g_fontResourceOps.addMemory(const_cast<void*>(bytes), static_cast<DWORD>(size), &faces);
  if (!memory || faces == 0) {
    // A handle that came with no faces is given back at once, since no slot will remember it.
    if (memory) g_fontResourceOps.removeMemory(memory);
    return WriteLog("メモリ上のフォントデータがフォントではありません\n");
  }
  slot->memory = memory;
  return static_cast<int>(faces);
}

void RemoveLoadedFonts() {
  for (LoadedFont& slot : g_loadedFonts) {
    if (slot.fileName) {
      g_fontResourceOps.removeFile(slot.fileName);
      FreeTracked(slot.fileName);
    }
    if (slot.memory) g_fontResourceOps.removeMemory(slot.memory);
    // Clearing the slot makes it free for the next load and keeps a second call from removing or
    // freeing the same font again.
    slot = LoadedFont{};
  }
}
