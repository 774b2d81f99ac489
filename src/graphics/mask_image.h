// Transition masks: "RUVOMSK0" files of run-length-coded 8-bit values (255 fully shown first),
// decoded into a MaskImage. A mask is read whole (length 0) or as `length` bytes at `offset` of a
// larger file (an archive entry). Positions (x, y) count y from the top; rows are stored bottom-up.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/files.h"

namespace ruvo {

inline constexpr std::size_t kMsk0HeaderSize = 14;

struct MaskImage {
  std::string name;                       // the whole path of a whole-file load, empty otherwise
  std::unique_ptr<std::uint8_t[]> block;  // the 14-byte file header, width x height values, 1 spare
  std::uint8_t* header = nullptr;
  std::uint8_t* values = nullptr;
};

inline bool IsLoaded(const MaskImage& mask) { return mask.block != nullptr; }
int MaskImageWidth(const MaskImage& mask);
int MaskImageHeight(const MaskImage& mask);

bool LoadMsk0(MaskImage& mask, const platform::Path& path, std::uint64_t offset,
              std::uint32_t length);
bool LoadMsk0File(MaskImage& mask, const platform::Path& path);
// Checks the magic, the "0" byte and every size against the bytes; on failure the mask is empty.
bool DecodeMsk0(MaskImage& mask, std::span<const std::uint8_t> file);
void ReleaseMaskImage(MaskImage& mask);

std::uint8_t* GetMaskImageAddress(const MaskImage& mask, int x, int y);
// The value at (x, y) clamped into the mask; 255 for an empty mask or one without values.
std::uint8_t GetMaskImageValueClamped(const MaskImage& mask, int x, int y);
bool FillMaskImage(MaskImage& mask, std::uint8_t value);

}  // namespace ruvo
