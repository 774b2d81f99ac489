// The animation members of every display-object state: the pattern animation (a table of CG buffers
// shown in turn) and the frame-pack animation. The animation threads drive them.
#pragma once

#include <array>
#include <cstdint>

namespace ruvo {

constexpr std::size_t kMaxPatterns = 1000;
constexpr std::size_t kPlayListLength = 10;
constexpr std::size_t kPlayListNameSize = 100;

struct AniPatEntry {
  std::uint32_t durationMs = 0;  // how long the pattern stays
  std::int16_t cgbNo = 0;        // CG buffer shown
  std::uint8_t firstPassOnly = 0;
};

struct PatternAnimationState {
  std::uint8_t patMode = 0;  // 0 stopped, 1 once, other values loop
  std::uint16_t patCurrent = 0;
  std::array<AniPatEntry, kMaxPatterns> patEntries{};
  std::uint16_t patCount = 0;
  std::uint8_t patWrapped = 0;
};

struct FrameAnimationState {
  std::uint8_t aniMode = 0;  // 0 stopped, 1 play once, 2 loop
  std::int32_t aniFrame = 0;
  std::uint8_t aniWrapped = 0;
  std::int32_t aniSpeedOffsetMs = 0;
  double aniSpeedFactor = 1.0;
  std::array<std::uint32_t, kPlayListLength> aniListCounts{};
  std::array<std::array<char, kPlayListNameSize>, kPlayListLength> aniListNames{};
  std::uint8_t aniListEntry = 0;
  std::uint8_t aniListOrder = 0;
};

}  // namespace ruvo
