// What the silent audio device mixed, as the test launcher records it (PELTO_RECORD): raw 16-bit
// stereo at 44100 Hz in a file that grows while the test runs, and the measures the recorded
// checks take of it.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

constexpr int kRecordingRate = 44100;

struct StereoSamples {
  std::vector<std::int16_t> left, right;
  std::size_t Frames() const { return left.size(); }
};

class Recording {
 public:
  // Empty when the launcher records nothing.
  static std::string FileName() {
    const char* name = std::getenv("PELTO_RECORDING");
    return name ? name : "";
  }
  // The bytes recorded so far, cut to whole frames.
  static std::int64_t Mark() {
    std::ifstream file(FileName(), std::ios::binary | std::ios::ate);
    return file ? static_cast<std::int64_t>(file.tellg()) / 4 * 4 : 0;
  }
  // Everything recorded since a mark.
  static StereoSamples Since(std::int64_t mark) {
    StereoSamples out;
    std::ifstream file(FileName(), std::ios::binary);
    file.seekg(mark);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      const auto at = reinterpret_cast<const unsigned char*>(bytes.data() + i);
      out.left.push_back(static_cast<std::int16_t>(at[0] | (at[1] << 8)));
      out.right.push_back(static_cast<std::int16_t>(at[2] | (at[3] << 8)));
    }
    return out;
  }
};

inline double Rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  if (to > s.size()) to = s.size();
  if (from >= to) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

// The first and one past the last 10-millisecond window of either channel louder than the
// threshold; {0, 0} when none is.
struct Span {
  std::size_t begin = 0, end = 0;
  double Seconds() const { return double(end - begin) / kRecordingRate; }
};
inline Span LoudSpan(const StereoSamples& s, double threshold = 1000) {
  constexpr std::size_t kWindow = kRecordingRate / 100;
  Span span;
  bool found = false;
  for (std::size_t at = 0; at + kWindow <= s.Frames(); at += kWindow) {
    if (Rms(s.left, at, at + kWindow) > threshold || Rms(s.right, at, at + kWindow) > threshold) {
      if (!found) span.begin = at;
      found = true;
      span.end = at + kWindow;
    }
  }
  return span;
}

// The longest run of quiet 10-millisecond windows inside a span, in windows.
inline int LongestQuietRun(const StereoSamples& s, Span span, double threshold = 1000) {
  constexpr std::size_t kWindow = kRecordingRate / 100;
  int longest = 0, run = 0;
  for (std::size_t at = span.begin; at + kWindow <= span.end; at += kWindow) {
    const bool quiet =
        Rms(s.left, at, at + kWindow) <= threshold && Rms(s.right, at, at + kWindow) <= threshold;
    run = quiet ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}

// The frequency from the upward zero crossings between two frames.
inline double ZeroCrossingFrequency(const std::vector<std::int16_t>& s, std::size_t from,
                                    std::size_t to) {
  std::size_t first = 0, last = 0;
  int crossings = -1;
  for (std::size_t i = from + 1; i < to && i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (crossings < 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings <= 0) return 0;
  return crossings * double(kRecordingRate) / double(last - first);
}

// The normalised correlation of `count` recorded samples from `at` with the reference from
// `refAt`.
inline double Correlation(const std::vector<std::int16_t>& recorded, std::size_t at,
                          const std::vector<std::int16_t>& reference, std::size_t refAt,
                          std::size_t count) {
  if (at + count > recorded.size() || refAt + count > reference.size()) return 0;
  double xy = 0, xx = 0, yy = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = recorded[at + i], y = reference[refAt + i];
    xy += x * y;
    xx += x * x;
    yy += y * y;
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

// The length of the run of exact zeros that starts at or after `from` and before `to`, and where
// it starts; 0 when there is none of at least `least` samples.
inline std::size_t ZeroRun(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to,
                           std::size_t least, std::size_t* start) {
  for (std::size_t i = from; i < to && i < s.size(); ++i) {
    std::size_t n = 0;
    while (i + n < s.size() && s[i + n] == 0) ++n;
    if (n >= least) {
      *start = i;
      return n;
    }
    i += n;
  }
  return 0;
}

// Follows the reference through the recording block by block: the first block is found around
// `around`, every later one must match at the same offset (give or take 2 frames of drift) with a
// correlation of at least `least`. A gap, a repeat or a skip in what the library played moves
// the offset or breaks the match. One thing is let through and counted in `underruns`: a run of
// exact zeros after which the reference goes on where it stopped. That is the audio pipeline
// below the library (Wine's mixer and the sound server) running late, which plays silence and
// then the same data; the library's own stream never writes zeros before its end. Returns the
// reference frame where following failed, or the reference's length.
inline std::size_t FollowReference(const std::vector<std::int16_t>& recorded, std::size_t around,
                                   const std::vector<std::int16_t>& reference, double least,
                                   int* underruns, std::string* why) {
  constexpr std::size_t kBlock = 1024;
  constexpr std::size_t kSearch = 4410;  // 100 ms either way for the start
  std::size_t best = 0;
  double bestCorrelation = 0;
  for (std::size_t at = around > kSearch ? around - kSearch : 0; at < around + kSearch; ++at) {
    const double c = Correlation(recorded, at, reference, 0, 4 * kBlock);
    if (c > bestCorrelation) {
      bestCorrelation = c;
      best = at;
    }
  }
  if (bestCorrelation < least) {
    *why = "the start was not found (" + std::to_string(bestCorrelation) + ")";
    return 0;
  }
  *underruns = 0;
  std::size_t offset = best;
  std::size_t slack = 2;  // how far the next block may have moved on
  for (std::size_t block = 0; (block + 1) * kBlock <= reference.size(); ++block) {
    const std::size_t refAt = block * kBlock;
    double found = -2;
    std::size_t foundAt = offset;
    for (std::size_t at = offset >= 2 ? offset - 2 : 0; at <= offset + slack; ++at) {
      const double c = Correlation(recorded, at + refAt, reference, refAt, kBlock);
      if (c > found) {
        found = c;
        foundAt = at;
      }
    }
    if (found >= least) {
      offset = foundAt;
      slack = 2;
      continue;
    }
    std::size_t start = 0;
    const std::size_t zeros =
        ZeroRun(recorded, offset + refAt, offset + refAt + kBlock, 64, &start);
    if (zeros > 0 && slack == 2) {
      // The block straddles the silence; the next one must match after it, moved on by the
      // silence and at most a period of the pipeline more (its edges need not be exact zeros).
      ++*underruns;
      offset += zeros;
      slack = 2 + 512;
      continue;
    }
    *why = "block at reference frame " + std::to_string(refAt) + " matched only " +
           std::to_string(found);
    return refAt;
  }
  return reference.size();
}
