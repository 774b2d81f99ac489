/*
 * Builds picture files in memory or in a temporary folder, runs them through the CG00 and CG01
 * decoders and loaders, and compares the resulting surface with the source picture. The byte
 * decoders come first, then the loader for packed blocks, then the functions that read files and
 * pick a format. A refused decode empties the surface it was given, while the functions that
 * detect the format leave it alone when they recognise nothing, so several tests start from a
 * filled surface. CG00 pictures come out the right way up and CG01 payloads upside down, which is
 * why CG01 expectations mirror y.
 */
#include "graphics/image_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/surface_helpers.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using testing::Bgr;
using testing::Bytes;
using testing::Picture;

void WriteFile(const platform::Path& path, const Bytes& bytes) {
  // A failed ASSERT_TRUE leaves only this helper, so the calling test would carry on and fail
  // again where it loads the file.
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
}

TEST(DecodeCg00, RoundTripsPixelsAndMask) {
  const Picture picture = testing::Gradient(5, 3, true);
  ImageSurface s;
  ASSERT_TRUE(DecodeCg00(s, testing::EncodeCg00(picture)));
  EXPECT_FALSE(IsDecodedSurface(s));
  EXPECT_EQ(testing::PictureOf(s), picture);
  // The mask has one byte per pixel and no row padding: 5 * 3 = 15.
  EXPECT_EQ(s.header->maskSize, 15u);
  // A decoded block is one byte longer than the sizes in its header add up to, unlike a block from
  // CreatePackedSurface, which matches them exactly.
  EXPECT_EQ(s.blockSize, 40 + s.header->pixelPartSize + s.header->maskSize + 1);
}

TEST(DecodeCg00, KeepsTheHeaderAsStored) {
  testing::Cg00Headers h = testing::MakeCg00Headers(2, 1, false);
  // The logical size of 10 x 12 and the origin differ on purpose from the stored 2 x 1 picture, so
  // a decoder that mixed up the two headers or normalised a field would be noticed.
  h.header.originX = 3;
  h.header.originY = 4;
  h.header.width = 10;
  h.header.height = 12;
  h.header.overhangX = -5;
  // One run covers both pixels: a count of 2, then the bytes 1, 2, 3 in blue, green, red order.
  const Bytes file = testing::AssembleCg00(h, Bytes{2, 0, 1, 2, 3}, {});
  ImageSurface s;
  ASSERT_TRUE(DecodeCg00(s, file));
  // The 80 bytes are the 40-byte file header and the 40-byte info header that follows it in the
  // block.
  EXPECT_EQ(std::memcmp(s.header, file.data(), 80), 0);
  // The stored width comes from the info header, not from the logical width of 10.
  EXPECT_EQ(StoredWidth(s), 2);
  EXPECT_EQ(testing::PixelOf(s, 1, 0), (Bgr{1, 2, 3}));
}

TEST(DecodeCg00, LeavesRowPaddingClear) {
  ImageSurface s;
  // A single run of six pixels spans both rows of the 3 x 2 picture, so the decoder has to break
  // the run at the row end and step over the padding.
  ASSERT_TRUE(DecodeCg00(
      s, testing::AssembleCg00(testing::MakeCg00Headers(3, 2, false), Bytes{6, 0, 9, 9, 9}, {})));
  for (int row = 0; row < 2; ++row) {
    // Three pixels take 9 bytes and the stride is 12, so bytes 9 to 11 of a row are padding and
    // must stay zero.
    const std::uint8_t* padding = s.pixels + 12 * row + 9;
    EXPECT_EQ(padding[0] | padding[1] | padding[2], 0);
  }
}

// Each case spoils one field of a valid 4 x 2 file with a mask; every one must be refused.
TEST(DecodeCg00, RefusesFilesWhoseSizesDoNotAgree) {
  const Picture picture = testing::Gradient(4, 2, true);
  // The streams are encoded once and stay valid; the cases change only the headers, so a refusal
  // comes from header fields that disagree with them or with the limits.
  const Bytes pixels = testing::EncodeRuns(testing::BottomUpPixels(picture), 3);
  const Bytes mask = testing::EncodeRuns(testing::BottomUpMask(picture), 1);
  struct Case {
    const char* name;
    std::function<void(testing::Cg00Headers&)> spoil;
  };
  // The spoilers work on a fresh set of headers and touch only the named fields. The sizes close
  // to 4 GiB are there to catch 32-bit sums that wrap to a small number and would then pass a
  // comparison with the file length.
  const Case cases[] = {
      {"magic", [](auto& h) { h.header.magic[7] = '1'; }},
      {"stored width over the limit", [](auto& h) { h.info.width = kMaxPictureSide + 1; }},
      {"stored height over the limit", [](auto& h) { h.info.height = kMaxPictureSide + 1; }},
      {"top-down rows", [](auto& h) { h.info.height = -2; }},
      {"negative width", [](auto& h) { h.info.width = -4; }},
      {"logical width over the limit", [](auto& h) { h.header.width = kMaxPictureSide + 1; }},
      {"logical height over the limit", [](auto& h) { h.header.height = 0xFFFF; }},
      {"info header too short", [](auto& h) { h.info.size = 39; }},
      {"info header past the file",
       [](auto& h) {
         // Both lengths are raised together so that they still agree: the 24 added below is the
         // pixel data of a 4 x 2 picture, two rows of 12 bytes. What remains wrong is that the
         // info header reaches past the file.
         h.info.size = 0x7FFFFFF0u;
         h.header.pixelPartSize = 0x7FFFFFF0u + 24;
       }},
      {"pixel part too small", [](auto& h) { h.header.pixelPartSize -= 5; }},
      {"pixel part too large", [](auto& h) { h.header.pixelPartSize += 1; }},
      {"pixel part near 4 GiB", [](auto& h) { h.header.pixelPartSize = 0xFFFFFFF0; }},
      {"mask of another size", [](auto& h) { h.header.maskSize = 9; }},
      {"mask that wraps the block size", [](auto& h) { h.header.maskSize = 0xFFFFFFFF; }},
      {"more pixels than the streams can hold",
       [](auto& h) {
         // 4000 rows of 12000 bytes need 48,000,000 bytes of pixels, while the streams and the
         // other sizes still describe a 4 x 2 picture.
         h.info.width = 4000;
         h.info.height = 4000;
       }},
  };
  for (const Case& c : cases) {
    testing::Cg00Headers h = testing::MakeCg00Headers(4, 2, true);
    ImageSurface s;
    // Decoding the unspoiled file first proves that the base is valid and fills the surface, so
    // the checks below also show that a refusal releases the earlier picture.
    ASSERT_TRUE(DecodeCg00(s, testing::AssembleCg00(h, pixels, mask))) << c.name;
    c.spoil(h);
    EXPECT_FALSE(DecodeCg00(s, testing::AssembleCg00(h, pixels, mask))) << c.name;
    EXPECT_FALSE(IsLoaded(s)) << c.name;
  }
}

TEST(DecodeCg00, RefusesTruncatedFiles) {
  const Bytes file = testing::EncodeCg00(testing::Gradient(4, 3, true));
  ImageSurface s;
  // Tries all proper prefixes, from no bytes at all up to the file without its last byte.
  for (std::size_t size = 0; size < file.size(); ++size) {
    EXPECT_FALSE(DecodeCg00(s, std::span(file).first(size))) << "size " << size;
  }
}

TEST(LoadCg00Block, AttachesACopyOfAPackedBlock) {
  const Picture picture = testing::Gradient(3, 2, true);
  const ImageSurface original = testing::PackedOf(picture);
  // A packed block is already in its in-memory layout, so the span simply views the memory owned
  // by the original, which has to outlive it.
  const std::span<const std::uint8_t> block(
      reinterpret_cast<const std::uint8_t*>(original.block.get()), original.blockSize);
  ImageSurface s;
  ASSERT_TRUE(LoadCg00Block(s, block));
  EXPECT_EQ(testing::PictureOf(s), picture);
  // Different plane addresses show that the block was copied and that the surface does not depend
  // on the caller's bytes.
  EXPECT_NE(s.pixels, original.pixels);

  // One byte less than the header's sizes call for is refused, and the picture loaded above is
  // released.
  EXPECT_FALSE(LoadCg00Block(s, block.first(block.size() - 1)));
  EXPECT_FALSE(IsLoaded(s));
  Bytes spoiled(block.begin(), block.end());
  // Byte 7 is the last of the eight magic bytes; the rest of the block stays valid.
  spoiled[7] = '1';
  EXPECT_FALSE(LoadCg00Block(s, spoiled));
}

// Pixels are listed from the top row down, and the empty last member means no mask.
Picture TwoRows(Bgr top, Bgr bottom) { return Picture{2, 2, {top, top, bottom, bottom}, {}}; }

TEST(DecodeCg01, ShowsThePayloadUpsideDown) {
  const Bgr red{0, 0, 255}, blue{255, 0, 0};
  Bytes file = testing::EncodeCg01(testing::EncodePng(TwoRows(red, blue)), {});
  ImageSurface s;
  ASSERT_TRUE(DecodeCg01(s, file));
  EXPECT_TRUE(IsDecodedSurface(s));
  // The payload's bottom row appears at y = 0.
  EXPECT_EQ(testing::PixelOf(s, 0, 0), blue);
  EXPECT_EQ(testing::PixelOf(s, 1, 1), red);
  EXPECT_FALSE(HasMask(s));
  EXPECT_EQ(s.header->maskSize, 0u);
  // Only the pixel rows are counted here: two pixels take 6 bytes, rounded up to 8, times two
  // rows.
  EXPECT_EQ(s.header->pixelPartSize, 16u);
}

TEST(DecodeCg01, TakesTheMaskFromTheMaskPayloadsBlueBytes) {
  Picture picture = testing::Gradient(3, 2, false);
  Picture maskPicture = testing::Gradient(3, 2, false);
  // With green cleared, a decoder that read the mask from the green channel would give zeros
  // instead of the blue values.
  for (auto& p : maskPicture.pixels) p.g = 0;
  Bytes file = testing::EncodeCg01(testing::EncodeBmp(picture), testing::EncodePng(maskPicture));
  ImageSurface s;
  ASSERT_TRUE(DecodeCg01(s, file));
  ASSERT_TRUE(HasMask(s));
  // The mask plane is stored like the pixels, with three bytes per pixel and padded rows: 12 * 2 =
  // 24.
  EXPECT_EQ(s.header->maskSize, 24u);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Picture and mask are both flipped, so row y of the surface is row 1 - y of a two-row
      // source.
      EXPECT_EQ(testing::PixelOf(s, x, y), picture.At(x, 1 - y));
      EXPECT_EQ(GetMaskValue(s, x, y), maskPicture.At(x, 1 - y).b);
    }
  }
}

TEST(DecodeCg01, IgnoresThePayloadsOwnAlpha) {
  const Picture picture = testing::Gradient(2, 1, false);
  // Fully and half transparent pixels would come out darkened if the decoder blended or
  // premultiplied them; the colours must arrive unchanged and without a mask.
  const std::uint8_t alpha[] = {0, 128};
  Bytes file = testing::EncodeCg01(testing::EncodePng(picture, alpha), {});
  ImageSurface s;
  ASSERT_TRUE(DecodeCg01(s, file));
  EXPECT_FALSE(HasMask(s));
  EXPECT_EQ(testing::PixelOf(s, 0, 0), picture.At(0, 0));
  EXPECT_EQ(testing::PixelOf(s, 1, 0), picture.At(1, 0));
}

TEST(DecodeCg01, RefusesBadFiles) {
  const Bytes png = testing::EncodePng(testing::Gradient(3, 2, false));
  const Bytes smallerMask = testing::EncodePng(testing::Gradient(3, 1, false));
  struct Case {
    const char* name;
    Bytes file;
  };
  Bytes valid = testing::EncodeCg01(png, png);
  // Overwrites the two payload lengths that follow the eight-byte magic, the picture's at offset 8
  // and the mask's at offset 12, and leaves the payload bytes as they are.
  auto withLengths = [&](std::uint32_t picture, std::uint32_t mask) {
    Bytes f = valid;
    std::memcpy(f.data() + 8, &picture, 4);
    std::memcpy(f.data() + 12, &mask, 4);
    return f;
  };
  // Builds the 16-byte head by hand and appends the PNG as it is, so the lengths are right and
  // only the scrambling is absent.
  Bytes plainPayload{'R', 'U', 'V', 'O', 'C', 'G', '0', '1'};
  testing::PutU32(plainPayload, static_cast<std::uint32_t>(png.size()));
  testing::PutU32(plainPayload, 0);
  testing::Append(plainPayload, png);
  const auto pngSize = static_cast<std::uint32_t>(png.size());
  // In the wrapping case, 0xFFFFFFFF + pngSize + 2 becomes pngSize + 1 in 32 bits, which would
  // seem to fit into the two payloads. The lengths therefore have to be checked without a wrapping
  // sum.
  const Case cases[] = {
      {"mask of another size", testing::EncodeCg01(png, smallerMask)},
      {"picture length past the end", withLengths(pngSize * 2 + 1, 0)},
      {"mask length past the end", withLengths(pngSize, pngSize + 1)},
      {"lengths that wrap", withLengths(0xFFFFFFFF, pngSize + 2)},
      {"payload not scrambled", plainPayload},
      {"payload of an unknown kind", testing::EncodeCg01(Bytes(40, 'x'), {})},
      {"empty picture payload", testing::EncodeCg01({}, {})},
      {"truncated head", Bytes(valid.begin(), valid.begin() + 15)},
      {"truncated payload", Bytes(valid.begin(), valid.end() - 1)},
      {"other magic", testing::EncodeCg00(testing::Gradient(1, 1, false))},
  };
  for (const Case& c : cases) {
    Bytes file = c.file;
    // The surface starts with a picture, so the second check proves that a refusal released it.
    ImageSurface s = testing::SolidPacked(1, 1, {});
    EXPECT_FALSE(DecodeCg01(s, file)) << c.name;
    EXPECT_FALSE(IsLoaded(s)) << c.name;
  }
  ImageSurface s;
  // The file that most cases were derived from does decode, so their refusals come from the change
  // made to it.
  EXPECT_TRUE(DecodeCg01(s, valid));
}

class PictureFiles : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  ImageManager manager;
};

// Both files share an extension, so the format can only come from their content. An offset and
// size of 0 ask for the whole file, and then the surface takes the file name without its folder.
TEST_F(PictureFiles, LoadImageFileTellsTheFormatsApartAndKeepsTheFileName) {
  const Picture picture = testing::Gradient(3, 2, false);
  WriteFile(folder / "a.cg", testing::EncodeCg00(picture));
  WriteFile(folder / "b.cg", testing::EncodeCg01(testing::EncodeBmp(picture), {}));
  ImageSurface s;
  ASSERT_TRUE(LoadImageFile(manager, s, folder / "a.cg", 0, 0));
  EXPECT_FALSE(IsDecodedSurface(s));
  EXPECT_EQ(s.name, "a.cg");
  EXPECT_EQ(testing::PictureOf(s), picture);
  // Loading into the same surface again replaces the picture, its kind and its name.
  ASSERT_TRUE(LoadImageFile(manager, s, folder / "b.cg", 0, 0));
  EXPECT_TRUE(IsDecodedSurface(s));
  EXPECT_EQ(s.name, "b.cg");
  EXPECT_EQ(testing::PixelOf(s, 0, 0), picture.At(0, 1));
}

TEST_F(PictureFiles, ReadsEntriesAtAnOffsetWithoutName) {
  const Picture picture = testing::Gradient(4, 4, true);
  // The 100 filler bytes put the first entry at offset 100 and the second at 100 + cg00.size(), so
  // a loader that ignored the offset would find no magic.
  Bytes archive(100, 0xAB);
  const Bytes cg00 = testing::EncodeCg00(picture);
  const Bytes cg01 = testing::EncodeCg01(testing::EncodePng(picture), {});
  testing::Append(archive, cg00);
  testing::Append(archive, cg01);
  WriteFile(folder / "cg.dat", archive);
  ImageSurface s;
  ASSERT_TRUE(
      LoadImageFile(manager, s, folder / "cg.dat", 100, static_cast<std::uint32_t>(cg00.size())));
  EXPECT_EQ(testing::PictureOf(s), picture);
  EXPECT_TRUE(s.name.empty());
  ASSERT_TRUE(LoadCg01(manager, s, folder / "cg.dat", 100 + cg00.size(),
                       static_cast<std::uint32_t>(cg01.size())));
  EXPECT_TRUE(IsDecodedSurface(s));
  EXPECT_TRUE(s.name.empty());
  // An entry size that is one byte short cuts the data off even though the archive goes on, and
  // the picture from the previous load is released.
  EXPECT_FALSE(
      LoadCg00(manager, s, folder / "cg.dat", 100, static_cast<std::uint32_t>(cg00.size() - 1)));
  EXPECT_FALSE(IsLoaded(s));
}

TEST_F(PictureFiles, LoadImageFileLeavesTheSurfaceAloneForOtherFiles) {
  WriteFile(folder / "c.txt", Bytes(100, 'x'));
  const Picture picture = testing::Gradient(2, 2, false);
  ImageSurface s = testing::PackedOf(picture);
  EXPECT_FALSE(LoadImageFile(manager, s, folder / "c.txt", 0, 0));
  EXPECT_FALSE(LoadImageFile(manager, s, folder / "missing.cg", 0, 0));
  // Bytes 90 to 110 reach past the end of the 100-byte file.
  EXPECT_FALSE(LoadImageFile(manager, s, folder / "c.txt", 90, 20));
  EXPECT_EQ(testing::PictureOf(s), picture);
}

TEST_F(PictureFiles, FormatLoadersReleaseTheSurfaceFirst) {
  WriteFile(folder / "b.cg",
            testing::EncodeCg01(testing::EncodeBmp(testing::Gradient(2, 2, false)), {}));
  ImageSurface s = testing::PackedOf(testing::Gradient(2, 2, false));
  // A loader for one format empties the surface before it finds that the file is of the other
  // format, in contrast to LoadImageFile.
  EXPECT_FALSE(LoadCg00File(manager, s, folder / "b.cg"));
  EXPECT_FALSE(IsLoaded(s));
  EXPECT_TRUE(LoadCg01File(manager, s, folder / "b.cg"));
  EXPECT_EQ(s.name, "b.cg");
}

TEST_F(PictureFiles, LoadImageBytesDecodesEitherFormat) {
  Bytes cg01 = testing::EncodeCg01(testing::EncodeBmp(testing::Gradient(2, 2, false)), {});
  ImageSurface s;
  EXPECT_TRUE(LoadImageBytes(manager, s, cg01));
  // Twenty bytes are enough to hold a magic but match neither format, so the earlier picture
  // stays.
  Bytes other(20, 0);
  EXPECT_FALSE(LoadImageBytes(manager, s, other));
  EXPECT_TRUE(IsLoaded(s));
}

}  // namespace
}  // namespace ruvo
