// Pictures of the game's image folder, looked up by the name a script gives.
#pragma once

#include <string_view>

#include "graphics/image_surface.h"
#include "script/engine.h"

namespace ruvo {

// Resolves `name` in the image folder (its archives when it has any) and decodes the picture into
// `out`; false, with `out` empty, when the file is missing or is no readable picture.
bool LoadCgFolderPicture(Engine& engine, std::string_view name, ImageSurface& out);

}  // namespace ruvo
