/*
 * Encodes a frame as PNG in memory and only then passes the bytes to WriteFileAtomically, so a
 * failed encode never reaches the file. libpng hands its output to AppendToBytes, which finds the
 * target buffer through the io pointer.
 */
#include "platform/headless/png_file.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace ruvo::platform {

namespace {

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

// Encodes into `out`; false when libpng reports an error.
bool EncodePng(const FrameView& frame, Bytes& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Built before setjmp, so the vector is still alive after a jump back and is freed on return.
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  // An error in a later libpng call jumps back here, and the function cleans up and returns false.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* source = frame.pixels + y * frame.stride;
    for (int x = 0; x < frame.width; ++x) {
      // Swaps the first and third bytes, since PNG wants red first: source bytes 10, 20, 30 become
      // 30, 20, 10.
      row[x * 3] = source[x * 3 + 2];
      row[x * 3 + 1] = source[x * 3 + 1];
      row[x * 3 + 2] = source[x * 3];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngFile(const Path& path, const FrameView& frame) {
  if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) return false;
  Bytes bytes;
  return EncodePng(frame, bytes) && WriteFileAtomically(path, bytes);
}

}  // namespace ruvo::platform
