// The playlist of a frame animation: up to ten packs with a pass count each, and the order in
// which a looping animation moves from one to the next (in turn, skipping the first after its
// first time, at random, or shuffled at the end of each round). Random choices use the process's
// C-runtime generator, drawn as the program always drew them.
#pragma once

#include <cstdint>

#include "graphics/animation_state.h"

namespace ruvo {

// `aniListOrder` values.
namespace playlist_order {
constexpr std::uint8_t kInTurn = 0;
constexpr std::uint8_t kFirstOnce = 1;     // in turn; the first entry only the first time
constexpr std::uint8_t kRandom = 2;        // any entry but the current one
constexpr std::uint8_t kRandomRest = 3;    // any entry after the first but the current one
constexpr std::uint8_t kShuffled = 4;      // in turn; the whole list shuffled after each round
constexpr std::uint8_t kShuffledRest = 5;  // in turn; all but the first shuffled after each round
}  // namespace playlist_order

// The entries: names from entry 0 up to the first empty one.
int PlaylistLength(const FrameAnimationState& a);

// An entry in lo..hi (lo <= hi) drawn from the generator.
int RandomPlaylistEntry(int lo, int hi);

// Loop playback after the current entry had its passes: `aniListEntry` becomes the next entry by
// `aniListOrder` (the shuffled orders shuffle the list at the end of a round).
void AdvancePlaylistLoop(FrameAnimationState& a);

// A play command's list in a shuffled order: entries 1 and after change places at random; entry 0
// always plays first.
void ShufflePlaylistAfterFirst(FrameAnimationState& a);

}  // namespace ruvo
