// Opening a movie file through DirectShow's multimedia streams: a filter graph whose primary
// video stream renders into a DirectDraw surface and whose primary audio stream goes to the
// default sound renderer.
#include <cstring>

#include "core/clock.h"
#include "core/log.h"
#include "core/text_encoding.h"
#include "core/wide_text.h"
#include "draw2d/color_format_ddraw.h"
#include "draw2d/display.h"
#include "draw2d/display_internal.h"
#include "graphics/movie_data.h"
#include "graphics/movie_rules.h"

namespace {

// The frame surface of the overlay and the 24-bit system-memory modes, through the plain
// DirectDraw interface of the library's object. Null (logged) when it cannot be made.
IDirectDrawSurface* CreateFrameSurface(IDirectDraw7* directDraw, MovieData* movie) {
  // The size comes from the opened video stream, so this works only after OpenFile and once
  // directDrawMediaStream is set. A format without a width or height leaves nothing to make a
  // surface from and ends the opening.
  DDSURFACEDESC format{};
  format.dwSize = sizeof format;
  if (FAILED(movie->directDrawMediaStream->GetFormat(&format, nullptr, nullptr, nullptr)) ||
      format.dwWidth == 0 || format.dwHeight == 0) {
    WriteLog("動画ファイルではない可能性があります！\n");
    return nullptr;
  }
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = format.dwWidth;
  desc.dwHeight = format.dwHeight;
  // The dereference relies on ResolveMovieMode, which lets the overlay mode through only when
  // GetOverlayPixelFormat gave a format.
  if (movie->mode == kMovieModeOverlay) {
    desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
    desc.ddpfPixelFormat = *GetOverlayPixelFormat();
  } else {
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    // The masks are those of a little-endian 24-bit pixel, so its bytes in memory run blue, green,
    // red. CopyFrame hands such frames on with frameFormat, which is read back from the surface
    // later.
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc.ddpfPixelFormat.dwRGBBitCount = 24;
    desc.ddpfPixelFormat.dwRBitMask = 0xFF0000;
    desc.ddpfPixelFormat.dwGBitMask = 0xFF00;
    desc.ddpfPixelFormat.dwBBitMask = 0xFF;
  }
  // CreateSample takes an IDirectDrawSurface, while IDirectDraw7 creates IDirectDrawSurface7
  // objects from a DDSURFACEDESC2. The older interface of the same DirectDraw object accepts the
  // DDSURFACEDESC filled above and gives the matching surface type.
  IDirectDraw* plain = nullptr;
  IDirectDrawSurface* surface = nullptr;
  if (FAILED(directDraw->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&plain))) ||
      FAILED(plain->CreateSurface(&desc, &surface, nullptr)))
    surface = nullptr;
  ReleaseInterface(plain);
  if (!surface) WriteLog("DirectDrawSurface オブジェクトの作成に失敗しました\n");
  return surface;
}

// The stream sample over the frame surface (null in the sample mode: the stream makes its own);
// when the stream refuses it, a sample of its own making in the sample mode.
int CreateFrameSample(MovieData* movie, IDirectDrawSurface* surface) {
  // A null surface makes the stream allocate one itself; otherwise it renders into the surface
  // passed in.
  HRESULT result = movie->directDrawMediaStream->CreateSample(
      surface, nullptr, DDSFF_PROGRESSIVERENDER, &movie->sample);
  // The caller's reference ends here whether or not the sample was made. After a refusal this was
  // the last one, so the unused surface goes away and OpenStreams must not release it again.
  if (surface) surface->Release();  // the sample holds its own reference
  if (FAILED(result)) {
    // The mode has to change together with the sample, because TakeSampleSurface and CopyFrame
    // choose their path by it. An overlay movie (1) that is refused becomes 0, so its frames are
    // copied into the graph instead of being expected on an overlay.
    movie->sample = nullptr;
    movie->mode = kMovieModeSample;
    result = movie->directDrawMediaStream->CreateSample(nullptr, nullptr, 0, &movie->sample);
  }
  if (FAILED(result)) {
    movie->sample = nullptr;
    return WriteLog("ストリームサンプルを作成できませんでした！\n");
  }
  return 0;
}

// The sample's surface, the frame rectangle and size, and the interface frames are read through.
int TakeSampleSurface(MovieData* movie, int* width, int* height) {
  // GetSurface adds a reference, which ReleaseMovieStreams gives back. The pointer must be null
  // after a failure, since MovieStreamsOpen takes a non-null sampleSurface to mean the streams are
  // open.
  if (FAILED(movie->sample->GetSurface(&movie->sampleSurface, &movie->frameRect))) {
    movie->sampleSurface = nullptr;
    return WriteLog(
        "ストリームサンプルからIDirectDrawSurfaceインターフェイスを取得できませんでした！\n");
  }
  // The right and bottom edges are exclusive: a rectangle from 0 to 320 is 320 pixels wide.
  movie->width = movie->frameRect.right - movie->frameRect.left;
  movie->height = movie->frameRect.bottom - movie->frameRect.top;
  if (width) *width = movie->width;
  if (height) *height = movie->height;
  DDSCAPS caps{};
  movie->sampleSurface->GetCaps(&caps);
  movie->systemMemoryFrame = (caps.dwCaps & DDSCAPS_SYSTEMMEMORY) != 0;

  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  // Just one of overlaySurface and frameSurface is set. ShowMovieOverlay refuses a movie without
  // the first, and CopyFrame reads through the second in the other modes.
  if (movie->mode == kMovieModeOverlay) {
    if (FAILED(movie->sampleSurface->QueryInterface(
            IID_IDirectDrawSurface7, reinterpret_cast<void**>(&movie->overlaySurface)))) {
      movie->overlaySurface = nullptr;
      return WriteLog("IDirectDrawSurface7インターフェイスを取得できませんでした！\n");
    }
    movie->overlaySurface->GetSurfaceDesc(&desc);
  } else {
    if (FAILED(movie->sampleSurface->QueryInterface(
            IID_IDirectDrawSurface4, reinterpret_cast<void**>(&movie->frameSurface)))) {
      movie->frameSurface = nullptr;
      return WriteLog("IDirectDrawSurface4インターフェイスを取得できませんでした！\n");
    }
    movie->frameSurface->GetSurfaceDesc(&desc);
  }
  // The layout is read from the surface and not assumed, because in the sample mode the stream
  // chose it.
  ColorFormatFromPixelFormat(&desc.ddpfPixelFormat, &movie->frameFormat);
  return 0;
}

// Steps 1 to 8 and 10 to 12 of the set-up, each failure logged; the caller releases.
int OpenStreams(MovieData* movie, IDirectDraw7* directDraw, int* width, int* height) {
  // The filter graph is made first because Initialize below hands it to the multimedia stream. The
  // control, seeking and audio interfaces queried from graphBuilder therefore act on the very
  // graph that plays this movie.
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&movie->graphBuilder)))) {
    movie->graphBuilder = nullptr;
    return WriteLog("CLSID_FilterGraph の作成に失敗しました\n");
  }
  if (FAILED(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAMMultiMediaStream,
                              reinterpret_cast<void**>(&movie->multiMediaStream)))) {
    movie->multiMediaStream = nullptr;
    return WriteLog("IAMMultimediaインターフェイスを取得できませんでした！\n");
  }
  if (FAILED(movie->multiMediaStream->Initialize(STREAMTYPE_READ, AMMSF_NOGRAPHTHREAD,
                                                 movie->graphBuilder)))
    return WriteLog("ストリームを読み取り用にセットアップできませんでした！\n");
  if (FAILED(movie->graphBuilder->QueryInterface(IID_IMediaControl,
                                                 reinterpret_cast<void**>(&movie->mediaControl)))) {
    movie->mediaControl = nullptr;
    return WriteLog("IID_IMediaControlインターフェイスの取得に失敗しました\n");
  }
  if (FAILED(directDraw->QueryInterface(IID_IDirectDraw4,
                                        reinterpret_cast<void**>(&movie->directDraw4)))) {
    movie->directDraw4 = nullptr;
    return WriteLog("DirectDraw4オブジェクトを取得できませんでした\n");
  }
  // Both streams are added before OpenFile, which connects the file's contents to the streams it
  // finds there.
  if (FAILED(movie->multiMediaStream->AddMediaStream(movie->directDraw4, &MSPID_PrimaryVideo, 0,
                                                     nullptr)))
    return WriteLog("プライマリビデオストリームを追加できませんでした！\n");
  if (FAILED(movie->multiMediaStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio,
                                                     AMMSF_ADDDEFAULTRENDERER, nullptr)))
    return WriteLog("デフォルトサウンドレンダラを追加できませんでした！\n");

  // The name is converted with the encoding kept in the record, not the current one, so reopening
  // after a change of encoding still finds the same file.
  wchar_t wideName[kWidePathSize];
  if (!WideFileNameIn(movie->fileName, movie->nameEncoding, wideName) ||
      FAILED(movie->multiMediaStream->OpenFile(wideName, 0))) {
    char logName[kLogTextBufferSize];
    WriteLogFormat("ファイル:%s が開けませんでした",
                   TextForLog(movie->fileName, movie->nameEncoding, logName));
    return -1;
  }

  // Seeking is answered by the filters in the graph, so the stop position can be asked for only
  // after the file is open.
  if (FAILED(movie->graphBuilder->QueryInterface(IID_IMediaSeeking,
                                                 reinterpret_cast<void**>(&movie->mediaSeeking)))) {
    movie->mediaSeeking = nullptr;
    return WriteLog("メディアシーキングインターフェースの取得に失敗しました\n");
  }
  movie->mediaSeeking->GetStopPosition(&movie->stopPosition);
  if (FAILED(movie->graphBuilder->QueryInterface(IID_IBasicAudio,
                                                 reinterpret_cast<void**>(&movie->basicAudio)))) {
    movie->basicAudio = nullptr;
    return WriteLog("BasicAudio インターフェースの取得に失敗しました\n");
  }
  if (FAILED(movie->multiMediaStream->GetMediaStream(MSPID_PrimaryVideo, &movie->videoStream))) {
    movie->videoStream = nullptr;
    return WriteLog("プライマリビデオストリームインターフェイスを取得できませんでした！\n");
  }
  if (FAILED(movie->videoStream->QueryInterface(IID_IAMMediaStream,
                                                reinterpret_cast<void**>(&movie->amMediaStream)))) {
    movie->amMediaStream = nullptr;
    return WriteLog("AMMediaStreamインターフェイスの取得に失敗しました\n");
  }
  if (FAILED(movie->videoStream->QueryInterface(
          IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&movie->directDrawMediaStream)))) {
    movie->directDrawMediaStream = nullptr;
    return WriteLog("DirectDrawメディアストリームインターフェイスを取得できませんでした！\n");
  }

  // The surface stays null in the sample mode, which tells CreateFrameSample to let the stream
  // make its own.
  IDirectDrawSurface* surface = nullptr;
  if (movie->mode != kMovieModeSample) {
    surface = CreateFrameSurface(directDraw, movie);
    if (!surface) return -1;
  }
  if (CreateFrameSample(movie, surface) == -1) return -1;
  if (TakeSampleSurface(movie, width, height) == -1) return -1;

  // The event is manual reset and starts unset. Once a pending update completes it stays set, so
  // the zero-length wait in UpdateMovieFrame sees it at whichever drawing comes next, until
  // CopyFrame resets it.
  movie->updateEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  movie->updatePending = 0;
  movie->openTime = GetTimeMs();
  movie->directDrawMediaStream->GetTimePerFrame(&movie->timePerFrame);
  return 0;
}

}  // namespace

int OpenMovieStreams(MovieData* movie, IDirectDraw7* directDraw, int* width, int* height,
                     int mode) {
  if (!movie || !directDraw) return -1;
  // The mode is settled before the set-up because the surface steps branch on it. A wish of 2
  // gives 0 on a 32-bit screen and 2 on a 16-bit one.
  movie->mode = ResolveMovieMode(mode, GetOverlayPixelFormat() != nullptr, QueryScreenBitDepth());
  if (OpenStreams(movie, directDraw, width, height) == -1) {
    // OpenStreams returns from the middle of its work, and a failed step sets its own pointer to
    // null, so the release meets only interfaces really held or null ones.
    ReleaseMovieStreams(movie);
    return -1;
  }
  return 0;
}

// Also runs on a half-opened record, so the stream and the event may be missing. The file name,
// its encoding and savedPosition are left alone, as reopening needs them.
void ReleaseMovieStreams(MovieData* movie) {
  // The graph stops before its objects go, so that no decoding thread writes into the sample.
  if (movie->multiMediaStream) movie->multiMediaStream->SetState(STREAMSTATE_STOP);
  // What was obtained from the stream goes before the stream and the graph themselves.
  ReleaseInterface(movie->sample);
  ReleaseInterface(movie->overlaySurface);
  ReleaseInterface(movie->frameSurface);
  ReleaseInterface(movie->sampleSurface);
  ReleaseInterface(movie->directDrawMediaStream);
  ReleaseInterface(movie->amMediaStream);
  ReleaseInterface(movie->videoStream);
  ReleaseInterface(movie->basicAudio);
  ReleaseInterface(movie->mediaSeeking);
  ReleaseInterface(movie->mediaControl);
  ReleaseInterface(movie->multiMediaStream);
  ReleaseInterface(movie->graphBuilder);
  ReleaseInterface(movie->directDraw4);
  // The event is closed after the sample is gone, since an update still under way would signal it.
  if (movie->updateEvent) CloseHandle(movie->updateEvent);
  movie->updateEvent = nullptr;
  // With no update pending, UpdateMovieFrame does not wait on the closed handle.
  movie->updatePending = 0;
}
