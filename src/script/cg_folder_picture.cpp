#include "script/cg_folder_picture.h"

#include "graphics/image_loader.h"
#include "script/resource_files.h"

namespace ruvo {

bool LoadCgFolderPicture(Engine& engine, std::string_view name, ImageSurface& out) {
  ReleaseSurface(out);
  const ResolvedResource file = ResolveResourceFile(
      engine.resources, ResourceFolder::Cg,
      ResourceFolderName(engine.config.systemConfig, ResourceFolder::Cg), name);
  if (file.path.empty()) return false;
  return LoadImageFile(engine.imageManager, out, file.path, file.offset, file.size);
}

}  // namespace ruvo
