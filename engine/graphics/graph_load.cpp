// Loading graphs from picture files and from pictures in memory.
#include "graphics/graph_load.h"

#include "core/bodies.h"
#include "core/log.h"
#include "core/stream.h"
#include "core/window.h"
#include "draw3d/direct3d.h"
#include "graphics/alpha_file_name.h"
#include "graphics/graph.h"

namespace {

bool FileExists(const char* fileName) {
  void* file = g_stream.fileAccess.open(fileName);
  if (!file) return false;
  g_stream.fileAccess.close(file);
  return true;
}

void MirrorBoth(GraphImage* picture, GraphImage* alpha) {
  MirrorGraphImage(picture);
  if (alpha) MirrorGraphImage(alpha);
}

}  // namespace

int LoadGraphImageWithAlpha(const char* fileName, const void* bytes, std::int32_t size,
                            int fromMemory, const void* alphaBytes, std::int32_t alphaSize,
                            int alphaFromMemory, GraphImage* picture, GraphImage* alpha,
                            int reversed) {
  if (LoadGraphImage(fileName, bytes, size, fromMemory, reversed, picture) == -1) return -1;
  if (alphaFromMemory) {
    if (!alphaBytes) return 1;
    return LoadGraphImage(nullptr, alphaBytes, alphaSize, 1, reversed, alpha) == 0 ? 0 : 1;
  }
  char alphaName[kAlphaFileNameSize];
  if (fromMemory || !fileName || !MakeAlphaFileName(fileName, alphaName)) return 1;
  return LoadGraphImage(alphaName, nullptr, 0, 0, reversed, alpha) == 0 ? 0 : 1;
}

int MakeGraphFromGraphImage(GraphImage* picture, GraphImage* alpha, int allowTexture, int reversed,
                            int mirrorTemporarily) {
  ComputeSpareBitMask(&picture->format);
  if (alpha) ComputeSpareBitMask(&alpha->format);
  FlushDrawing3D();
  const bool mirror = mirrorTemporarily == 1 && reversed == 1;
  if (mirror) MirrorBoth(picture, alpha);
  WaitWhileInactive();
  int handle = -1;
  if (!alpha || (alpha->width == picture->width && alpha->height == picture->height)) {
    const int alphaChannel = picture->format.AlphaBitMask != 0 || alpha;
    handle = CreateGraph(picture->width, picture->height, allowTexture, alphaChannel);
    // The reversed flag is kept, so that a reload mirrors the picture again.
    if (handle != -1) WriteImageToGraph(picture, alpha, 0, 0, handle, reversed);
  }
  if (mirror) MirrorBoth(picture, alpha);
  return handle;
}

int LoadGraphCore(const char* fileName, int allowTexture, int reversed, int /*movieOption*/) {
  FlushDrawing3D();
  WaitWhileInactive();
  GraphImage picture{};
  GraphImage alpha{};
  const int loaded =
      LoadGraphImageWithAlpha(fileName, nullptr, 0, 0, nullptr, 0, 0, &picture, &alpha, 0);
  if (loaded != -1) {
    GraphImage* alphaPicture = loaded == 0 ? &alpha : nullptr;
    if (reversed == 1) MirrorBoth(&picture, alphaPicture);
    const int handle = MakeGraphFromGraphImage(&picture, alphaPicture, allowTexture, reversed, 0);
    SetGraphFileName(handle, fileName);
    FreeGraphImage(&picture);
    FreeGraphImage(&alpha);
    return handle;
  }
  if (!FileExists(fileName))
    return WriteLogFormat("グラフィックファイル %s がありません", fileName);
  // No picture decoder takes the file: it would be opened as a movie, which is not built yet.
  return WriteLogFormat("右記のグラフィックファイルのロードに失敗しました：%s ", fileName);
}

int LoadGraphFromFileBody(const char* fileName) {
  if (!fileName) return -1;
  return LoadGraphCore(fileName, 1, 0, 0);
}

int CreateGraphFromBufferBody(const void* bytes, int size, const void* alphaBytes, int alphaSize,
                              int allowTexture, int reversed) {
  FlushDrawing3D();
  GraphImage picture{};
  GraphImage alpha{};
  if (!bytes || size <= 0 || LoadGraphImage(nullptr, bytes, size, 1, reversed, &picture) == -1)
    return -1;
  const bool haveAlpha = alphaBytes && alphaSize > 0 &&
                         LoadGraphImage(nullptr, alphaBytes, alphaSize, 1, reversed, &alpha) == 0;
  const int handle =
      MakeGraphFromGraphImage(&picture, haveAlpha ? &alpha : nullptr, allowTexture, reversed, 0);
  FreeGraphImage(&picture);
  FreeGraphImage(&alpha);
  return handle;
}
