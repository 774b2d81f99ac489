#include "shell/window_geometry.h"

namespace ruvo {

PictureRect pictureRect;

}  // namespace ruvo
