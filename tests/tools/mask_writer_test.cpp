/*
 * Checks EncodeMsk0 by reading the head at fixed offsets and unpacking the values behind it with
 * DecodeRuns, then checks that oversized masks are refused.
 */
#include "common/mask_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/cg_header.h"
#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

TEST(Msk0Writer, HeadThenValuesBottomRowFirst) {
  const GreyPlane mask{3, 2, {1, 2, 3, 200, 200, 200}};
  const Bytes file = EncodeMsk0(mask, "test");
  ASSERT_GE(file.size(), 14u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 9), "RUVOMSK00");
  EXPECT_EQ(ReadLe(file, 10, 2), 3u);
  EXPECT_EQ(ReadLe(file, 12, 2), 2u);
  std::size_t used = 0;
  EXPECT_EQ(DecodeRuns(std::span(file).subspan(14), 1, 6, used), (Bytes{200, 200, 200, 1, 2, 3}));
  // The runs must use up the rest of the file, with no bytes left over.
  EXPECT_EQ(14 + used, file.size());
}

TEST(Msk0Writer, RefusesSizesTheRuntimeRefuses) {
  // A width of 0x10000 does not fit the two-byte field at offset 10.
  EXPECT_THROW(EncodeMsk0(GreyPlane{0x10000, 1, Bytes(0x10000)}, "wide.png"), ToolError);
  EXPECT_THROW(
      EncodeMsk0(GreyPlane{1, kMaxPictureSide + 1, Bytes(kMaxPictureSide + 1)}, "tall.png"),
      ToolError);
}

}  // namespace
}  // namespace ruvo::tools::test
