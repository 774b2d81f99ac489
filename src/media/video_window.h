// The window that plays videos over the picture.
#pragma once

namespace ruvo {

class VideoWindow {};

}  // namespace ruvo
