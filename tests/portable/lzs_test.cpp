#include "lzs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lzs_encode.h"
#include "lzs_reference.h"
#include "lzs_tool.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Destinations are filled with this value before decoding, so a byte that differs from it must
// have been written. A write of 0xA5 itself cannot be told from no write, so keep it out of data
// that is meant to show one.
constexpr unsigned char kFill = 0xA5;
// An overrun of up to 16 bytes lands in these spare bytes and is seen by comparison. Anything
// further leaves the allocation and needs a memory checker to show.
constexpr std::size_t kGuard = 16;

// Shifting instead of copying memory gives the same bytes on a host of any byte order: 0x100
// becomes 00 01 00 00.
Bytes Le32(std::uint32_t value) {
  return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// An LZS image whose file size field is 12 + code length unless given.
Bytes Image(std::uint32_t decodedSize, std::uint32_t escape, const Bytes& code,
            std::int64_t fileSize = -1) {
  // Field order matters: decoded size at offset 0, file size at 4, escape at 8. A later test reads
  // image[8] as the low byte of the escape.
  Bytes image = Le32(decodedSize);
  // The parameter is a signed 64-bit number so that -1 can mean "not given" while every 32-bit
  // field value, 0 included, can still be asked for. Three code bytes give 12 + 3 = 15 by default.
  const Bytes size = Le32(fileSize < 0 ? static_cast<std::uint32_t>(12 + code.size())
                                       : static_cast<std::uint32_t>(fileSize));
  const Bytes escapeField = Le32(escape);
  image.insert(image.end(), size.begin(), size.end());
  image.insert(image.end(), escapeField.begin(), escapeField.end());
  image.insert(image.end(), code.begin(), code.end());
  image.shrink_to_fit();  // an exact allocation, so a read past the end shows under ASan
  return image;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Repeat(unsigned char byte, std::size_t count) { return Bytes(count, byte); }

// first, first + 1, ... (count values).
Bytes Ascending(std::size_t count, unsigned char first = 0) {
  Bytes bytes(count);
  // Values wrap after 255, so Ascending(256) holds every byte value once. Ascending(255, 1) holds
  // 1 to 255 and leaves out 0, which keeps it free of the escape when that is 0.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(first + i);
  return bytes;
}

struct Decoded {
  std::int64_t result;
  LzsDamage damage;
  Bytes output;      // the destination, as large as the decoded size field
  bool guardIntact;  // nothing was written past it
  bool untouched;    // nothing was written at all
};

// Decodes in two calls: the one with a null destination yields the size to allocate, the second
// writes. The image must hold a whole header, since the size query answers -1 for a shorter one
// and no buffer can be sized from that. The buffer is as large as the decoded size field, so that
// field should stay small in images passed here.
Decoded Decode(const Bytes& image) {
  const std::int64_t size = DecodeLzs(image.data(), image.size(), nullptr);
  EXPECT_GE(size, 0);
  Bytes destination(static_cast<std::size_t>(size) + kGuard, kFill);
  Decoded decoded;
  decoded.result = DecodeLzs(image.data(), image.size(), destination.data(), &decoded.damage);
  decoded.guardIntact = true;
  decoded.untouched = true;
  // One pass settles both flags. With a size of 3, indexes 0 to 2 are output and 3 to 18 are
  // guard: a changed byte at 1 clears only untouched, one at 3 clears guardIntact as well.
  for (std::size_t i = 0; i < destination.size(); ++i) {
    if (destination[i] == kFill) continue;
    decoded.untouched = false;
    if (i >= static_cast<std::size_t>(size)) decoded.guardIntact = false;
  }
  // Cutting off the guard lets callers compare output with the expected bytes directly.
  destination.resize(static_cast<std::size_t>(size));
  decoded.output = destination;
  return decoded;
}

// Decoding -------------------------------------------------------------------------------------

struct GoodCase {
  // Becomes the last part of the test's name, so it has to be unique within its table and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::uint32_t escape;
  Bytes code;
  Bytes expected;
};

// GoogleTest finds this overload when it prints a parameter. Without it a failure would show the
// raw bytes of the struct.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class LzsDecodeGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(LzsDecodeGood, DecodesToExpectedBytes) {
  const GoodCase& c = GetParam();
  // The decoded size field is taken from the expected bytes, so a table row cannot disagree with
  // itself about the size.
  const Decoded decoded =
      Decode(Image(static_cast<std::uint32_t>(c.expected.size()), c.escape, c.code));
  EXPECT_EQ(decoded.result, static_cast<std::int64_t>(c.expected.size()));
  EXPECT_EQ(decoded.damage, LzsDamage::kNone);
  EXPECT_EQ(decoded.output, c.expected);
  EXPECT_TRUE(decoded.guardIntact);
}

// The same code followed by a long literal run, so that it is decoded while there is plenty of
// room left in both buffers rather than near their ends.
TEST_P(LzsDecodeGood, DecodesToExpectedBytesFarFromTheEnd) {
  const GoodCase& c = GetParam();
  // The tail has to be free of the escape byte or it would be read as matches, hence the switch to
  // 'j' when the escape is 'k'. Its 400 bytes are more than the longest match, 255, can cover.
  const Bytes tail = Repeat(c.escape == 'k' ? 'j' : 'k', 400);
  const Bytes expected = Concat({c.expected, tail});
  const Decoded decoded =
      Decode(Image(static_cast<std::uint32_t>(expected.size()), c.escape, Concat({c.code, tail})));
  EXPECT_EQ(decoded.result, static_cast<std::int64_t>(expected.size()));
  EXPECT_EQ(decoded.output, expected);
  EXPECT_TRUE(decoded.guardIntact);
}

// 64 literal bytes 0x00..0x3F, none of them the escape 0x40.
const Bytes kPrefix64 = Ascending(64);

// An escape followed by itself is one literal; otherwise a distance byte and a length byte follow.
// Distances from the escape value up are stored one higher, as the escape value in that place
// would read as the doubled form. With escape 0x40 and 64 bytes of output, stored 0x41 means
// distance 64 and copies from byte 0, while stored 0x3F means 63 and copies from byte 1. An escape
// above 255 equals no byte, so the code is all literals.
INSTANTIATE_TEST_SUITE_P(
    Lzs, LzsDecodeGood,
    ::testing::Values(
        GoodCase{"Literals", 0x40, {'a', 'b', 'c'}, {'a', 'b', 'c'}},
        GoodCase{"DoubledEscapeIsOneLiteral", 0x40, {'a', 0x40, 0x40, 'b'}, {'a', 0x40, 'b'}},
        GoodCase{"LoneEscapeStartsMatch", 0x40, {'a', 'b', 0x40, 2, 3}, {'a', 'b', 'a', 'b', 'a'}},
        GoodCase{"StoredAboveEscapeIsOneLess", 0x40, Concat({kPrefix64, {0x40, 0x41, 5}}),
                 Concat({kPrefix64, {0, 1, 2, 3, 4}})},
        GoodCase{"StoredBelowEscapeIsAsIs", 0x40, Concat({kPrefix64, {0x40, 0x3F, 5}}),
                 Concat({kPrefix64, {1, 2, 3, 4, 5}})},
        GoodCase{"DistanceOneRepeatsLastByte", 0x40, {'x', 0x40, 1, 10}, Repeat('x', 11)},
        GoodCase{"OverlapRepeatsPattern",
                 0x40,
                 {'a', 'b', 'c', 0x40, 3, 8},
                 {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b'}},
        GoodCase{"LengthZeroConsumesThreeBytes", 0x40, {'a', 0x40, 1, 0, 'b'}, {'a', 'b'}},
        // Reads nothing, so neither distance 0 nor one before the start is damage.
        GoodCase{"LengthZeroAnyDistance", 0x40, {0x40, 0, 0, 0x40, 0x30, 0, 'a'}, {'a'}},
        GoodCase{"LongestMatch", 0x40, {'z', 0x40, 1, 255}, Repeat('z', 256)},
        GoodCase{"EscapeZeroStoresDistanceOneAsTwo", 0x00, {'q', 0, 2, 3}, Repeat('q', 4)},
        GoodCase{"EscapeLowestFarthestDistance", 0x00, Concat({Ascending(255, 1), {0, 255, 3}}),
                 Concat({Ascending(255, 1), {2, 3, 4}})},
        GoodCase{"EscapeHighestFarthestDistance", 0xFF, Concat({Ascending(254), {0xFF, 254, 3}}),
                 Concat({Ascending(254), {0, 1, 2}})},
        GoodCase{"EscapeAbove255IsAllLiterals",
                 0x100,
                 {0x00, 0x01, 0xFF, 0x00},
                 {0x00, 0x01, 0xFF, 0x00}},
        GoodCase{"EscapeAllOnesIsAllLiterals", 0xFFFFFFFF, {0xFF, 0xFF, 0x01}, {0xFF, 0xFF, 0x01}},
        GoodCase{"EmptyCode", 0x40, {}, {}}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

struct DamagedCase {
  const char* name;
  // A whole image instead of bare code, because some rows spoil the size fields of the header as
  // well.
  Bytes image;
  LzsDamage damage;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class LzsDecodeDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(LzsDecodeDamaged, IsRefusedWithinTheBuffers) {
  const DamagedCase& c = GetParam();
  // Damage may turn up after some bytes have been decoded, so the output itself is not compared.
  // What must hold is the -1, the right kind of damage and an untouched guard.
  const Decoded decoded = Decode(c.image);
  EXPECT_EQ(decoded.result, -1);
  EXPECT_EQ(decoded.damage, c.damage) << LzsDamageText(decoded.damage);
  EXPECT_TRUE(decoded.guardIntact);
}

// Each row is built to meet one kind of damage first. In CutByFileSizeField the field says 15,
// which leaves 15 - 12 = 3 code bytes, so the length byte 3 stands outside the code. In
// DistanceZeroAboveEscapeZero the stored 1 lies above escape 0 and means distance 1 - 1 = 0.
// MatchPastDecodedSize would make 1 + 5 = 6 bytes where 3 are declared.
INSTANTIATE_TEST_SUITE_P(
    Lzs, LzsDecodeDamaged,
    ::testing::Values(
        DamagedCase{"FileSizeBeyondImage", Image(3, 0x40, {'a', 'b', 'c'}, 16),
                    LzsDamage::kFileSizeBeyondImage},
        DamagedCase{"FileSizeBelowHeader", Image(1, 0x40, {'a'}, 11),
                    LzsDamage::kFileSizeBelowHeader},
        DamagedCase{"LoneEscapeAtEnd", Image(1, 0x40, {'a', 0x40}), LzsDamage::kCutEscape},
        DamagedCase{"MatchWithoutLength", Image(1, 0x40, {'a', 0x40, 1}), LzsDamage::kCutEscape},
        // The code ends at the file size field even though the image goes on.
        DamagedCase{"CutByFileSizeField", Image(4, 0x40, {'a', 0x40, 1, 3}, 15),
                    LzsDamage::kCutEscape},
        DamagedCase{"DistanceBeforeStart", Image(2, 0x40, {'a', 0x40, 2, 1}),
                    LzsDamage::kBadDistance},
        DamagedCase{"MatchAtStart", Image(1, 0x40, {0x40, 1, 1}), LzsDamage::kBadDistance},
        DamagedCase{"DistanceZero", Image(2, 0x40, {'a', 0x40, 0, 1}), LzsDamage::kBadDistance},
        DamagedCase{"DistanceZeroAboveEscapeZero", Image(2, 0x00, {'a', 0, 1, 1}),
                    LzsDamage::kBadDistance},
        DamagedCase{"LiteralsPastDecodedSize", Image(2, 0x40, {'a', 'b', 'c'}),
                    LzsDamage::kOutputOverrun},
        DamagedCase{"EscapeLiteralPastDecodedSize", Image(1, 0x40, {'a', 0x40, 0x40}),
                    LzsDamage::kOutputOverrun},
        DamagedCase{"MatchPastDecodedSize", Image(3, 0x40, {'a', 0x40, 1, 5}),
                    LzsDamage::kOutputOverrun},
        DamagedCase{"PlainLiteralsPastDecodedSize", Image(2, 0x100, {1, 2, 3}),
                    LzsDamage::kOutputOverrun},
        DamagedCase{"EndsShort", Image(2, 0x40, {'a'}), LzsDamage::kOutputShort},
        DamagedCase{"PlainLiteralsEndShort", Image(4, 0x100, {1, 2, 3}), LzsDamage::kOutputShort}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// With escape 0, distance D is stored as D + 1. Each match follows D distinct literals, so its
// output is their pattern repeated. It is decoded far from the end of the buffers (a long literal
// tail follows), at the very end of them, and ending the output with code left to read (two
// empty matches follow).
TEST(LzsDecode, MatchesRepeatThePatternAtEveryDistance) {
  const Bytes tail = Repeat('k', 300);
  // Two matches of escape 0, stored distance 2 (that is 1) and length 0. They take six code bytes
  // and add no output.
  const Bytes emptyMatches = {0, 2, 0, 0, 2, 0};
  // Distances stop at 254 because 254 + 1 = 255 is the largest value the stored byte can hold.
  // Several distances and lengths lie on either side of 8 and 16, where a copy done in blocks of
  // those sizes would go wrong if it read bytes it had not yet written.
  for (std::size_t distance : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 31, 100, 254}) {
    for (std::size_t length : {1, 3, 7, 8, 9, 15, 16, 17, 24, 40, 255}) {
      SCOPED_TRACE(testing::Message() << "distance " << distance << " length " << length);
      const Bytes pattern = Ascending(distance, 1);
      Bytes expected = pattern;
      // The modulo models a match that overlaps its own output: distance 3 and length 8 continue 1
      // 2 3 with 1 2 3 1 2 3 1 2.
      for (std::size_t i = 0; i < length; ++i) expected.push_back(pattern[i % distance]);
      const Bytes code = Concat(
          {pattern,
           {0, static_cast<unsigned char>(distance + 1), static_cast<unsigned char>(length)}});
      for (const Bytes& after : {Bytes{}, tail, emptyMatches}) {
        // Empty matches produce nothing, so they are left out of the expected bytes although they
        // are part of the code.
        const Bytes all = Concat({expected, after == emptyMatches ? Bytes{} : after});
        const Decoded decoded =
            Decode(Image(static_cast<std::uint32_t>(all.size()), 0, Concat({code, after})));
        EXPECT_EQ(decoded.result, static_cast<std::int64_t>(all.size()));
        // A plain true or false keeps a mismatch from printing hundreds of byte values; the trace
        // above already names the distance and length.
        EXPECT_TRUE(decoded.output == all);
        EXPECT_TRUE(decoded.guardIntact);
      }
    }
  }
}

TEST(LzsDecode, BadDistanceFarFromTheEndIsRefused) {
  const Bytes tail = Repeat('k', 400);
  // The last code has 20 literals and then distance 22, which starts two bytes before the output.
  // Being below the escape 0x40, the 22 is stored unchanged.
  for (const Bytes& code : {Bytes{0x40, 1, 1}, Bytes{'a', 0x40, 0, 1}, Bytes{'a', 0x40, 2, 1},
                            Concat({Repeat('a', 20), {0x40, 22, 255}})}) {
    const Bytes all = Concat({code, tail});
    // The decoded size exceeds the code by 300 bytes, so even the 255-byte match would fit and the
    // refusal cannot come from an output overrun.
    const Decoded decoded = Decode(Image(static_cast<std::uint32_t>(all.size() + 300), 0x40, all));
    EXPECT_EQ(decoded.result, -1);
    EXPECT_EQ(decoded.damage, LzsDamage::kBadDistance);
    EXPECT_TRUE(decoded.guardIntact);
  }
}

// No code, so no byte of the output is written, whatever the decoded size field says; only a
// decoded size of 0 makes that a well-formed file.
TEST(LzsDecode, NoCodeWritesNothing) {
  struct Case {
    std::uint32_t decodedSize;
    std::int64_t fileSize;
    std::int64_t result;
  };
  // File size 12 is the header alone: it succeeds for decoded size 0 and ends short for 5. Sizes 0
  // and 8 are below the header and are refused, even where the decoded size is 0.
  for (const Case& c : {Case{0, 12, 0}, Case{5, 12, -1}, Case{5, 0, -1}, Case{0, 8, -1}}) {
    SCOPED_TRACE(testing::Message() << c.decodedSize << " from file size " << c.fileSize);
    // The code bytes stand in the image but lie past the file size field.
    const Decoded decoded = Decode(Image(c.decodedSize, 0x40, {'a', 'b', 'c'}, c.fileSize));
    EXPECT_EQ(decoded.result, c.result);
    EXPECT_TRUE(decoded.untouched);
  }
}

TEST(LzsDecode, BytesPastFileSizeAreIgnored) {
  // File size 16 leaves four code bytes, 'a' and a match of length 1, which fill the two bytes
  // declared. The doubled escape and 'z' behind them would overrun the output if they were
  // decoded.
  const Decoded decoded = Decode(Image(2, 0x40, {'a', 0x40, 1, 1, 0x40, 0x40, 'z'}, 16));
  EXPECT_EQ(decoded.result, 2);
  EXPECT_EQ(decoded.output, (Bytes{'a', 'a'}));
}

// The image holds the header alone, so reading any code byte would be a read past its end.
TEST(LzsDecode, SizeQueryReadsOnlyTheHeader) {
  for (std::uint32_t decodedSize : {0u, 360054u, 0xFFFFFFFFu}) {
    // The file size field claims 5000 bytes where 12 exist, and the query must still succeed: that
    // field is not judged until a real decode.
    const Bytes header = Image(decodedSize, 0x40, {}, 5000);
    // Starting from a value other than kNone shows that a successful query sets the damage itself.
    LzsDamage damage = LzsDamage::kOutputShort;
    // The largest field value has to come back as 4294967295 and not be confused with the -1 of a
    // refusal.
    EXPECT_EQ(DecodeLzs(header.data(), header.size(), nullptr, &damage), decodedSize);
    EXPECT_EQ(damage, LzsDamage::kNone);
  }
}

TEST(LzsDecode, ImageShorterThanHeaderIsRefused) {
  const Bytes full = Image(1, 0x40, {'a'});
  unsigned char destination[1] = {kFill};
  // 11 is one byte short of the header, the largest size that must still be refused.
  for (std::size_t size : {0, 1, 11}) {
    const Bytes shortImage(full.begin(), full.begin() + size);
    LzsDamage damage = LzsDamage::kNone;
    EXPECT_EQ(DecodeLzs(shortImage.data(), size, nullptr, &damage), -1);
    EXPECT_EQ(damage, LzsDamage::kShortHeader);
    // Called without the damage argument, which callers may leave out. The refusal must come
    // before anything is written to the destination.
    EXPECT_EQ(DecodeLzs(shortImage.data(), size, destination), -1);
    EXPECT_EQ(destination[0], kFill);
  }
}

// Against the byte-at-a-time decoding -------------------------------------------------------------
//
// The decoder runs a fast loop while both buffers have room for its widest step and a careful one
// near their ends; these cases put literal runs and matches of every short length and distance
// on both sides of the handover and right at the ends of the buffers.

// DecodeLzs gives what the plain decoding gives: result, damage and, on success, the bytes.
void ExpectAsByteByByte(const Bytes& image) {
  const LzsReference expected = DecodeLzsByByte(image.data(), image.size());
  const Decoded decoded = Decode(image);
  EXPECT_EQ(decoded.result, expected.result);
  EXPECT_EQ(decoded.damage, expected.damage) << LzsDamageText(decoded.damage);
  if (expected.result >= 0) {
    EXPECT_TRUE(decoded.output == expected.output);
  }
  EXPECT_TRUE(decoded.guardIntact);
}

// With escape 0: 24 literals, a literal run of `run` bytes (none of them 0), a match of n bytes
// from `distance` back (stored one higher), then `tail` more literals. Distances beyond the bytes
// written are damage, which both must find alike.
Bytes RunThenMatch(std::size_t run, std::size_t distance, std::size_t n, std::size_t tail,
                   std::int64_t decodedSize = -1) {
  const Bytes code = Concat({Ascending(24, 1), Ascending(run, 100),
                             {0, static_cast<unsigned char>(distance + 1),
                              static_cast<unsigned char>(n)},
                             Ascending(tail % 200, 30), Repeat('k', tail - tail % 200)});
  const std::size_t size = decodedSize >= 0 ? static_cast<std::size_t>(decodedSize)
                                            : DecodeLzsByByte(Image(0xFFFFFFFF, 0, code).data(),
                                                              12 + code.size())
                                                  .output.size();
  return Image(static_cast<std::uint32_t>(size), 0, code);
}

TEST(LzsDecodeAsByteByByte, LiteralRunsAndShortMatchesFarFromAndAtTheEnds) {
  std::vector<std::size_t> runs;
  for (std::size_t run = 0; run <= 40; ++run) runs.push_back(run);
  for (std::size_t run : {47, 48, 49, 63, 64, 65}) runs.push_back(run);
  std::vector<std::size_t> distances;
  for (std::size_t distance = 0; distance <= 17; ++distance) distances.push_back(distance);
  for (std::size_t distance : {24, 31, 32, 33, 64, 100}) distances.push_back(distance);
  const std::size_t lengths[] = {0,  1,  2,  3,  5,  7,  8,  9,  15, 16, 17,
                                 18, 19, 20, 23, 24, 25, 26, 31, 32, 33, 255};
  for (std::size_t run : runs) {
    for (std::size_t distance : distances) {
      for (std::size_t n : lengths) {
        SCOPED_TRACE(testing::Message() << "run " << run << " distance " << distance << " length "
                                        << n);
        for (std::size_t tail : {0, 400}) ExpectAsByteByByte(RunThenMatch(run, distance, n, tail));
      }
    }
  }
}

// The handover between the loops moves over each element as the literals after it grow.
TEST(LzsDecodeAsByteByByte, EveryPlaceOfTheHandover) {
  for (std::size_t run : {0, 5, 16, 31, 32, 33}) {
    for (std::size_t distance : {1, 3, 7, 8, 16, 30}) {
      for (std::size_t n : {3, 24, 255}) {
        for (std::size_t tail = 0; tail <= 330; ++tail) {
          SCOPED_TRACE(testing::Message() << "run " << run << " distance " << distance
                                          << " length " << n << " tail " << tail);
          ExpectAsByteByByte(RunThenMatch(run, distance, n, tail));
        }
      }
    }
  }
}

// Decoded size fields a little short of the code's output or beyond it, with the element far from
// the ends or near them: overruns and short ends found alike.
TEST(LzsDecodeAsByteByByte, WrongDecodedSizes) {
  for (std::size_t tail : {0, 10, 300, 400}) {
    for (std::size_t n : {3, 40, 255}) {
      const Bytes exact = RunThenMatch(9, 3, n, tail);
      const std::int64_t size = DecodeLzs(exact.data(), exact.size(), nullptr);
      for (std::int64_t delta : {-300, -256, -40, -2, -1, 1, 2, 300}) {
        if (size + delta < 0) continue;
        SCOPED_TRACE(testing::Message() << "tail " << tail << " length " << n << " size "
                                        << size + delta);
        ExpectAsByteByByte(RunThenMatch(9, 3, n, tail, size + delta));
      }
    }
  }
}

// Streams of random elements: literal runs (lone escapes and doubled ones among them), matches of
// any stored distance and length, some cut short, with exact or wrong decoded size fields.
TEST(LzsDecodeAsByteByByte, RandomStreams) {
  std::uint32_t state = 99;
  const auto next = [&state](std::uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  };
  for (int stream = 0; stream < 3000; ++stream) {
    const unsigned char escape = static_cast<unsigned char>(next(4) == 0 ? next(256) : 0x40);
    Bytes code;
    const std::uint32_t elements = next(40);
    for (std::uint32_t e = 0; e < elements; ++e) {
      switch (next(8)) {
        case 0:
          code.insert(code.end(), {escape, escape});
          break;
        case 1:
        case 2:
        case 3: {
          const std::uint32_t run = next(next(2) ? 20 : 80);
          for (std::uint32_t i = 0; i < run; ++i) {
            unsigned char byte = static_cast<unsigned char>(next(256));
            if (byte == escape) byte ^= 1;
            code.push_back(byte);
          }
          break;
        }
        default: {
          unsigned char stored = static_cast<unsigned char>(next(4) ? 1 + next(40) : next(256));
          if (stored == escape) stored ^= 1;
          code.insert(code.end(), {escape, stored, static_cast<unsigned char>(next(256))});
          break;
        }
      }
    }
    if (next(8) == 0 && !code.empty()) code.pop_back();  // often inside an escape sequence
    std::size_t size =
        DecodeLzsByByte(Image(0xFFFFFFFF, escape, code).data(), 12 + code.size()).output.size();
    if (next(4) == 0) size = next(static_cast<std::uint32_t>(size) + 40);
    SCOPED_TRACE(testing::Message() << "stream " << stream);
    ExpectAsByteByByte(Image(static_cast<std::uint32_t>(size), escape, code));
  }
}

// Packing --------------------------------------------------------------------------------------

// A small deterministic generator, so every run packs the same data.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  unsigned char Next() {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence for a seed is the same
    // on every platform. Changing either constant changes the data behind the packed size limits.
    state_ = state_ * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    return static_cast<unsigned char>(state_ >> 24);
  }

 private:
  std::uint32_t state_;
};

// Each byte value the same number of times, shuffled: the escape value, though least frequent,
// stands all through the data.
Bytes EveryValueShuffled(int rounds) {
  Noise noise(7);
  Bytes bytes;
  for (int r = 0; r < rounds; ++r) {
    Bytes round = Ascending(256);
    // A Fisher-Yates shuffle: position i trades places with one from 0 to i. Next gives 0 to 255,
    // enough to reach every index even for i = 255. Swapping within a round keeps each value at
    // exactly one occurrence per round.
    for (int i = 255; i > 0; --i) std::swap(round[i], round[noise.Next() % (i + 1)]);
    bytes.insert(bytes.end(), round.begin(), round.end());
  }
  return bytes;
}

Bytes RunOfEveryValue(std::size_t length) {
  Bytes bytes;
  for (int value = 0; value < 256; ++value) {
    bytes.insert(bytes.end(), length, static_cast<unsigned char>(value));
  }
  return bytes;
}

Bytes RandomBytes(std::size_t count, std::uint32_t seed) {
  Noise noise(seed);
  Bytes bytes(count);
  for (unsigned char& byte : bytes) byte = noise.Next();
  return bytes;
}

// A 24-bit BMP of a small rendered-looking scene: a sky gradient, a flat floor with a little
// dither noise, and a box of solid colour.
Bytes PictureLike(int width, int height) {
  // BMP rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16, width 96 needs
  // 288 and takes no padding.
  const int stride = (width * 3 + 3) & ~3;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(stride * height);
  // The file header takes 14 bytes and the info header 40, so pixels start at 54, the number
  // written in the offset field and added to the file size.
  Bytes bmp = Concat({{'B', 'M'},
                      Le32(54 + pixelBytes),
                      Le32(0),
                      Le32(54),
                      Le32(40),
                      Le32(width),
                      Le32(height),
                      {1, 0, 24, 0},
                      Le32(0),
                      Le32(pixelBytes),
                      Le32(2835),
                      Le32(2835),
                      Le32(0),
                      Le32(0)});
  Noise noise(11);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stride; x += 3) {
      unsigned char b, g, r;
      // Reached just when the row has padding. For width 5 the step at x = 15 adds the one missing
      // zero and ends the row, so the row is exactly stride bytes long.
      if (x / 3 >= width) {
        bmp.insert(bmp.end(), stride - x, 0);
        break;
      }
      // With a positive height, BMP rows run from the bottom up, so the later rows are the sky and
      // the earlier ones the floor.
      if (y > height / 2) {
        b = static_cast<unsigned char>(255 - y);
        g = static_cast<unsigned char>(160 - y / 2);
        r = 90;
      } else {
        b = 60;
        g = static_cast<unsigned char>(110 + (noise.Next() & 3));
        r = static_cast<unsigned char>(70 + (noise.Next() & 1));
      }
      // Drawn over sky and floor alike. At 96 by 64 the box covers columns 33 to 47 and rows 17 to
      // 41.
      if (x / 3 > width / 3 && x / 3 < width / 2 && y > height / 4 && y < height * 2 / 3) {
        b = 30;
        g = 40;
        r = 200;
      }
      bmp.insert(bmp.end(), {b, g, r});
    }
  }
  return bmp;
}

// Repeating one random block puts the long matches at exactly the period. 254 is the farthest
// distance that can be stored; at 255 the repeats are out of reach and the data stays literal.
Bytes PeriodicRandom(std::size_t period, int repeats) {
  const Bytes once = RandomBytes(period, 3);
  Bytes bytes;
  for (int i = 0; i < repeats; ++i) bytes.insert(bytes.end(), once.begin(), once.end());
  return bytes;
}

struct PackCase {
  const char* name;
  Bytes data;
  std::size_t maxPacked;  // file size at most, showing the matches were found
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class LzsPack : public ::testing::TestWithParam<PackCase> {};

TEST_P(LzsPack, RoundTrips) {
  const PackCase& c = GetParam();
  Bytes image;
  ASSERT_TRUE(PackLzs(c.data.data(), c.data.size(), &image));
  // A round trip alone would also pass if everything were stored as literals; the limit fails when
  // matches are missed.
  EXPECT_LE(image.size(), c.maxPacked);
  // Trimmed for the same reason as in Image: reading past the packed bytes should leave the
  // allocation.
  image.shrink_to_fit();
  const Decoded decoded = Decode(image);
  EXPECT_EQ(decoded.result, static_cast<std::int64_t>(c.data.size()));
  EXPECT_EQ(decoded.damage, LzsDamage::kNone);
  EXPECT_TRUE(decoded.output == c.data);
  LzsHeader header;
  ASSERT_TRUE(ReadLzsHeader(image.data(), image.size(), &header));
  EXPECT_EQ(header.fileSize, image.size());
  EXPECT_EQ(header.escape, ChooseLzsEscape(c.data.data(), c.data.size()));
}

const Bytes kPicture = PictureLike(96, 64);

// Limits add up the header, literals and three bytes per match. LongRuns: 1000 times 'a' is one
// literal and 999 more in four matches of up to 255, three times 'b' stays literal, 300 times 'c'
// is one literal and two matches, so 12 + 1 + 12 + 3 + 1 + 6 = 35. EveryValueShuffled pays 257
// bytes a round because the escape is doubled once in each. Random allows 5000 / 256 = 19
// doublings, the most the least frequent value can need.
INSTANTIATE_TEST_SUITE_P(
    Lzs, LzsPack,
    ::testing::Values(PackCase{"Empty", {}, 12}, PackCase{"OneByte", {0x42}, 13},
                      PackCase{"EveryValueOnce", Ascending(256), 12 + 256 + 1},
                      PackCase{"EveryValueShuffled", EveryValueShuffled(40), 12 + 40 * 257},
                      PackCase{"LongRuns",
                               Concat({Repeat('a', 1000), Repeat('b', 3), Repeat('c', 300)}),
                               12 + 1 + 4 * 3 + 3 + 1 + 2 * 3},
                      // Every value equally frequent: the escape 0x00 comes as a run, a doubled
                      // literal and a match of it.
                      PackCase{"RunOfEveryValue", RunOfEveryValue(20), 12 + 256 * 4 + 1},
                      PackCase{"FarthestDistance", PeriodicRandom(254, 6), 12 + 254 + 5 * 3},
                      PackCase{"JustBeyondFarthestDistance", PeriodicRandom(255, 4), 12 + 1020 + 8},
                      PackCase{"Random", RandomBytes(5000, 5), 12 + 5000 + 5000 / 256},
                      PackCase{"Picture", kPicture, kPicture.size() / 3}),
    [](const ::testing::TestParamInfo<PackCase>& info) { return info.param.name; });

// A packed picture cut anywhere in its code: refused as the plain decoding refuses it.
TEST(LzsPack, CutPackedPictureIsRefusedAsByteByByte) {
  Bytes whole;
  ASSERT_TRUE(PackLzs(kPicture.data(), kPicture.size(), &whole));
  for (std::size_t cut = 12; cut < whole.size(); cut += cut + 400 < whole.size() ? 37 : 1) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    Bytes image(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    const Bytes fileSize = Le32(static_cast<std::uint32_t>(cut));
    std::copy(fileSize.begin(), fileSize.end(), image.begin() + 4);
    image.shrink_to_fit();
    ExpectAsByteByByte(image);
  }
}

// Distances from the escape value up are stored one higher: patterns repeating at distances
// around the escape value must come back.
TEST(LzsPackEscape, DistancesAroundTheEscapeRoundTrip) {
  for (int escape : {1, 3, 100, 253, 254}) {
    for (int distance : {escape - 1, escape, escape + 1}) {
      // Escape 1 would give distance 0, and escape 254 would give 255, which no longer fits in a
      // byte when stored one higher.
      if (distance < 1 || distance > kLzsMaxDistance) continue;
      SCOPED_TRACE(testing::Message() << "escape " << escape << " distance " << distance);
      // Every other value at least twice, so the escape value is the least frequent.
      Bytes data = Concat({Ascending(256), Ascending(256)});
      // Index equals value in the first run, so this removes one of the two copies of the escape
      // value.
      data.erase(data.begin() + escape);
      Bytes pattern;
      // Collects distinct values and skips the escape, so the nearest earlier copy of a byte lies
      // exactly one pattern back. Escape 3 and distance 4 give 0 1 2 4.
      for (int value = 0; static_cast<int>(pattern.size()) < distance; ++value) {
        if (value != escape) pattern.push_back(static_cast<unsigned char>(value));
      }
      for (int i = 0; i < 3; ++i) data.insert(data.end(), pattern.begin(), pattern.end());
      Bytes image;
      ASSERT_TRUE(PackLzs(data.data(), data.size(), &image));
      ASSERT_EQ(image[8], escape);
      // The header, the first copy of each value (the escape doubled), the pattern once, and
      // the repeats in matches of at most 255 bytes.
      const std::size_t matches = (2 * distance + 254) / 255;
      EXPECT_LE(image.size(), 12 + 256 + 1 + 255 + distance + 3 * matches);
      EXPECT_TRUE(Decode(image).output == data);
    }
  }
}

TEST(LzsPackEscape, IsTheLeastFrequentByte) {
  struct Case {
    Bytes data;
    unsigned char escape;
  };
  Bytes allButOneTwice = Concat({Ascending(256), Ascending(256)});
  allButOneTwice.erase(allButOneTwice.begin() + 0x37);
  // Ties go to the lowest value: no data and every value once both give 0x00, and ten zeros give
  // 0x01, the first value that does not occur.
  for (const Case& c : {Case{{}, 0x00}, Case{Repeat(0x00, 10), 0x01}, Case{allButOneTwice, 0x37},
                        Case{Ascending(256), 0x00}}) {
    EXPECT_EQ(ChooseLzsEscape(c.data.data(), c.data.size()), c.escape);
  }
}

// The lzs tool -----------------------------------------------------------------------------------

namespace fs = std::filesystem;

class LzsTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name make the folder's own name, so tests running at the same time do not
    // share files.
    folder_ = fs::temp_directory_path() /
              (std::string("lzs_tool_") + test->test_suite_name() + "_" + test->name());
    // A run that was broken off may have left the folder behind, and an old output file would
    // upset the checks that none exists.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const char* name) const { return (folder_ / name).string(); }

  void Write(const char* name, const Bytes& bytes) const {
    std::ofstream file(folder_ / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // A missing file reads as empty, so a test that expects no file has to ask for its existence
  // instead.
  Bytes Read(const char* name) const {
    std::ifstream file(folder_ / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  int Run(std::initializer_list<std::string> args) {
    std::vector<std::string> words = {"lzs"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    // The pointers are taken after words is complete. Adding a word later could move the strings
    // and leave earlier pointers dangling.
    for (const std::string& word : words) argv.push_back(word.c_str());
    // Cleared so that each check sees the text of its own run, also when a test runs the tool
    // several times.
    out_.clear();
    err_.clear();
    return RunLzsTool(static_cast<int>(argv.size()), argv.data(), &out_, &err_);
  }

  fs::path folder_;
  std::string out_;
  std::string err_;
};

TEST_F(LzsTool, PackThenUnpackGivesTheFileBack) {
  Write("picture.bmp", kPicture);
  ASSERT_EQ(Run({"pack", Path("picture.bmp"), Path("picture.lzs")}), 0) << err_;
  EXPECT_EQ(err_, "");
  const Bytes packed = Read("picture.lzs");
  Bytes expected;
  // The tool must write just what PackLzs returns, with nothing added around it.
  ASSERT_TRUE(PackLzs(kPicture.data(), kPicture.size(), &expected));
  EXPECT_TRUE(packed == expected);

  ASSERT_EQ(Run({"unpack", Path("picture.lzs"), Path("back.bmp")}), 0) << err_;
  EXPECT_EQ(err_, "");
  EXPECT_TRUE(Read("back.bmp") == kPicture);
}

TEST_F(LzsTool, InfoShowsTheHeader) {
  // Six code bytes make an image of 18, of which the field claims 16: code length 16 - 12 = 4,
  // trailing 18 - 16 = 2, ratio 16 / 11 = 145.45%.
  Write("a.lzs", Image(11, 0x40, {'x', 0x40, 1, 10, 0, 0}, 16));
  EXPECT_EQ(Run({"info", Path("a.lzs")}), 0) << err_;
  EXPECT_EQ(out_,
            "decoded size  11\n"
            "file size     16\n"
            "escape        0x40\n"
            "code length   4\n"
            "ratio         145.45% (file size / decoded size)\n"
            "trailing      2 bytes past the file size, ignored\n");
  EXPECT_EQ(err_, "");
}

// Damaged input: one line naming the problem, exit status 1, and no output file.
TEST_F(LzsTool, DamagedInputWritesNothing) {
  struct Case {
    const char* command;
    Bytes input;
    const char* problem;
  };
  Bytes truncated;
  ASSERT_TRUE(PackLzs(kPicture.data(), kPicture.size(), &truncated));
  // The file size field keeps its old value, so it now claims 100 bytes more than the file has.
  truncated.resize(truncated.size() - 100);
  // The info row has a sound header and a fault in the code, so info has to go through the code
  // and not just print the fields.
  const Case cases[] = {
      {"unpack", truncated, "file size field larger than the file"},
      {"unpack", {1, 2, 3}, "shorter than the 12-byte header"},
      {"unpack", Image(2, 0x40, {'a', 0x40, 2, 1}), "match distance reaches outside"},
      {"info", Image(2, 0x40, {'a', 0x40}), "escape sequence cut off at the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    Write("in.lzs", c.input);
    const std::string in = Path("in.lzs");
    const int status =
        std::string(c.command) == "info" ? Run({"info", in}) : Run({c.command, in, Path("out")});
    EXPECT_EQ(status, 1);
    // rfind with position 0 can match only at the start, so this tests for a prefix and allows
    // more detail after it.
    EXPECT_EQ(err_.rfind("lzs: " + in + ": damaged: " + c.problem, 0), 0u) << err_;
    // The first newline being the last character means the message is exactly one line.
    EXPECT_EQ(err_.find('\n'), err_.size() - 1) << err_;
    EXPECT_FALSE(fs::exists(folder_ / "out"));
  }
}

TEST_F(LzsTool, UnreadableOrUnwritableFilesFail) {
  Write("in.bin", {1, 2, 3});
  EXPECT_EQ(Run({"pack", Path("missing"), Path("out")}), 1);
  EXPECT_EQ(err_, "lzs: cannot read " + Path("missing") + "\n");
  EXPECT_FALSE(fs::exists(folder_ / "out"));

  // The tool is expected to report the missing folders, not to create them.
  const std::string intoMissingFolder = Path("no/such/folder/out.lzs");
  EXPECT_EQ(Run({"pack", Path("in.bin"), intoMissingFolder}), 1);
  EXPECT_EQ(err_, "lzs: cannot write " + intoMissingFolder + "\n");
}

TEST_F(LzsTool, WrongCommandLineIsUsageError) {
  for (std::initializer_list<std::string> args :
       {std::initializer_list<std::string>{}, {"pack", "a"}, {"info"}, {"unzip", "a", "b"}}) {
    // Status 2 sets a wrong command line apart from the 1 given for files that fail. The rows
    // cover no command, too few paths and an unknown command with the right number of them.
    EXPECT_EQ(Run(args), 2);
    EXPECT_EQ(err_.rfind("usage: lzs pack IN OUT", 0), 0u);
  }
}

}  // namespace
