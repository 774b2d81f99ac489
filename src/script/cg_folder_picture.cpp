/*
 * Loads a picture by its script name, either a file of the image folder or one frame of an
 * animation pack, after emptying the target surface.
 */
#include "script/cg_folder_picture.h"

#include <optional>

#include "graphics/frame_pack.h"
#include "graphics/image_loader.h"
#include "script/resource_files.h"

namespace ruvo {

bool LoadCgFolderPicture(Engine& engine, std::string_view name, ImageSurface& out) {
  ReleaseSurface(out);
  const ResolvedResource file =
      ResolveResourceFile(engine.resources, ResourceFolder::Cg,
                          ResourceFolderName(engine.config.systemConfig, ResourceFolder::Cg), name);
  // An empty path means that the name was not resolved.
  if (file.path.empty()) return false;
  return LoadImageFile(engine.imageManager, out, file.path, file.offset, file.size);
}

bool LoadAnimationFolderFrame(Engine& engine, std::string_view name, std::int32_t frame,
                              ImageSurface& out) {
  ReleaseSurface(out);
  const AnimationServices& services = engine.displayManager.animation.services;
  // A negative frame must stop here: cast to unsigned, -1 would ask for frame 4294967295.
  if (frame < 0 || !services.resolvePack) return false;
  const std::optional<FramePackLocation> pack = services.resolvePack(name);
  return pack &&
         LoadPackedFrame(engine.imageManager, out, *pack, static_cast<std::uint32_t>(frame));
}

}  // namespace ruvo
