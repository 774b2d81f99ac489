/*
 * Decodes MSK0 masks from memory and from files and checks how their values are addressed. Most
 * tests use a 10 x 10 mask whose values equal their memory index, so a value read back tells which
 * byte was addressed. Rows are stored bottom-up: y = 9 is the first row in memory. A failed load
 * leaves the mask empty, and a clamped read from a mask without values gives 255.
 */
#include "graphics/mask_image.h"

#include <gtest/gtest.h>

#include <numeric>

#include "graphics/picture_files.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using testing::Bytes;

// A 10 x 10 mask whose value at memory index i is i.
Bytes CountingMask() {
  Bytes values(100);
  // The values run from 0 to 99 and so fit into a byte without repeating.
  std::iota(values.begin(), values.end(), 0);
  return testing::EncodeMsk0(10, 10, values);
}

TEST(DecodeMsk0, StoresRowsBottomUp) {
  MaskImage mask;
  ASSERT_TRUE(DecodeMsk0(mask, CountingMask()));
  EXPECT_EQ(MaskImageWidth(mask), 10);
  EXPECT_EQ(MaskImageHeight(mask), 10);
  EXPECT_EQ(*GetMaskImageAddress(mask, 3, 9), 3);
  // The top row is the tenth in memory: 9 * 10 + 3 = 93.
  EXPECT_EQ(*GetMaskImageAddress(mask, 3, 0), 93);
  EXPECT_TRUE(mask.name.empty());
}

TEST(GetMaskImageAddress, IsNullOutside) {
  MaskImage mask;
  EXPECT_EQ(GetMaskImageAddress(mask, 0, 0), nullptr);
  ASSERT_TRUE(DecodeMsk0(mask, CountingMask()));
  EXPECT_EQ(GetMaskImageAddress(mask, -1, 0), nullptr);
  EXPECT_EQ(GetMaskImageAddress(mask, 0, 10), nullptr);
}

TEST(GetMaskImageValueClamped, ClampsIntoTheMask) {
  MaskImage mask;
  EXPECT_EQ(GetMaskImageValueClamped(mask, 0, 0), 255);
  ASSERT_TRUE(DecodeMsk0(mask, CountingMask()));
  const struct {
    int x, y, value;
  } cases[] = {{-5, 1000, 0}, {1000, -5, 99}, {4, 4, 54}, {-1, -1, 90}, {12, 12, 9}};
  for (const auto& c : cases)
    EXPECT_EQ(GetMaskImageValueClamped(mask, c.x, c.y), c.value) << c.x << "," << c.y;
}

TEST(GetMaskImageValueClamped, IsOpaqueForAMaskWithoutValues) {
  MaskImage mask;
  // A width of zero is accepted by the decoder, so the mask loads but has no edge value to clamp
  // to.
  ASSERT_TRUE(DecodeMsk0(mask, testing::EncodeMsk0(0, 4, {})));
  EXPECT_EQ(GetMaskImageValueClamped(mask, 0, 0), 255);
}

TEST(FillMaskImage, SetsEveryValue) {
  MaskImage mask;
  // Filling fails while no mask is loaded.
  EXPECT_FALSE(FillMaskImage(mask, 1));
  ASSERT_TRUE(DecodeMsk0(mask, CountingMask()));
  ASSERT_TRUE(FillMaskImage(mask, 77));
  EXPECT_EQ(GetMaskImageValueClamped(mask, 0, 0), 77);
  EXPECT_EQ(GetMaskImageValueClamped(mask, 9, 9), 77);
}

TEST(DecodeMsk0, RefusesBadFiles) {
  const Bytes valid = CountingMask();
  struct Case {
    const char* name;
    Bytes file;
  };
  auto spoiled = [&](std::size_t at, std::uint8_t value) {
    Bytes f = valid;
    f[at] = value;
    return f;
  };
  // The mask that is too wide comes with all of its 16385 values, so its width is the reason for
  // the refusal and not a lack of data.
  const Case cases[] = {
      {"magic", spoiled(3, 'X')},
      {"version byte", spoiled(8, '1')},
      {"width over the limit", testing::EncodeMsk0(16385, 1, Bytes(16385, 1))},
      {"more values than the stream holds", spoiled(11, 0x40)},
      {"truncated stream", Bytes(valid.begin(), valid.end() - 1)},
      {"truncated header", Bytes(valid.begin(), valid.begin() + 13)},
  };
  for (const Case& c : cases) {
    MaskImage mask;
    // A valid mask is loaded first, so the last check shows that the refused file released it.
    ASSERT_TRUE(DecodeMsk0(mask, valid));
    EXPECT_FALSE(DecodeMsk0(mask, c.file)) << c.name;
    EXPECT_FALSE(IsLoaded(mask)) << c.name;
  }
}

TEST(LoadMsk0, KeepsTheWholePathOfWholeFilesOnly) {
  testing::TempFolder folder;
  const Bytes file = CountingMask();
  Bytes archive(7, 0);
  testing::Append(archive, file);
  ASSERT_TRUE(platform::WriteFileAtomically(folder / "m.msk", file));
  ASSERT_TRUE(platform::WriteFileAtomically(folder / "msk.dat", archive));
  MaskImage mask;
  ASSERT_TRUE(LoadMsk0(mask, folder / "m.msk", 0, 0));
  // A mask keeps the full path, where a picture surface keeps just the file name.
  EXPECT_EQ(mask.name, (folder / "m.msk").string());
  // The entry starts after seven filler bytes, and reading part of a file clears the name left by
  // the previous load.
  ASSERT_TRUE(LoadMsk0(mask, folder / "msk.dat", 7, static_cast<std::uint32_t>(file.size())));
  EXPECT_TRUE(mask.name.empty());
  // The bottom left value is index 0; reading 0 and not 255 also shows that the mask holds values.
  EXPECT_EQ(GetMaskImageValueClamped(mask, 0, 9), 0);
  EXPECT_FALSE(LoadMsk0File(mask, folder / "missing.msk"));
  EXPECT_FALSE(IsLoaded(mask));
}

}  // namespace
}  // namespace ruvo
