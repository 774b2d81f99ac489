// Picture files into surfaces. "RUVOCG00" files hold run-length-coded pixels and an optional 8-bit
// mask and become packed surfaces; "RUVOCG01" files wrap a picture payload and an optional mask
// payload (PNG, JPEG or BMP, each with a scrambled head) and become decoded surfaces, the payload's
// first row being the picture's bottom row and the mask value the mask payload's blue byte.
// A file is read whole (length 0) or as `length` bytes at `offset` of a larger file (an archive
// entry). Every size in a file is checked against the bytes before anything is allocated; a bad
// file is a plain false, with the surface empty.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/image_manager.h"
#include "graphics/image_surface.h"
#include "platform/files.h"

namespace ruvo {

// Either format, told apart by the magic at the start. An unreadable file or another magic gives
// false with the surface untouched.
bool LoadImageFile(ImageManager& manager, ImageSurface& surface, const platform::Path& path,
                   std::uint64_t offset, std::uint32_t length);
// The same for bytes a caller has read itself (frames of a frame pack); the bytes may be
// unscrambled in place.
bool LoadImageBytes(ImageManager& manager, ImageSurface& surface, std::span<std::uint8_t> file);

// The single formats. The whole-file forms keep the file name (the path's last component) as the
// surface's name.
bool LoadCg01(ImageManager& manager, ImageSurface& surface, const platform::Path& path,
              std::uint64_t offset, std::uint32_t length);
bool LoadCg01File(ImageManager& manager, ImageSurface& surface, const platform::Path& path);
bool LoadCg00(ImageManager& manager, ImageSurface& surface, const platform::Path& path,
              std::uint64_t offset, std::uint32_t length);
bool LoadCg00File(ImageManager& manager, ImageSurface& surface, const platform::Path& path);

// The decoders, without the lock. DecodeCg01 unscrambles the payload heads in place.
bool DecodeCg00(ImageSurface& surface, std::span<const std::uint8_t> file);
bool DecodeCg01(ImageSurface& surface, std::span<std::uint8_t> file);
// Attaches a copy of a raw packed block (save files); false, surface empty, unless it begins with
// "RUVOCG00" and its sizes agree with each other and with `bytes`.
bool LoadCg00Block(ImageSurface& surface, std::span<const std::uint8_t> bytes);

}  // namespace ruvo
