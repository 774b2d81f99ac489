// Pictures in the save files: a packed block (`Cg00Block`) with its size in front, and the
// `SavedImageBlock`, which keeps either form of a surface (form 0 packed, form 1 decoded).
#pragma once

#include <cstdint>

#include "graphics/image_surface.h"
#include "script/save/save_bytes.h"

namespace ruvo {

constexpr std::uint8_t kSavedPackedForm = 0;
constexpr std::uint8_t kSavedDecodedForm = 1;
// The header, the info header and the spare bytes in front of a decoded surface's planes.
constexpr std::size_t kDecodedBlockHead = 84;

// u32 n and the n bytes of the picture as a packed block whose magic is the packed one; n = 0 for
// an empty surface. A decoded or screen-buffer surface is packed first.
void WriteSizedPackedBlock(SaveWriter& out, const ImageSurface& surface);
// Reads what WriteSizedPackedBlock wrote; n = 0 leaves `surface` empty. False for a block whose
// layout does not hold.
bool ReadSizedPackedBlock(SaveReader& in, ImageSurface& surface);

void WriteSavedImageBlock(SaveWriter& out, const ImageSurface& surface);
// False (the stream failed) for a form or a layout that does not hold.
bool ReadSavedImageBlock(SaveReader& in, ImageSurface& surface);

// The picture as one packed block, pixels and mask copied (a 24-bit mask plane gives its blue
// bytes); false for an empty surface.
bool PackSurface(const ImageSurface& surface, ImageSurface& packed);

}  // namespace ruvo
