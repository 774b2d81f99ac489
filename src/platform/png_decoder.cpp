// PNG through libpng. libpng reports errors by longjmp; the jump lands in RunDecode, whose frame
// holds no object with a destructor, and every result lives in the caller's PngJob.
//
// Game files are hostile, so libpng is held to what the picture needs: its width and height to the
// largest side the caller accepts, every chunk's length (and so what libpng allocates for one) to
// what a picture of that side can use, and the ancillary chunks the decoder never looks at (texts,
// colour profiles, gamma, suggested palettes, Exif data) are skipped without being read or
// inflated.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/image_codec.h"

namespace ruvo::platform {
namespace {

// deflate expands at most 1032-fold: image data larger than this cannot come from the file.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// The longest chunk other than image data: the raw rows of the largest picture accepted (8 bytes a
// pixel), within fixed bounds. Only the few critical chunks are ever held in memory.
constexpr png_alloc_size_t kMinChunkLimit = 64 * 1024;
constexpr png_alloc_size_t kMaxChunkLimit = 8 * 1024 * 1024;
// At most this many ancillary chunks are kept (the skipped ones never are).
constexpr png_uint_32 kChunkCacheLimit = 16;

enum class PngOutput { Bgr, Rgba };

struct PngJob {
  std::span<const std::uint8_t> file;
  std::size_t pos = 0;
  std::uint32_t maxSide = 0;
  PngOutput output = PngOutput::Bgr;
  bool hadAlpha = false;  // the file has an alpha channel or a transparent colour
  DecodedImage image;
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

png_alloc_size_t ChunkLimit(std::uint32_t maxSide) {
  const std::uint64_t rawBytes = std::uint64_t{8} * maxSide * maxSide;
  return static_cast<png_alloc_size_t>(
      std::clamp<std::uint64_t>(rawBytes, kMinChunkLimit, kMaxChunkLimit));
}

void LimitDecoder(png_structp png, const PngJob& job) {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // A fuzzer's changes would almost all end at a checksum.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
  png_set_user_limits(png, job.maxSide, job.maxSide);
  png_set_chunk_malloc_max(png, ChunkLimit(job.maxSide));
  png_set_chunk_cache_max(png, kChunkCacheLimit);
  // A negative count: every chunk but the critical ones and tRNS is skipped unread.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

// Asks libpng for 8-bit rows of blue, green, red, or of red, green, blue, alpha.
void RequestOutput(png_structp png, png_infop info, PngJob& job) {
  const PngOutput output = job.output;
  const int colourType = png_get_color_type(png, info);
  job.hadAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                 png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  png_set_strip_16(png);
  if (output == PngOutput::Bgr) {
    png_set_strip_alpha(png);
    png_set_bgr(png);
  } else {
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no effect where there is alpha already
  }
  png_set_interlace_handling(png);
}

bool RunDecode(png_structp png, png_infop info, PngJob* job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, job, ReadFromJob);
  LimitDecoder(png, *job);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > job->maxSide || height > job->maxSide) return false;
  const std::uint64_t rawBytes = std::uint64_t{png_get_rowbytes(png, info) + 1} * height;
  if (rawBytes > kMaxInflateRatio * job->file.size()) return false;

  RequestOutput(png, info, *job);
  png_read_update_info(png, info);
  const std::size_t pixelBytes = job->output == PngOutput::Bgr ? 3 : 4;
  if (png_get_rowbytes(png, info) != pixelBytes * width) return false;

  const std::size_t stride =
      job->output == PngOutput::Bgr ? DecodedRowStride(width) : 4 * std::size_t{width};
  job->image.width = width;
  job->image.height = height;
  job->image.rows.assign(stride * height, 0);
  job->rowPointers.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    job->rowPointers[y] = job->image.rows.data() + stride * y;
  png_read_image(png, job->rowPointers.data());
  png_read_end(png, nullptr);  // the rest of the file up to its end chunk must be there too
  return true;
}

bool Decode(std::span<const std::uint8_t> file, std::uint32_t maxSide, PngOutput output,
            PngJob& job) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  job.file = file;
  job.maxSide = maxSide;
  job.output = output;
  const bool ok = info != nullptr && RunDecode(png, info, &job);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return ok;
}

}  // namespace

std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> file, std::uint32_t maxSide) {
  PngJob job;
  if (!Decode(file, maxSide, PngOutput::Bgr, job)) return std::nullopt;
  return std::move(job.image);
}

std::optional<DecodedImage> DecodePngRgba(std::span<const std::uint8_t> file,
                                          std::uint32_t maxSide) {
  PngJob job;
  if (!Decode(file, maxSide, PngOutput::Rgba, job)) return std::nullopt;
  return std::move(job.image);
}

std::optional<DecodedPicture> DecodePngWithAlpha(std::span<const std::uint8_t> file,
                                                 std::uint32_t maxSide) {
  PngJob job;
  if (!Decode(file, maxSide, PngOutput::Rgba, job)) return std::nullopt;
  const std::uint32_t width = job.image.width;
  const std::uint32_t height = job.image.height;
  const std::size_t stride = DecodedRowStride(width);
  DecodedPicture picture{{width, height, std::vector<std::uint8_t>(stride * height, 0)}, {}};
  if (job.hadAlpha) picture.alpha.resize(std::size_t{width} * height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* rgba = &job.image.rows[4 * (y * width + x)];
      std::uint8_t* bgr = &picture.image.rows[y * stride + 3 * x];
      bgr[0] = rgba[2];
      bgr[1] = rgba[1];
      bgr[2] = rgba[0];
      if (job.hadAlpha) picture.alpha[y * width + x] = rgba[3];
    }
  }
  return picture;
}

}  // namespace ruvo::platform
