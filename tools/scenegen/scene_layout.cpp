/*
 * Writes a SceneSource to disk as the viewer's folder tree. WriteSceneData makes the folders and
 * the background first, then lets several threads draw numbered jobs from one shared counter, each
 * job rendering, encoding and writing a single picture. The source's callbacks are therefore
 * called from several threads at once and must allow that. FirstError carries a failure between
 * the threads and stops further jobs. The frame of the last grid cell is held back and written
 * after all other work has succeeded.
 */
#include "scene_layout.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "bmp_file.h"
#include "jpeg_file.h"
#include "lzs_encode.h"
#include "png_file.h"

namespace {

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close is checked as well, since buffered bytes may fail only then.
  if (file && std::fclose(file) != 0) written = false;
  if (!written) *error = path + ": cannot be written";
  return written;
}

// A frame is a whole bitmap file, headers included, packed as LZS.
bool EncodeFrame(const RgbPicture& frame, std::vector<std::uint8_t>* packed) {
  const std::vector<std::uint8_t> bmp = EncodeBmp24(frame);
  return PackLzs(bmp.data(), bmp.size(), packed);
}

// The first failure of any thread, kept for the report.
class FirstError {
 public:
  void Set(const std::string& message) {
    std::lock_guard<std::mutex> hold(mutex_);
    // An empty message means no failure so far, so callers must pass a text that is not empty.
    if (message_.empty()) message_ = message;
  }
  bool Any() {
    std::lock_guard<std::mutex> hold(mutex_);
    return !message_.empty();
  }
  std::string Get() {
    std::lock_guard<std::mutex> hold(mutex_);
    return message_;
  }

 private:
  std::mutex mutex_;
  std::string message_;
};

constexpr int kFrameCount = kGridSize * kGridSize;
constexpr int kLastFrame = kFrameCount - 1;  // column 8, row 8

}  // namespace

std::string BackgroundPath(const std::string& viewerDir) {
  return viewerDir + "/data/Vorrelback.png";
}

// The file name repeats the scene folder's name: column 3, row 7 of a scene 1 would be
// data/sc1/sc1_3.7.lzs.
std::string FramePath(const std::string& viewerDir, int column, int row) {
  const std::string scene = "sc" + std::to_string(kSceneNumber);
  return viewerDir + "/data/" + scene + "/" + scene + "_" + std::to_string(column) + "." +
         std::to_string(row) + ".lzs";
}

std::string ScenePicturePath(const std::string& viewerDir, int number) {
  return viewerDir + "/data/Sum/" + std::to_string(number) + ".jpg";
}

void ScenePictureCell(int number, int* column, int* row) {
  // Numbers run along a row of four columns, then move to the next row: 7 gives column 6, row 5.
  // Only 1 to 12 are valid, as other numbers index outside the tables.
  static const int kColumns[4] = {1, 3, 6, 8};
  static const int kRows[3] = {2, 5, 8};
  *column = kColumns[(number - 1) % 4];
  *row = kRows[(number - 1) / 4];
}

bool WriteSceneData(const SceneSource& source, const std::string& viewerDir, int threads,
                    std::string* error) {
  std::error_code failed;
  for (const std::string& folder : {viewerDir + "/data/sc" + std::to_string(kSceneNumber),
                                    viewerDir + "/data/Sum"}) {
    // A folder that already exists is not an error, so the data can be written over an earlier
    // set.
    std::filesystem::create_directories(folder, failed);
    if (failed) {
      *error = folder + ": cannot be made (" + failed.message() + ")";
      return false;
    }
  }

  std::vector<std::uint8_t> bytes;
  if (!EncodePng(source.background, &bytes)) {
    *error = "the background cannot be encoded as PNG";
    return false;
  }
  if (!WriteFileBytes(BackgroundPath(viewerDir), bytes, error)) return false;

  // Jobs 0 to 63 are the frames, column by column; then the scene pictures.
  const int jobCount = kFrameCount + kScenePictureCount;
  // The atomic increment gives each job number to exactly one thread.
  std::atomic<int> nextJob{0};
  FirstError firstError;
  // Needs no lock: one job fills it, and it is read only after every helper has been joined.
  std::vector<std::uint8_t> lastFrame;
  auto work = [&] {
    std::string message;
    std::vector<std::uint8_t> encoded;
    // A failure does not interrupt jobs already running; each thread notices it before starting
    // its next one.
    for (int job = nextJob++; job < jobCount && !firstError.Any(); job = nextJob++) {
      if (job < kFrameCount) {
        // Job 22 is column 22 / 8 + 1 = 3 and row 22 % 8 + 1 = 7.
        const int column = job / kGridSize + 1, row = job % kGridSize + 1;
        if (!EncodeFrame(source.frame(column, row), &encoded)) {
          firstError.Set("frame " + std::to_string(column) + "." + std::to_string(row) +
                         " cannot be packed");
        } else if (job == kLastFrame) {
          lastFrame.swap(encoded);
        } else if (!WriteFileBytes(FramePath(viewerDir, column, row), encoded, &message)) {
          firstError.Set(message);
        }
      } else {
        // The first job after the frames, number 64, is scene picture 1.
        const int number = job - kFrameCount + 1;
        if (!EncodeJpeg(source.scenePicture(number), &encoded))
          firstError.Set("scene picture " + std::to_string(number) + " cannot be encoded");
        else if (!WriteFileBytes(ScenePicturePath(viewerDir, number), encoded, &message))
          firstError.Set(message);
      }
    }
  };
  std::vector<std::thread> helpers;
  // Counts from 1 because the calling thread works too; with threads at 1 or less it does
  // everything alone.
  for (int i = 1; i < threads; ++i) helpers.emplace_back(work);
  work();
  // The helpers use this function's locals by reference, so all must finish before any return.
  for (std::thread& helper : helpers) helper.join();

  if (firstError.Any()) {
    *error = firstError.Get();
    return false;
  }
  // Reached only when every other file is in place, so a failed run does not create or replace
  // this frame earlier.
  return WriteFileBytes(FramePath(viewerDir, kGridSize, kGridSize), lastFrame, error);
}
