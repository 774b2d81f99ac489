// The game sizes the benchmarks measure, and benchmark names that carry the size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ruvo::bench {

struct Size {
  int width, height;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
inline constexpr Size kSizes[] = {{1280, 720}, {1920, 1080}};

// The place of `size` in kSizes, for the caches that keep one scene per size.
inline std::size_t SlotOf(Size size) { return size.width == kSizes[0].width ? 0 : 1; }

inline std::string NameOf(std::string_view what, Size size) {
  return std::string(what) + " " + size.Name();
}

}  // namespace ruvo::bench
