/*
 * Picks the entry of a frame animation's playlist that plays next, and reorders the list for the
 * shuffled orders. The length is counted afresh on each call, and the last index derived from it
 * bounds every draw and swap. The frame thread then reads `aniListEntry` to find the pack to load.
 */
#include "graphics/animation_playlist.h"

#include <utility>

#include "platform/crt_random.h"

namespace ruvo {
namespace {

namespace order = playlist_order;

// Name and pass count share an index, so both move or an entry would play with another's count.
void SwapEntries(FrameAnimationState& a, int p, int e) {
  std::swap(a.aniListNames[p], a.aniListNames[e]);
  std::swap(a.aniListCounts[p], a.aniListCounts[e]);
}

// An entry in lo..hi other than the current one.
int OtherRandomEntry(const FrameAnimationState& a, int lo, int hi) {
  int e = RandomPlaylistEntry(lo, hi);
  while (e == a.aniListEntry) e = RandomPlaylistEntry(lo, hi);
  return e;
}

// A round of the whole list is over: it plays again in a new order, never starting with the entry
// just played (the last).
void ShuffleAll(FrameAnimationState& a, int j) {
  for (int p = 0; p <= j; ++p) {
    // Later draws start at 1, so the entry put at 0 here is not moved again.
    int e = p == 0 ? RandomPlaylistEntry(0, j) : RandomPlaylistEntry(1, j);
    while (p == 0 && j > 0 && e == j) e = RandomPlaylistEntry(0, j);
    SwapEntries(a, p, e);
  }
}

// The same for entries 1..j; entry 0 keeps its place.
void ShuffleRest(FrameAnimationState& a, int j) {
  for (int p = 1; p <= j; ++p) {
    int e = p == 1 ? RandomPlaylistEntry(1, j) : RandomPlaylistEntry(2, j);
    while (p == 1 && j > 1 && e == j) e = RandomPlaylistEntry(1, j);
    SwapEntries(a, p, e);
  }
}

}  // namespace

int PlaylistLength(const FrameAnimationState& a) {
  int n = 0;
  while (n < static_cast<int>(kPlayListLength) && a.aniListNames[n][0] != '\0') ++n;
  return n;
}

int RandomPlaylistEntry(int lo, int hi) {
  // Two values wider than the range: for 0..3 span is 6, r = 0 and 5 are redrawn, and 1..4 give
  // 0..3. With hi = lo - 1 every r would be refused and the loop would never end.
  const std::uint32_t span = static_cast<std::uint32_t>(hi - lo) + 3;
  for (;;) {
    const int s = platform::Random() % 16;
    const std::uint32_t lowBits = (1u << s) - 1;
    const std::uint32_t high = static_cast<std::uint32_t>(platform::Random()) << s;
    const std::uint32_t v = high | (static_cast<std::uint32_t>(platform::Random()) & lowBits);
    const std::uint32_t r = v % span;
    if (r != 0 && r != span - 1) return lo + static_cast<int>(r) - 1;
  }
}

void AdvancePlaylistLoop(FrameAnimationState& a) {
  const int j = PlaylistLength(a) - 1;
  if (j < 0) return;
  const int entry = a.aniListEntry;
  // An index beyond the end also counts as last.
  const bool last = entry >= j;
  int next = entry;
  switch (a.aniListOrder) {
    case order::kInTurn:
      next = last ? 0 : entry + 1;
      break;
    case order::kFirstOnce:
      next = last ? (j == 0 ? 0 : 1) : entry + 1;
      break;
    case order::kRandom:
      next = j == 0 ? 0 : OtherRandomEntry(a, 0, j);
      break;
    case order::kRandomRest:
      // With j == 1 only entry 1 qualifies; excluding it while current would redraw forever.
      next = j == 0 ? 0 : j == 1 ? 1 : OtherRandomEntry(a, 1, j);
      break;
    case order::kShuffled:
      if (last) ShuffleAll(a, j);
      next = last ? 0 : entry + 1;
      break;
    case order::kShuffledRest:
      if (last) ShuffleRest(a, j);
      next = last ? (j == 0 ? 0 : 1) : entry + 1;
      break;
    default:
      break;
  }
  a.aniListEntry = static_cast<std::uint8_t>(next);
}

void ShufflePlaylistAfterFirst(FrameAnimationState& a) {
  const int j = PlaylistLength(a) - 1;
  // A list of one entry never gets here, so the range 1..j is not empty.
  for (int p = 1; p <= j; ++p) SwapEntries(a, p, RandomPlaylistEntry(1, j));
}

}  // namespace ruvo
