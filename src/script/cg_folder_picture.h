// Pictures of the game's image folder and frames of its animation folder's packs, looked up by
// the name a script gives.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/image_surface.h"
#include "script/engine.h"

namespace ruvo {

// Resolves `name` in the image folder (its archives when it has any) and decodes the picture into
// `out`; false, with `out` empty, when the file is missing or is no readable picture.
bool LoadCgFolderPicture(Engine& engine, std::string_view name, ImageSurface& out);

// Frame `frame` of the frame pack `name` of the animation folder into `out`; false, with `out`
// empty, when the pack is missing or unreadable or has no such frame.
bool LoadAnimationFolderFrame(Engine& engine, std::string_view name, std::int32_t frame,
                              ImageSurface& out);

}  // namespace ruvo
