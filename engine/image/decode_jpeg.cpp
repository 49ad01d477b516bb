// JPEG through libjpeg, reading the stream through a source manager of our own. libjpeg reports
// errors by longjmp, so the functions that call it hold nothing with a destructor.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "core/memory.h"
#include "image/decode_read.h"
#include "image/graph_image.h"

namespace {

constexpr std::size_t kJpegBufferSize = 4096;

struct JpegErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;  // right after the manager, so the handler finds it from info->err
};

struct JpegStreamSource {
  jpeg_source_mgr manager;
  const StreamFunctions* functions;
  void* stream;
  std::int64_t left;  // bytes of the stream not yet read
  bool anyRead;
  JOCTET buffer[kJpegBufferSize];
};

// Messages are formatted and dropped: the decoders do not log, and the chain hands every
// non-JPEG picture to this decoder.
void DropJpegMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
}

[[noreturn]] void JumpOnJpegError(j_common_ptr info) {
  info->err->output_message(info);
  std::longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->jump, 1);
}

void InitJpegSource(j_decompress_ptr) {}

boolean FillJpegInput(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegStreamSource*>(info->src);
  std::size_t got = 0;
  if (source->left > 0) {
    const std::size_t want = source->left < std::int64_t{kJpegBufferSize}
                                 ? static_cast<std::size_t>(source->left)
                                 : kJpegBufferSize;
    got = ReadUpTo(source->functions, source->stream, source->buffer, want);
    // A stream that gives less than it measured has nothing more to give.
    source->left = got == want ? source->left - static_cast<std::int64_t>(got) : 0;
  }
  if (got == 0) {
    if (!source->anyRead) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->anyRead = true;
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = got;
  return TRUE;
}

void SkipJpegInput(j_decompress_ptr info, long count) {
  jpeg_source_mgr* manager = info->src;
  if (count <= 0) return;
  while (count > static_cast<long>(manager->bytes_in_buffer)) {
    count -= static_cast<long>(manager->bytes_in_buffer);
    FillJpegInput(info);
  }
  manager->next_input_byte += count;
  manager->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermJpegSource(j_decompress_ptr) {}

void ReverseTriples(const JSAMPLE* from, std::uint8_t* to, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, from += 3, to += 3) {
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
  }
}

}  // namespace

int DecodeJpeg(const StreamFunctions* functions, void* stream, GraphImage* image) {
  const std::int64_t left = StreamBytesLeft(functions, stream);
  if (left < 0) return -1;

  jpeg_decompress_struct info;
  JpegErrorJump error;
  JpegStreamSource source;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOnJpegError;
  error.manager.output_message = DropJpegMessage;

  source.manager.init_source = InitJpegSource;
  source.manager.fill_input_buffer = FillJpegInput;
  source.manager.skip_input_data = SkipJpegInput;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = TermJpegSource;
  source.manager.next_input_byte = nullptr;
  source.manager.bytes_in_buffer = 0;
  source.functions = functions;
  source.stream = stream;
  source.left = left;
  source.anyRead = false;

  std::uint8_t* volatile pixels = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    if (pixels) FreeTracked(pixels);
    return -1;
  }

  jpeg_create_decompress(&info);
  info.src = &source.manager;
  jpeg_read_header(&info, TRUE);

  // Measured before jpeg_start_decompress, which for a progressive picture already takes
  // memory in proportion to its size. CMYK and YCCK pictures come out with 4 components, which
  // no layout here describes.
  jpeg_calc_output_dimensions(&info);
  const int components = info.output_components;
  const JDIMENSION width = info.output_width;
  const std::int64_t rowBytes = std::int64_t{components} * width;
  const std::int64_t size = BlockBytes(rowBytes, info.output_height);
  if ((components != 1 && components != 3) || size < 0) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  jpeg_start_decompress(&info);
  JSAMPARRAY row = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                          static_cast<JDIMENSION>(rowBytes), 1);
  pixels = static_cast<std::uint8_t*>(PELTO_ALLOC(static_cast<std::size_t>(size)));
  if (!pixels) {
    jpeg_destroy_decompress(&info);
    return -1;
  }

  while (info.output_scanline < info.output_height) {
    std::uint8_t* to = pixels + std::int64_t{info.output_scanline} * rowBytes;
    // Our source never suspends, so no row read means the library gave up.
    if (jpeg_read_scanlines(&info, row, 1) != 1) {
      jpeg_destroy_decompress(&info);
      FreeTracked(pixels);
      return -1;
    }
    if (components == 1) {
      std::memcpy(to, row[0], static_cast<std::size_t>(rowBytes));
    } else {
      ReverseTriples(row[0], to, width);
    }
  }
  jpeg_finish_decompress(&info);

  if (components == 1) {
    ColorFormatGrey8(&image->format);
  } else {
    ColorFormatRGB24(&image->format);
  }
  image->width = static_cast<std::int32_t>(width);
  image->height = static_cast<std::int32_t>(info.output_height);
  image->pitch = static_cast<std::int32_t>(rowBytes);
  image->pixels = pixels;
  jpeg_destroy_decompress(&info);
  return 0;
}
