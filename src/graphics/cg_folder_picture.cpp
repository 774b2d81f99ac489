/*
 * Finds a named picture in the Cg resource folder, with archives considered only if that folder
 * has one, and loads it into a surface.
 */
#include "graphics/cg_folder_picture.h"

#include "graphics/image_loader.h"
#include "shell/global_services.h"
#include "shell/resource_files.h"
#include "shell/system_config.h"

namespace ruvo {

// `out` is released before the lookup, so its earlier picture is gone even when the name is not
// found and false is returned.
bool LoadCgFolderPicture(std::string_view name, ImageSurface& out) {
  ReleaseSurface(out);
  const bool useArchives = folderHasArchive[static_cast<std::size_t>(ResourceFolder::Cg)] != 0;
  const ResolvedResource file =
      ResolveResourceFile(useArchives, ResourceFolderName(systemConfig, ResourceFolder::Cg), name);
  if (file.path.empty()) return false;
  return LoadImageFile(imageManager, out, file.path, file.offset, file.size);
}

}  // namespace ruvo
