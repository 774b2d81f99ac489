// JPEG through libjpeg-turbo. Errors, and the warning that the data ended early, leave by longjmp
// into RunDecode, whose frame holds no object with a destructor; results live in the JpegJob.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>

#include "platform/image_codec.h"

namespace ruvo::platform {
namespace {

// Every 8 x 8 block of the fullest component costs at least one bit of Huffman code, so a file
// cannot describe more pixels than this many per byte.
constexpr std::uint64_t kMaxPixelsPerByte = 512;

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void LeaveDecode(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) LeaveDecode(cinfo);
}

void IgnoreJpegOutput(j_common_ptr) {}

struct JpegJob {
  std::span<const std::uint8_t> file;
  std::uint32_t maxSide = 0;
  DecodedImage image;
};

bool RunDecode(jpeg_decompress_struct* cinfo, JpegError* error, JpegJob* job) {
  if (setjmp(error->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, job->file.data(), static_cast<unsigned long>(job->file.size()));
  jpeg_read_header(cinfo, TRUE);
  const std::uint32_t width = cinfo->image_width;
  const std::uint32_t height = cinfo->image_height;
  if (width == 0 || height == 0 || width > job->maxSide || height > job->maxSide) return false;
  if (std::uint64_t{width} * height > kMaxPixelsPerByte * job->file.size()) return false;
  if (cinfo->arith_code) return false;
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      break;
    default:
      return false;
  }
  cinfo->out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 3 || cinfo->output_width != width ||
      cinfo->output_height != height)
    return false;
  const std::size_t stride = DecodedRowStride(width);
  job->image.width = width;
  job->image.height = height;
  job->image.rows.assign(stride * height, 0);
  while (cinfo->output_scanline < height) {
    JSAMPROW row = job->image.rows.data() + stride * cinfo->output_scanline;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> file, std::uint32_t maxSide) {
  jpeg_decompress_struct cinfo{};
  JpegError error{};
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = LeaveDecode;
  error.manager.emit_message = OnJpegMessage;
  error.manager.output_message = IgnoreJpegOutput;
  JpegJob job;
  job.file = file;
  job.maxSide = maxSide;
  const bool ok = RunDecode(&cinfo, &error, &job);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) return std::nullopt;
  return std::move(job.image);
}

}  // namespace ruvo::platform
