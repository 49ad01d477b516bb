// What the silent audio device mixed, as the test launcher records it (PELTO_RECORD): raw 16-bit
// stereo at 44100 Hz in a file that grows while the test runs, and the measures the recorded
// checks take of it.
#pragma once
#include <algorithm>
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

// Medians over 50-millisecond windows between two frames, so that a moment of silence from the
// audio pipeline below the library (see FollowReference) does not move them.
template <typename Measure>
double MedianOfWindows(std::size_t from, std::size_t to, Measure measure) {
  constexpr std::size_t kWindow = kRecordingRate / 20;
  std::vector<double> values;
  for (std::size_t at = from; at + kWindow <= to; at += kWindow)
    values.push_back(measure(at, at + kWindow));
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The frequency from the upward zero crossings.
inline double ZeroCrossingFrequency(const std::vector<std::int16_t>& s, std::size_t from,
                                    std::size_t to) {
  return MedianOfWindows(from, to, [&s](std::size_t begin, std::size_t end) {
    std::size_t first = 0, last = 0;
    int crossings = -1;
    for (std::size_t i = begin + 1; i < end && i < s.size(); ++i) {
      if (s[i - 1] < 0 && s[i] >= 0) {
        if (crossings < 0) first = i;
        last = i;
        ++crossings;
      }
    }
    return crossings <= 0 ? 0.0 : crossings * double(kRecordingRate) / double(last - first);
  });
}

// The level of a steady sound.
inline double MedianRms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  return MedianOfWindows(from, to,
                         [&s](std::size_t begin, std::size_t end) { return Rms(s, begin, end); });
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
// the offset or breaks the match; the reference must be a signal that matches itself nowhere
// near (several sweeping tones at once). One thing is let through, and the blocks it touches
// counted in `underruns`: runs of exact zeros, after which the reference goes on no further
// than the silence was long. That is the audio pipeline below the library (Wine's mixer and the
// sound server) running late; the library's own stream never writes zeros before its end.
// Returns the reference frame where following failed, or the reference's length.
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
  std::size_t scanned = offset;  // the recording is searched for silences up to here
  std::size_t slack = 2;         // how far the next block may have moved on
  for (std::size_t block = 0; (block + 1) * kBlock <= reference.size(); ++block) {
    const std::size_t refAt = block * kBlock;
    // A block with a silence in it is not compared; the reference goes on after the silence,
    // having moved on by at most its length (Wine's mixer may drop a little of what was due
    // while the sound server played the silence, never more, and never plays anything twice).
    bool silence = false;
    for (std::size_t start = 0, run;
         (run = ZeroRun(recorded, scanned, offset + slack + refAt + kBlock, 16, &start)) > 0;) {
      slack += run;
      scanned = start + run;
      silence = true;
    }
    scanned = std::max(scanned, offset + slack + refAt + kBlock);
    if (silence) {
      ++*underruns;
      continue;
    }
    double found = -2;
    std::size_t foundAt = offset;
    for (std::size_t at = offset >= 2 ? offset - 2 : 0; at <= offset + slack; ++at) {
      const double c = Correlation(recorded, at + refAt, reference, refAt, kBlock);
      if (c > found) {
        found = c;
        foundAt = at;
      }
    }
    if (found < least) {
      *why = "block at reference frame " + std::to_string(refAt) + " matched only " +
             std::to_string(found);
      return refAt;
    }
    offset = foundAt;
    slack = 2;
  }
  return reference.size();
}
