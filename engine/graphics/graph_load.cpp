// Loading graphs from picture files and from pictures in memory.
#include "graphics/graph_load.h"

#include "core/log.h"
#include "core/stream.h"
#include "core/system_hooks.h"
#include "core/text_encoding.h"
#include "draw2d/display.h"
#include "draw3d/direct3d.h"
#include "graphics/graph.h"
#include "graphics/movie.h"
#include "graphics/movie_rules.h"
#include "image/alpha_file_name.h"

namespace {

// Existence means that the stream callbacks can open the file, so a file that is there but cannot
// be opened counts as missing.
bool FileExists(const char* fileName) {
  void* file = g_stream.fileAccess.open(fileName);
  if (!file) return false;
  g_stream.fileAccess.close(file);
  return true;
}

// Both pictures turn together, or the alpha values would no longer lie over their own pixels.
void MirrorBoth(GraphImage* picture, GraphImage* alpha) {
  MirrorGraphImage(picture);
  if (alpha) MirrorGraphImage(alpha);
}

// Meant for a file the picture decoders have already refused: a picture's signature at its start
// then means a broken picture. The count really read goes along with the bytes, so a file shorter
// than the signature is judged by what it has.
bool DamagedPicture(const char* fileName) {
  void* file = g_stream.fileAccess.open(fileName);
  if (!file) return false;
  unsigned char head[kPictureSignatureBytes] = {};
  const std::size_t size = g_stream.fileAccess.read(head, 1, sizeof head, file);
  g_stream.fileAccess.close(file);
  return StartsLikePicture(head, size);
}

// A graph of the movie's size in system memory at the screen's depth, which becomes the movie's
// screen. A graph that cannot be made closes the movie again. A damaged picture is no movie.
int MakeMovieGraph(const char* fileName, int allowTexture, int movieOption) {
  int width = 0;
  int height = 0;
  const int movie =
      DamagedPicture(fileName) ? -1 : OpenMovieRecord(fileName, &width, &height, movieOption);
  char logName[kLogTextBufferSize];
  if (movie == -1)
    return WriteLogFormat("右記のグラフィックファイルのロードに失敗しました：%s ",
                          TextForLog(fileName, logName));
  // The reference changes the global settings that CreateGraph works under, while the copy below
  // keeps the old values for putting back.
  GraphSettings& settings = g_graphSystem.settings;
  const GraphSettings kept = settings;
  if (MovieUsesOverlay(movie)) settings.useTextures = 0;
  settings.colorBitDepth = QueryScreenBitDepth();
  settings.defaultAlphaChannel = 0;
  settings.systemMemory = 1;
  const int handle = CreateGraph(width, height, allowTexture, 0);
  settings.colorBitDepth = kept.colorBitDepth;
  settings.defaultAlphaChannel = kept.defaultAlphaChannel;
  settings.systemMemory = kept.systemMemory;
  // Texture use is worked out anew instead of copied back: it returns to 1 only if it was 1
  // before, 3D drawing is on and the screen is not in system memory.
  settings.useTextures =
      kept.useTextures == 1 && g_graphSystem.drawing3D && !g_display.systemMemoryScreen;
  GraphData* graph = GetGraphData(handle);
  if (!graph) {
    // No graph holds the movie yet, so it has to be closed here or its record would stay in the
    // table.
    CloseMovie(movie);
    return WriteLogFormat(
        "右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：%s",
        TextForLog(fileName, logName));
  }
  // From here the graph's record carries the movie handle, which is how CloseMovieOfGraph and the
  // playback calls find it.
  graph->movie = movie;
  return handle;
}

}  // namespace

int LoadGraphImageWithAlpha(const char* fileName, const void* bytes, std::int32_t size,
                            int fromMemory, const void* alphaBytes, std::int32_t alphaSize,
                            int alphaFromMemory, GraphImage* picture, GraphImage* alpha,
                            int reversed) {
  if (LoadGraphImage(fileName, bytes, size, fromMemory, reversed, picture) == -1) return -1;
  // An alpha picture from memory takes precedence over the alpha file. With the flag set and no
  // bytes, the file is not tried either.
  if (alphaFromMemory) {
    if (!alphaBytes) return 1;
    return LoadGraphImage(nullptr, alphaBytes, alphaSize, 1, reversed, alpha) == 0 ? 0 : 1;
  }
  char alphaName[kAlphaFileNameSize];
  // A picture from memory has no file name to derive the alpha file's name from, so it stands
  // alone.
  if (fromMemory || !fileName || !MakeAlphaFileName(fileName, alphaName)) return 1;
  return LoadGraphImage(alphaName, nullptr, 0, 0, reversed, alpha) == 0 ? 0 : 1;
}

int MakeGraphFromGraphImage(GraphImage* picture, GraphImage* alpha, int allowTexture, int reversed,
                            int mirrorTemporarily) {
  ComputeSpareBitMask(&picture->format);
  if (alpha) ComputeSpareBitMask(&alpha->format);
  FlushDrawing3D();
  // For a caller whose pixels are not mirrored yet: they are turned in place for the write and
  // turned back below, so the caller gets its pictures back as they were. A caller that has
  // mirrored them already passes 0, or the two turns would cancel out.
  const bool mirror = mirrorTemporarily == 1 && reversed == 1;
  if (mirror) MirrorBoth(picture, alpha);
  g_systemHooks.waitWhileInactive();
  int handle = -1;
  if (!alpha || (alpha->width == picture->width && alpha->height == picture->height)) {
    // A separate alpha picture or alpha bits in the picture's own format are each enough to give
    // the graph an alpha channel.
    const int alphaChannel = picture->format.AlphaBitMask != 0 || alpha;
    handle = CreateGraph(picture->width, picture->height, allowTexture, alphaChannel);
    // The reversed flag is kept, so that a reload mirrors the picture again.
    if (handle != -1) WriteImageToGraph(picture, alpha, 0, 0, handle, reversed);
  }
  if (mirror) MirrorBoth(picture, alpha);
  return handle;
}

// The picture is decoded unmirrored and turned here once, hence the 0 for mirrorTemporarily. If
// decoding fails, a file that can be opened is tried as a movie, and reversed is not passed on to
// it.
int LoadGraphCore(const char* fileName, int allowTexture, int reversed, int movieOption) {
  FlushDrawing3D();
  g_systemHooks.waitWhileInactive();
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
  char logName[kLogTextBufferSize];
  if (!FileExists(fileName))
    return WriteLogFormat("グラフィックファイル %s がありません", TextForLog(fileName, logName));
  // No picture decoder takes the file: it plays as a movie into the graph.
  return MakeMovieGraph(fileName, allowTexture, movieOption);
}

int LoadGraphFromFileBody(const char* fileName) {
  if (!fileName) return -1;
  return LoadGraphCore(fileName, 1, 0, 0);
}

// Here the decoder does the mirroring, so the pictures arrive already turned. Unusable alpha bytes
// leave the picture on its own, but a decoded alpha picture of another size makes the whole call
// fail. No file name is set, and RestoreGraphs passes over graphs whose name is empty.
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
