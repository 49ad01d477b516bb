#include "jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

struct ErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void LeaveOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

// libjpeg leaves by longjmp on an error, so nothing here has a destructor to skip. The output
// goes to a malloc'd block of libjpeg's own, copied out by the caller.
bool Compress(jpeg_compress_struct* info, const RgbPicture& picture, unsigned char** block,
              unsigned long* size) {
  jpeg_mem_dest(info, block, size);
  info->image_width = JDIMENSION(picture.width);
  info->image_height = JDIMENSION(picture.height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, kJpegQuality, TRUE);
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.At(0, int(info->next_scanline)));
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

bool EncodeJpeg(const RgbPicture& picture, std::vector<std::uint8_t>* out) {
  out->clear();
  jpeg_compress_struct info;
  std::memset(&info, 0, sizeof info);  // so that destroying it after an early error is safe
  ErrorExit error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = LeaveOnError;
  unsigned char* block = nullptr;
  unsigned long size = 0;
  volatile bool written = false;
  if (setjmp(error.jump) == 0) {
    jpeg_create_compress(&info);
    written = Compress(&info, picture, &block, &size);
  }
  jpeg_destroy_compress(&info);
  if (written) out->assign(block, block + size);
  std::free(block);
  return written;
}
