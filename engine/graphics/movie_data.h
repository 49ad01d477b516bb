// The movie record and the steps of the movie files that share it. Windows builds only.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <dshow.h>
#include <mmstream.h>
#include <amstream.h>
#include <ddstream.h>

#include <cstdint>

#include "core/handle.h"
#include "graphics/graph.h"
#include "image/color_format.h"

constexpr int kMovieFileNameSize = 260;

struct MovieData {
  HandleRecordHeader header;
  RECT frameRect;  // the stream sample's rectangle
  IAMMultiMediaStream* multiMediaStream;
  IMediaStream* videoStream;  // primary video
  IAMMediaStream* amMediaStream;
  IDirectDrawMediaStream* directDrawMediaStream;
  IDirectDrawStreamSample* sample;
  IDirectDrawSurface* sampleSurface;    // the surface the sample renders into
  IDirectDrawSurface7* overlaySurface;  // overlay mode only
  IDirectDrawSurface4* frameSurface;    // the other modes
  IDirectDraw4* directDraw4;
  IGraphBuilder* graphBuilder;
  IMediaControl* mediaControl;
  IMediaSeeking* mediaSeeking;
  IBasicAudio* basicAudio;
  STREAM_TIME timePerFrame;
  std::int64_t openTime;          // ms clock when opened
  std::uint64_t lastUpdateStamp;  // present count at the last frame copy
  std::uint32_t lastUpdateTime;   // ms clock at the last frame copy
  ColorFormat frameFormat;
  LONGLONG stopPosition;
  std::int32_t systemMemoryFrame;  // the sample's surface lies in system memory
  std::int32_t width, height;
  std::int32_t playing;       // the library has set it running
  std::int32_t mode;          // kMovieMode* (movie_rules.h)
  STREAM_TIME savedPosition;  // kept across a release of the streams
  STREAM_TIME shownTime;      // the start of the frame last brought into the graph, or the seek
  char fileName[kMovieFileNameSize];
  std::int32_t nameEncoding;  // the text encoding in force when the file was first opened
  HANDLE updateEvent;  // manual reset, set when an asynchronous update completes
  std::int32_t updatePending;
};

using MovieTable = HandleTable<MovieData, HANDLE_MOVIE>;
extern MovieTable g_movieTable;

// The DirectShow set-up of an opened record over the file its name fields give (0), or -1 with
// the failing step logged and nothing left open. mode is the wish; the record keeps the mode
// used.
int OpenMovieStreams(MovieData* movie, IDirectDraw7* directDraw, int* width, int* height,
                     int mode);
// Stops the stream and releases every interface and the event; the record stays.
void ReleaseMovieStreams(MovieData* movie);
// The streams are open: a sample surface to read frames from.
inline bool MovieStreamsOpen(const MovieData* movie) { return movie->sampleSurface != nullptr; }
