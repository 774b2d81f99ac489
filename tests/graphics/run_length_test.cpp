/*
 * Feeds hand-written run streams to the decoders and checks both the bytes written and the count
 * of bytes consumed. A run starts with a 16-bit little-endian word: with the top bit set, that
 * many literal elements follow; without it, one element is repeated. The last test joins the test
 * encoder to the pixel decoder.
 */
#include "graphics/run_length.h"

#include <gtest/gtest.h>

#include "graphics/picture_files.h"

namespace ruvo {
namespace {

using testing::Bytes;

TEST(DecodePixelRuns, ARepeatRunSpansRowsAndSkipsTheirPadding) {
  // 3 x 2 pixels in rows of 12 bytes: 9 bytes of pixels and 3 of padding each.
  Bytes out(24, 0xEE);
  // Six repeats of pixel 1, 2, 3: three for the first row and three for the second.
  const Bytes stream = {6, 0, 1, 2, 3};
  ASSERT_EQ(DecodePixelRuns(stream, out.data(), 3, 2, 12), stream.size());
  const Bytes row = {1, 2, 3, 1, 2, 3, 1, 2, 3, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), row);
  EXPECT_EQ(Bytes(out.begin() + 12, out.end()), row);
}

TEST(DecodePixelRuns, EmptyRunsWriteNothing) {
  Bytes withEmpty(12, 0), plain(12, 0);
  // 0x8000 is a literal run of length zero: it costs its two bytes and moves nothing.
  const Bytes a = {0x00, 0x80, 4, 0, 9, 8, 7};
  const Bytes b = {4, 0, 9, 8, 7};
  ASSERT_EQ(DecodePixelRuns(a, withEmpty.data(), 2, 2, 6), a.size());
  ASSERT_EQ(DecodePixelRuns(b, plain.data(), 2, 2, 6), b.size());
  EXPECT_EQ(withEmpty, plain);
}

TEST(DecodePixelRuns, CutsARunAtTheLastPixelButConsumesIt) {
  Bytes out(8, 0);
  const Bytes stream = {0x03, 0x80, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0xFF};
  // Three literal pixels cost 2 + 9 = 11 bytes, though just two fit; the trailing 0xFF is left
  // unread.
  EXPECT_EQ(DecodePixelRuns(stream, out.data(), 2, 1, 8), 11u);
  EXPECT_EQ(out, (Bytes{1, 1, 1, 2, 2, 2, 0, 0}));
}

TEST(DecodePixelRuns, RefusesStreamsThatEndTooEarly) {
  const Bytes complete = {0x02, 0x80, 1, 1, 1, 2, 2, 2, 2, 0, 5, 5, 5};
  Bytes out(12);
  ASSERT_TRUE(DecodePixelRuns(complete, out.data(), 2, 2, 6));
  // The cuts fall inside both run words, inside the pixels and between the runs.
  for (std::size_t cut = 0; cut < complete.size(); ++cut) {
    EXPECT_FALSE(DecodePixelRuns(std::span(complete).first(cut), out.data(), 2, 2, 6))
        << "cut at " << cut;
  }
}

TEST(DecodeByteRuns, FillsInMemoryOrder) {
  Bytes out(6, 0);
  const Bytes stream = {0x02, 0x80, 10, 20, 3, 0, 30, 0x03, 0x80, 40, 50, 60};
  EXPECT_EQ(DecodeByteRuns(stream, out.data(), 6), stream.size());
  EXPECT_EQ(out, (Bytes{10, 20, 30, 30, 30, 40}));
  // Six bytes end right after the repeat count, before its value.
  EXPECT_FALSE(DecodeByteRuns(std::span(stream).first(6), out.data(), 6));
}

TEST(MinRunStreamSize, IsTheCostOfTheLongestRepeatRuns) {
  EXPECT_EQ(MinRunStreamSize(0, 3), 0u);
  EXPECT_EQ(MinRunStreamSize(1, 3), 5u);
  EXPECT_EQ(MinRunStreamSize(0x7FFF, 3), 5u);
  // One run covers at most 0x7FFF elements, so 0x8000 needs two, at 2 + 1 bytes apiece.
  EXPECT_EQ(MinRunStreamSize(0x8000, 1), 6u);
}

TEST(EncodeRuns, RoundTripsThroughTheDecoder) {
  const testing::Picture picture = testing::Gradient(37, 5, false);
  Bytes pixels = testing::BottomUpPixels(picture);
  pixels.insert(pixels.end(), 3 * 40, 7);  // a long repeat run
  const Bytes stream = testing::EncodeRuns(pixels, 3);
  Bytes out(pixels.size());
  // Decoded as one row of 185 + 40 = 225 pixels whose stride is the whole buffer, so no padding
  // comes in.
  ASSERT_EQ(DecodePixelRuns(stream, out.data(), pixels.size() / 3, 1, pixels.size()),
            stream.size());
  EXPECT_EQ(out, pixels);
}

}  // namespace
}  // namespace ruvo
