// The lock the picture-file loaders hold while they read and decode, so that decoding from several
// threads is serialised. One instance serves the program; each text renderer keeps its own.
#pragma once

#include <mutex>

namespace ruvo {

struct ImageManager {
  std::mutex loaderLock;
};

}  // namespace ruvo
