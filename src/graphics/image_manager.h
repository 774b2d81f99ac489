// Decoding of picture files, guarded by the manager's own lock.
#pragma once

namespace ruvo {

class ImageManager {};

}  // namespace ruvo
