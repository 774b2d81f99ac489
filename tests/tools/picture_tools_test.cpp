// The picture, mask, frame-pack and archive tools as programs: their inputs, and malformed input
// giving an error that names the place and no output file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_test_support.h"

namespace ruvo::tools::test {
namespace {

// Writes a fixed set of small inputs into a scratch folder before each test. GoogleTest builds a
// new fixture per test, so the outputs of one test are not there for the next.
class PictureTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2 x 2: red, green over blue, white; alpha 0, 85, 170, 255.
    WritePng(folder / "rgba.png", 2, 2, 4,
             Bytes{255, 0, 0, 0, 0, 255, 0, 85, 0, 0, 255, 170, 255, 255, 255, 255});
    // Same colours as rgba.png, so both must give kRgb.
    WritePng(folder / "rgb.png", 2, 2, 3, Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    // rgb.png with an alpha channel in which every pixel is opaque.
    WritePng(folder / "opaque.png", 2, 2, 4,
             Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    // Four different values, so that a swapped row or column shows in the output.
    WritePng(folder / "grey.png", 2, 2, 1, Bytes{7, 8, 9, 10});
    // Three pixels in one row, to clash with the 2 x 2 pictures when used as a mask.
    WritePng(folder / "grey3.png", 3, 1, 1, Bytes{1, 2, 3});
    // The first pixel is grey (5, 5, 5) and the second is not (5, 6, 5), so an error has to name
    // pixel (1, 0) and not merely the file.
    WritePng(folder / "colour.png", 2, 1, 3, Bytes{5, 5, 5, 5, 6, 5});
    WriteText(folder / "garbage.png", "not a picture");
  }
  std::string At(const std::string& name) const { return (folder / name).string(); }
  ToolRun Run(const std::string& tool, const std::vector<std::string>& args) {
    return RunToolProgram(tool, args, folder);
  }
  TempFolder folder;
};

// The pixels of rgba.png, rgb.png and opaque.png once alpha is dropped, top row first.
const Bytes kRgb{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

TEST_F(PictureTools, MkcgTakesTheMaskFromTheMaskFileOrTheAlpha) {
  struct Case {
    std::vector<std::string> options;
    std::string input;
    Bytes mask;
  };
  // The second case shows that a mask file wins over the alpha channel: the input has alpha 0, 85,
  // 170, 255, yet 7, 8, 9, 10 is read back. An alpha channel that is opaque throughout counts as
  // no mask.
  const Case cases[] = {
      {{}, "rgba.png", {0, 85, 170, 255}},
      {{"--mask", At("grey.png")}, "rgba.png", {7, 8, 9, 10}},
      {{}, "rgb.png", {}},
      {{}, "opaque.png", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    // Options come before the input and output paths. The cases share out.cg, so the exit code is
    // asserted before the file is read; otherwise the result of the case before could be taken for
    // this one.
    args.insert(args.end(), {At(c.input), At("out.cg")});
    const ToolRun run = Run("ruvo-mkcg", args);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const Cg00Contents read = ReadCg00(ReadBytes(folder / "out.cg"));
    EXPECT_EQ(read.rgb, kRgb) << c.input;
    EXPECT_EQ(read.mask, c.mask) << c.input;
  }
}

TEST_F(PictureTools, MkcgWritesCg01WithTheAlphaAsMaskPicture) {
  ASSERT_EQ(Run("ruvo-mkcg", {"--cg01", At("rgba.png"), At("out.cg")}).exitCode, 0);
  const Cg01Contents read = ReadCg01(ReadBytes(folder / "out.cg"));
  // Stored upside down: the bottom row (blue, white) comes first.
  EXPECT_EQ(read.picture.rgb, (Bytes{0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));
  // The mask is a picture of three bytes per pixel, 2 x 2 x 3 = 12, and is stored upside down too.
  // Byte 2 lies in the first stored pixel, bottom left with alpha 170; byte 11 lies in the last,
  // top right with alpha 85.
  ASSERT_EQ(read.mask.rgb.size(), 12u);
  EXPECT_EQ(read.mask.rgb[2], 170);
  EXPECT_EQ(read.mask.rgb[11], 85);
  ASSERT_EQ(Run("ruvo-mkcg", {"--cg01", At("opaque.png"), At("out.cg")}).exitCode, 0);
  EXPECT_EQ(ReadCg01(ReadBytes(folder / "out.cg")).maskLength, 0u);
}

TEST_F(PictureTools, MkmaskStoresTheGreyValuesBottomRowFirst) {
  ASSERT_EQ(Run("ruvo-mkmask", {At("grey.png"), At("out.msk")}).exitCode, 0);
  const Bytes file = ReadBytes(folder / "out.msk");
  ASSERT_GT(file.size(), 14u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 9), "RUVOMSK00");
  std::size_t used = 0;
  // The coded values start after 14 bytes. The rows {7, 8} and {9, 10} come out swapped.
  EXPECT_EQ(DecodeRuns(std::span(file).subspan(14), 1, 4, used), (Bytes{9, 10, 7, 8}));
}

TEST_F(PictureTools, MkpackCodesPngFramesAndKeepsPictureFiles) {
  ASSERT_EQ(Run("ruvo-mkcg", {"--cg01", At("rgb.png"), At("frame.cg")}).exitCode, 0);
  const ToolRun run = Run("ruvo-mkpack", {"--loop-frame", "1", At("out.pak"),
                                          At("rgba.png") + ":100", At("frame.cg") + ":40"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const Bytes pack = ReadBytes(folder / "out.pak");
  ASSERT_EQ(ReadLe(pack, 4, 4), 2u);
  EXPECT_EQ(ReadLe(pack, 8, 4), 1u);
  // The pack opens with 12 bytes: the size of the frame table, the frame count and the loop frame.
  // Frame offsets count from the end of that table, hence 12 plus its size.
  const std::size_t data = 12 + ReadLe(pack, 0, 4);
  // Each table record has 12 bytes: offset, length and duration, four bytes each. For frame 1 they
  // are at 24, 28 and 32.
  const auto frame = [&](int i) {
    const std::size_t start = data + ReadLe(pack, 12 + 12 * i, 4);
    return Bytes(pack.begin() + start, pack.begin() + start + ReadLe(pack, 16 + 12 * i, 4));
  };
  EXPECT_EQ(ReadLe(pack, 20, 4), 100u);
  EXPECT_EQ(ReadLe(pack, 32, 4), 40u);
  // A PNG frame is coded as CG00 with its alpha as mask, while a frame that is already a picture
  // file goes in byte for byte.
  const Cg00Contents first = ReadCg00(frame(0));
  EXPECT_EQ(first.mask, (Bytes{0, 85, 170, 255}));
  EXPECT_EQ(frame(1), ReadBytes(folder / "frame.cg"));
}

TEST_F(PictureTools, MkarcNamesEntriesByFileNameInTheGameCodePage) {
  WriteText(folder / "テスト.txt", "abc");
  ASSERT_EQ(Run("ruvo-mkarc", {At("cg.dat"), At("grey.png"), At("テスト.txt")}).exitCode, 0);
  const Bytes archive = ReadBytes(folder / "cg.dat");
  // The archive starts with the size of its directory, which has 268 bytes per entry.
  ASSERT_EQ(ReadLe(archive, 0, 4), 2u * 268);
  EXPECT_STREQ(reinterpret_cast<const char*>(archive.data() + 4), "grey.png");
  EXPECT_STREQ(reinterpret_cast<const char*>(archive.data() + 4 + 268),
               "\x83\x65\x83\x58\x83\x67.txt");
  // An entry's data offset is at byte 260 of the entry and counts from the end of the directory,
  // here 4 + 536 = 540.
  const std::size_t at = 4 + 2 * 268 + ReadLe(archive, 4 + 268 + 260, 4);
  EXPECT_EQ(std::string(archive.begin() + at, archive.begin() + at + 3), "abc");
}

TEST_F(PictureTools, MalformedInputNamesThePlaceAndWritesNothing) {
  std::filesystem::create_directory(folder / "sub");
  // Shares its file name with the grey.png made in SetUp. Entries are named without their folder,
  // so the two collide in one archive.
  WriteText(folder / "sub" / "grey.png", "same name");
  const std::string out = At("out.bin");
  struct Case {
    std::string tool;
    std::vector<std::string> args;
    std::string message;
  };
  // Loop frames count from 0: with two frames 1 is the last valid number and 2 is refused.
  const Case cases[] = {
      {"ruvo-mkcg", {}, "usage: ruvo-mkcg"},
      {"ruvo-mkcg", {At("garbage.png"), out}, "garbage.png: not a readable PNG"},
      {"ruvo-mkcg", {At("missing.png"), out}, "missing.png: cannot be read"},
      {"ruvo-mkcg",
       {"--mask", At("grey3.png"), At("rgb.png"), out},
       "grey3.png: the mask is not the size"},
      {"ruvo-mkcg",
       {"--mask", At("colour.png"), At("rgb.png"), out},
       "colour.png: pixel (1, 0) is not grey"},
      {"ruvo-mkmask", {At("colour.png"), out}, "colour.png: pixel (1, 0) is not grey"},
      {"ruvo-mkpack", {out}, "usage: ruvo-mkpack"},
      {"ruvo-mkpack", {out, At("rgb.png")}, "rgb.png\": a frame is written FILE:MS"},
      {"ruvo-mkpack", {out, At("rgb.png") + ":1x"}, "\"1x\" is not a valid duration"},
      {"ruvo-mkpack",
       {out, At("garbage.png") + ":10"},
       "garbage.png: neither a picture file nor a PNG"},
      {"ruvo-mkpack",
       {"--loop-frame", "2", out, At("rgb.png") + ":10", At("rgb.png") + ":10"},
       "loop frame 2 is not below the frame count 2"},
      {"ruvo-mkarc",
       {out, At("grey.png"), At("sub/grey.png")},
       "\"grey.png\": the archive already holds"},
      {"ruvo-mkarc", {out, At("missing.png")}, "missing.png: cannot be read"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Run(c.tool, c.args);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.message << "\n" << run.errors;
    // The cases share one output path, so a file left behind by one case also fails the cases
    // after it.
    EXPECT_FALSE(std::filesystem::exists(out)) << c.message;
  }
}

}  // namespace
}  // namespace ruvo::tools::test
