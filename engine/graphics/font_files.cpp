#include "graphics/font_files.h"

#include <windows.h>

#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "core/text_encoding.h"
#include "core/wide_text.h"

namespace {

// One file or block of memory added to the process's private fonts: a file is taken back by its
// name, a block by the handle it was given.
struct LoadedFont {
  wchar_t* fileName;  // tracked, or null for a block of memory
  HANDLE memory;
};

LoadedFont g_loadedFonts[kFontFileSlots];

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
  if (!WideFileNameOf(fileName, name))
    return WriteLogFormat("フォントファイル %s が開けませんでした", TextForLog(fileName, logName));
  LoadedFont* slot = FreeSlot();
  if (!slot) return -1;
  const std::size_t bytes = (wcslen(name) + 1) * sizeof(wchar_t);
  auto* kept = static_cast<wchar_t*>(PELTO_ALLOC(bytes));
  if (!kept) return WriteLog("フォントファイル名用メモリの確保に失敗しました\n");
  const int faces = AddFontResourceExW(name, FR_PRIVATE, nullptr);
  if (faces <= 0) {
    FreeTracked(kept);
    return WriteLogFormat("フォントファイル %s が開けないかフォントではありません",
                          TextForLog(fileName, logName));
  }
  std::memcpy(kept, name, bytes);
  slot->fileName = kept;
  return faces;
}

int LoadFontFromMemoryBody(const void* bytes, int size) {
  if (!bytes || size <= 0) return -1;
  LoadedFont* slot = FreeSlot();
  if (!slot) return -1;
  DWORD faces = 0;
  HANDLE memory = AddFontMemResourceEx(const_cast<void*>(bytes), static_cast<DWORD>(size),
                                       nullptr, &faces);
  if (!memory || faces == 0) {
    if (memory) RemoveFontMemResourceEx(memory);
    return WriteLog("メモリ上のフォントデータがフォントではありません\n");
  }
  slot->memory = memory;
  return static_cast<int>(faces);
}

void RemoveLoadedFonts() {
  for (LoadedFont& slot : g_loadedFonts) {
    if (slot.fileName) {
      RemoveFontResourceExW(slot.fileName, FR_PRIVATE, nullptr);
      FreeTracked(slot.fileName);
    }
    if (slot.memory) RemoveFontMemResourceEx(slot.memory);
    slot = LoadedFont{};
  }
}
