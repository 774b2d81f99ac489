// Video files through the container reader and the decoders: the first pictures and sound blocks
// of whatever opens are decoded and converted (a bounded number, so that every input ends soon).
#include "platform/video_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ruvo::platform;
  constexpr int kSteps = 48;
  std::string error;
  const auto file =
      VideoFile::OpenBytes(std::vector<std::uint8_t>(data, data + size), 44'100, error);
  if (file == nullptr) return 0;
  XrgbPicture small(32, 24);
  bool pictures = true, sound = true;
  for (int step = 0; step < kSteps && (pictures || sound); ++step) {
    if (pictures) {
      pictures = file->NextPicture() == Decoded::Yes;
      if (pictures) file->ConvertPicture(small);
    }
    if (sound) sound = file->NextSound() != Decoded::End;
  }
  return 0;
}
