/*
 * Decodes run-length-coded masks into one heap block and gives access to their values by position.
 * LoadMsk0 and LoadMsk0File read the bytes and pass them to DecodeMsk0, which checks them before
 * it fills the mask. The header and values pointers lie inside the block, so all three are set and
 * released together.
 */
#include "graphics/mask_image.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "graphics/cg_header.h"
#include "graphics/run_length.h"

namespace ruvo {
namespace {

constexpr std::string_view kMsk0Magic = "RUVOMSK0";

// Low byte first: the bytes 0x80, 0x02 give 640.
int ReadU16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

}  // namespace

int MaskImageWidth(const MaskImage& mask) { return mask.header ? ReadU16(mask.header + 10) : 0; }
int MaskImageHeight(const MaskImage& mask) { return mask.header ? ReadU16(mask.header + 12) : 0; }

void ReleaseMaskImage(MaskImage& mask) {
  mask.name.clear();
  mask.block.reset();
  mask.header = nullptr;
  mask.values = nullptr;
}

bool DecodeMsk0(MaskImage& mask, std::span<const std::uint8_t> file) {
  ReleaseMaskImage(mask);
  // The length test comes first because the comparisons and the size fields below read within the
  // first 14 bytes.
  if (file.size() < kMsk0HeaderSize ||
      std::memcmp(file.data(), kMsk0Magic.data(), kMsk0Magic.size()) != 0 || file[8] != '0') {
    return false;
  }
  const std::uint32_t width = ReadU16(file.data() + 10);
  const std::uint32_t height = ReadU16(file.data() + 12);
  const std::size_t count = std::size_t{width} * height;
  const std::span<const std::uint8_t> stream = file.subspan(kMsk0HeaderSize);
  // Sides and stream length are checked before the allocation, so a short file cannot ask for a
  // huge block.
  if (width > kMaxPictureSide || height > kMaxPictureSide ||
      stream.size() < MinRunStreamSize(count, 1)) {
    return false;
  }
  auto block = std::make_unique<std::uint8_t[]>(kMsk0HeaderSize + count + 1);
  std::memcpy(block.get(), file.data(), kMsk0HeaderSize);
  // Decoding goes into a local block; if it fails, the mask stays in the released state set at the
  // top.
  if (!DecodeByteRuns(stream, block.get() + kMsk0HeaderSize, count)) return false;
  mask.block = std::move(block);
  mask.header = mask.block.get();
  mask.values = mask.block.get() + kMsk0HeaderSize;
  return true;
}

bool LoadMsk0File(MaskImage& mask, const platform::Path& path) {
  ReleaseMaskImage(mask);
  const auto bytes = platform::ReadWholeFile(path);
  if (!bytes || !DecodeMsk0(mask, *bytes)) return false;
  // Set after decoding, since DecodeMsk0 releases the mask and with it the name.
  mask.name = path.string();
  return true;
}

bool LoadMsk0(MaskImage& mask, const platform::Path& path, std::uint64_t offset,
              std::uint32_t length) {
  if (length == 0) return LoadMsk0File(mask, path);
  ReleaseMaskImage(mask);
  const auto bytes = platform::ReadFileRange(path, offset, length);
  return bytes && DecodeMsk0(mask, *bytes);
}

std::uint8_t* GetMaskImageAddress(const MaskImage& mask, int x, int y) {
  const int width = MaskImageWidth(mask);
  const int height = MaskImageHeight(mask);
  if (!IsLoaded(mask) || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  // Rows are stored bottom-up: in a mask 4 wide and 3 high, (1, 0) is at (3 - 1 - 0) * 4 + 1 = 9.
  return mask.values + static_cast<std::size_t>(height - 1 - y) * width + x;
}

std::uint8_t GetMaskImageValueClamped(const MaskImage& mask, int x, int y) {
  const int width = MaskImageWidth(mask);
  const int height = MaskImageHeight(mask);
  // A zero side must leave here, as std::clamp needs a lower bound no greater than its upper one,
  // and width - 1 would be -1.
  if (!IsLoaded(mask) || width == 0 || height == 0) return 255;
  return *GetMaskImageAddress(mask, std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

bool FillMaskImage(MaskImage& mask, std::uint8_t value) {
  if (!IsLoaded(mask)) return false;
  std::memset(mask.values, value,
              static_cast<std::size_t>(MaskImageWidth(mask)) * MaskImageHeight(mask));
  return true;
}

}  // namespace ruvo
