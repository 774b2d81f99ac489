// The presenters of the headless backend: they build the picture the player would see in the client
// area and hand it on (the backend keeps the last one for its `capture` command).
#pragma once

#include <functional>
#include <memory>

#include "platform/gpu_presenter.h"
#include "platform/software_presenter.h"

namespace ruvo::platform {

struct HeadlessScreen {
  std::function<Point()> clientSize;
  std::function<void(const XrgbPicture&)> show;  // every presented picture of the client area
};

// The accelerated form draws a scaled picture with area averaging in place of a GPU's filter.
std::unique_ptr<GpuPresenter> CreateHeadlessGpuPresenter(HeadlessScreen screen,
                                                         int maxTextureSize = 16384);
std::unique_ptr<SoftwarePresenter> CreateHeadlessSoftwarePresenter(HeadlessScreen screen);

}  // namespace ruvo::platform
