// PNG through libpng. libpng reports errors by longjmp; the jump lands in RunDecode, whose frame
// holds no object with a destructor, and every result lives in the caller's PngJob.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/image_codec.h"

namespace ruvo::platform {
namespace {

// deflate expands at most 1032-fold: image data larger than this cannot come from the file.
constexpr std::uint64_t kMaxInflateRatio = 1032;

struct PngJob {
  std::span<const std::uint8_t> file;
  std::size_t pos = 0;
  std::uint32_t maxSide = 0;
  bool keepAlpha = false;
  bool hasAlpha = false;  // kept, and the file has an alpha channel or a transparent colour
  DecodedImage image;
  std::vector<std::uint8_t> bgra;  // the rows of a picture with alpha, before they are split
  std::vector<png_bytep> rowPointers;
};

void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromJob(png_structp png, png_bytep out, png_size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (job->file.size() - job->pos < length) png_error(png, "truncated");
  std::memcpy(out, job->file.data() + job->pos, length);
  job->pos += length;
}

bool RunDecode(png_structp png, png_infop info, PngJob* job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, job, ReadFromJob);
  png_set_user_limits(png, job->maxSide, job->maxSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > job->maxSide || height > job->maxSide) return false;
  const std::uint64_t rawBytes = std::uint64_t{png_get_rowbytes(png, info) + 1} * height;
  if (rawBytes > kMaxInflateRatio * job->file.size()) return false;

  const int colourType = png_get_color_type(png, info);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  job->hasAlpha = job->keepAlpha && ((colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                                     png_get_valid(png, info, PNG_INFO_tRNS) != 0);
  png_set_strip_16(png);
  if (job->hasAlpha)
    png_set_tRNS_to_alpha(png);
  else
    png_set_strip_alpha(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t pixelBytes = job->hasAlpha ? 4 : 3;
  if (png_get_rowbytes(png, info) != pixelBytes * width) return false;

  const std::size_t stride = job->hasAlpha ? pixelBytes * width : DecodedRowStride(width);
  std::vector<std::uint8_t>& rows = job->hasAlpha ? job->bgra : job->image.rows;
  job->image.width = width;
  job->image.height = height;
  rows.assign(stride * height, 0);
  job->rowPointers.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) job->rowPointers[y] = rows.data() + stride * y;
  png_read_image(png, job->rowPointers.data());
  png_read_end(png, nullptr);  // the rest of the file up to its end chunk must be there too
  return true;
}

bool Decode(std::span<const std::uint8_t> file, std::uint32_t maxSide, bool keepAlpha,
            PngJob& job) {
  job.file = file;
  job.maxSide = maxSide;
  job.keepAlpha = keepAlpha;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  const bool ok = info != nullptr && RunDecode(png, info, &job);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return ok;
}

}  // namespace

std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> file, std::uint32_t maxSide) {
  PngJob job;
  if (!Decode(file, maxSide, false, job)) return std::nullopt;
  return std::move(job.image);
}

std::optional<DecodedPicture> DecodePngWithAlpha(std::span<const std::uint8_t> file,
                                                 std::uint32_t maxSide) {
  PngJob job;
  if (!Decode(file, maxSide, true, job)) return std::nullopt;
  DecodedPicture picture{std::move(job.image), {}};
  if (!job.hasAlpha) return picture;
  const std::size_t pixels = std::size_t{picture.image.width} * picture.image.height;
  const std::size_t stride = DecodedRowStride(picture.image.width);
  picture.image.rows.assign(stride * picture.image.height, 0);
  picture.alpha.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::size_t x = i % picture.image.width;
    const std::size_t y = i / picture.image.width;
    std::memcpy(&picture.image.rows[y * stride + 3 * x], &job.bgra[4 * i], 3);
    picture.alpha[i] = job.bgra[4 * i + 3];
  }
  return picture;
}

}  // namespace ruvo::platform
