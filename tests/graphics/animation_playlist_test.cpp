/*
 * Steps small playlists through their orders and compares the names played, one digit per entry,
 * with a fixed string or with the rule of the order. List builds the state, and Played and Name
 * read the current entry's name after each AdvancePlaylistLoop, which changes that state in place.
 * Names are compared and not indices, because a shuffle moves the names between the slots. The
 * random tests seed the generator first, so that their draws repeat from run to run.
 */
#include "graphics/animation_playlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/crt_random.h"

namespace ruvo {
namespace {

// A list of `n` entries named "0", "1", ... with pass count 1 each.
FrameAnimationState List(int n, std::uint8_t order) {
  FrameAnimationState a;
  for (int i = 0; i < n; ++i) {
    // One digit per name keeps n to ten at most.
    a.aniListNames[i][0] = static_cast<char>('0' + i);
    a.aniListCounts[i] = 1;
  }
  a.aniListOrder = order;
  return a;
}

// The names of the entries played, starting with the current one, over `steps` moves.
std::string Played(FrameAnimationState& a, int steps) {
  std::string played(1, a.aniListNames[a.aniListEntry][0]);
  for (int i = 0; i < steps; ++i) {
    AdvancePlaylistLoop(a);
    played += a.aniListNames[a.aniListEntry][0];
  }
  return played;
}

TEST(AnimationPlaylist, TheInTurnOrdersPlayTheirEntriesInTheirPlaces) {
  // With four entries kFirstOnce goes from entry 3 back to entry 1, so 0 is heard once; with one
  // entry there is no rest to go to and it stays on 0.
  const struct {
    int entries;
    std::uint8_t order;
    const char* played;
  } cases[] = {
      {4, playlist_order::kInTurn, "0123012"},
      {4, playlist_order::kFirstOnce, "0123123"},
      {1, playlist_order::kFirstOnce, "000"},
      {3, 9, "000"},  // another order stays on its entry
  };
  for (const auto& c : cases) {
    FrameAnimationState a = List(c.entries, c.order);
    // The string includes the entry current before the first move, so seven names take six moves.
    const int steps = static_cast<int>(std::string(c.played).size()) - 1;
    EXPECT_EQ(Played(a, steps), c.played) << "order " << int{c.order};
  }
}

TEST(AnimationPlaylist, RandomOrdersNeverRepeatAnEntryAndTheRestNeverReturnsToTheFirst) {
  platform::SeedRandom(7);
  for (std::uint8_t order : {playlist_order::kRandom, playlist_order::kRandomRest}) {
    FrameAnimationState a = List(4, order);
    const std::string played = Played(a, 200);
    for (std::size_t i = 1; i < played.size(); ++i) {
      ASSERT_NE(played[i], played[i - 1]) << "order " << int{order} << ": " << played;
    }
    // The starting entry is left out: it is 0 in both orders and would hide whether 0 is ever
    // drawn again.
    const std::set<char> seen(played.begin() + 1, played.end());
    EXPECT_EQ(seen.count('0'), order == playlist_order::kRandom ? 1u : 0u) << played;
    EXPECT_EQ(seen.size(), order == playlist_order::kRandom ? 4u : 3u) << played;
  }
  FrameAnimationState two = List(2, playlist_order::kRandomRest);
  // Here the ban on repeats gives way, since entry 1 is the whole rest.
  EXPECT_EQ(Played(two, 3), "0111") << "a rest of one entry is taken every time";
}

char Name(const FrameAnimationState& a) { return a.aniListNames[a.aniListEntry][0]; }

// After the first round in list order, each round plays every entry once in a new order: the
// whole list never starting with the entry just played, or all but the first entry, which keeps
// its place.
TEST(AnimationPlaylist, ShuffledOrdersPlayEveryEntryOnceARound) {
  platform::SeedRandom(11);
  for (std::uint8_t order : {playlist_order::kShuffled, playlist_order::kShuffledRest}) {
    const bool whole = order == playlist_order::kShuffled;
    FrameAnimationState a = List(5, order);
    // Four moves end on the last entry, so the next move begins the first shuffled round.
    EXPECT_EQ(Played(a, 4), "01234");
    std::set<std::string> rounds;
    for (int round = 0; round < 50; ++round) {
      const char justPlayed = Name(a);
      std::string played;
      // A round of the rest is one move shorter, as entry 0 is not played again.
      for (int i = 0; i < (whole ? 5 : 4); ++i) {
        AdvancePlaylistLoop(a);
        played += Name(a);
      }
      std::string sorted = played;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(sorted, whole ? "01234" : "1234") << played;
      if (whole) {
        ASSERT_NE(played.front(), justPlayed) << played;
      } else {
        ASSERT_EQ(a.aniListNames[0][0], '0');
      }
      rounds.insert(played);
    }
    // Five entries have 120 orders and a rest of four has 24, so 50 rounds that gave five or fewer
    // would mean a poor shuffle.
    EXPECT_GT(rounds.size(), 5u) << "order " << int{order};
  }
}

TEST(AnimationPlaylist, APlayCommandsShuffleKeepsTheFirstEntryFirst) {
  platform::SeedRandom(3);
  std::set<std::string> orders;
  for (int i = 0; i < 100; ++i) {
    // The shuffle rewrites the list, so each trial starts again from 0123.
    FrameAnimationState a = List(4, playlist_order::kShuffledRest);
    ShufflePlaylistAfterFirst(a);
    std::string names;
    for (int e = 0; e < 4; ++e) names += a.aniListNames[e][0];
    ASSERT_EQ(names[0], '0');
    orders.insert(names);
  }
  EXPECT_GT(orders.size(), 3u) << "entries 1 to 3 come in shuffled orders";
}

TEST(AnimationPlaylist, ARandomEntryLiesInItsRangeAndReachesBothEnds) {
  platform::SeedRandom(1);
  std::set<int> drawn;
  for (int i = 0; i < 500; ++i) {
    const int e = RandomPlaylistEntry(2, 5);
    ASSERT_GE(e, 2);
    ASSERT_LE(e, 5);
    drawn.insert(e);
  }
  // Both ends count: 2, 3, 4 and 5 make four values.
  EXPECT_EQ(drawn.size(), 4u);
  EXPECT_EQ(RandomPlaylistEntry(3, 3), 3);
}

}  // namespace
}  // namespace ruvo
