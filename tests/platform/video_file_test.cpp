/*
 * Encodes small clips in memory, opens them and checks what the decoder gives back: the number,
 * times and colours of the pictures and the length of the sound. DecodeAll is the shared driver.
 * It steps sound and pictures in turn until both report their end, and the tests compare its
 * record with the clip's known length and colours. Other tests cover input that must be refused
 * with a reason, files cut short, and the conversion of the current picture, which needs a
 * successful NextPicture first.
 */
#include "platform/video_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/game_files.h"
#include "support/temp_folder.h"
#include "support/test_videos.h"

namespace ruvo::platform {
namespace {

using testing::kClipColours;
using testing::NearVideoColour;

// Asked for when a clip is opened; dividing a count of sound frames by it gives seconds.
constexpr std::uint32_t kRate = 44'100;

struct DecodedClip {
  std::vector<double> pictureTimes;
  std::vector<std::uint32_t> centreColours;  // of each picture, converted to 32 x 24
  std::size_t soundFrames = 0;
};

// Every picture and every block of sound, in the order a player asks for them.
DecodedClip DecodeAll(VideoFile& file) {
  DecodedClip clip;
  XrgbPicture small(32, 24);
  // A file without sound starts with its sound already ended, otherwise the loop would wait for an
  // end that it never asks for.
  bool picturesEnded = false, soundEnded = !file.Info().hasSound;
  // The guard turns a decoder that never reports its end into a failed expectation after 100,000
  // rounds instead of a test that hangs.
  for (int guard = 0; guard < 100'000 && !(picturesEnded && soundEnded); ++guard) {
    if (!soundEnded) {
      const Decoded sound = file.NextSound();
      if (sound == Decoded::End) soundEnded = true;
      // The block holds two values per sound frame, left and right, so 2,048 values count as 1,024
      // frames.
      if (sound == Decoded::Yes) clip.soundFrames += file.Sound().size() / 2;
    }
    if (!picturesEnded) {
      // Only End stops the pictures; any other answer is recorded as a picture with its time and
      // colour.
      if (file.NextPicture() == Decoded::End) {
        picturesEnded = true;
        continue;
      }
      clip.pictureTimes.push_back(file.PictureTime());
      EXPECT_TRUE(file.ConvertPicture(small));
      clip.centreColours.push_back(small.At(16, 16) & 0xFFFFFF);
    }
  }
  EXPECT_TRUE(picturesEnded && soundEnded) << "decoding did not end";
  return clip;
}

// A failed open is reported here with its reason but does not end the test, so callers assert on
// the null pointer before they use it.
std::unique_ptr<VideoFile> OpenClip(const tools::Bytes& bytes, std::uint32_t rate = kRate) {
  std::string error;
  std::unique_ptr<VideoFile> file = VideoFile::OpenBytes(bytes, rate, error);
  EXPECT_NE(file, nullptr) << error;
  return file;
}

TEST(VideoFile, TwoSecondsGiveEveryPictureInTimeAndTheirSound) {
  const std::unique_ptr<VideoFile> file = OpenClip(testing::TwoSecondClip());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Info().width, 160);
  EXPECT_EQ(file->Info().height, 120);
  EXPECT_TRUE(file->Info().hasSound);
  EXPECT_NEAR(file->Info().frameSeconds, 1.0 / 30, 1e-6);
  const DecodedClip clip = DecodeAll(*file);
  ASSERT_EQ(clip.pictureTimes.size(), 60u);
  for (std::size_t i = 0; i < clip.pictureTimes.size(); ++i) {
    EXPECT_NEAR(clip.pictureTimes[i], static_cast<double>(i) / 30, 0.02) << i;
    // The colour changes after each second: pictures 0 to 29 have the first colour, 30 to 59 the
    // second.
    EXPECT_TRUE(NearVideoColour(clip.centreColours[i], kClipColours[i / 30]))
        << i << ": " << std::hex << clip.centreColours[i];
  }
  // The tone is as long as the pictures (the last block of the coder may run over).
  EXPECT_NEAR(static_cast<double>(clip.soundFrames) / kRate, 2.0, 0.1);
}

TEST(VideoFile, WithoutASoundRateOnlyThePicturesAreDecoded) {
  // A rate of 0 asks for no sound, although the clip carries a tone.
  const std::unique_ptr<VideoFile> file = OpenClip(testing::TwoSecondClip(), 0);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->Info().hasSound);
  EXPECT_EQ(file->NextSound(), Decoded::End);
  EXPECT_EQ(DecodeAll(*file).pictureTimes.size(), 60u);
}

TEST(VideoFile, ContainersAndCodecsAGameMayCarry) {
  const struct {
    const char* container;
    const char* videoCodec;
    const char* soundCodec;
  } cases[] = {
      {"mpeg", "mpeg2video", "mp2"},
      {"avi", "mpeg4", "mp2"},
      {"asf", "wmv2", "wmav2"},
      {"mp4", "libx264", "aac"},
      {"matroska", "libvpx", "libvorbis"},
  };
  for (const auto& c : cases) {
    // The encoders depend on how the codec library was built, so a pair that is not there is
    // passed over rather than failed.
    if (!tools::HasVideoEncoder(c.videoCodec) || !tools::HasVideoEncoder(c.soundCodec)) continue;
    tools::TestVideoSpec spec = testing::ClipSpec(64, 48, 1);
    spec.container = c.container;
    spec.videoCodec = c.videoCodec;
    spec.soundCodec = c.soundCodec;
    const std::unique_ptr<VideoFile> file = OpenClip(tools::EncodeTestVideo(spec));
    ASSERT_NE(file, nullptr) << c.container;
    EXPECT_TRUE(file->Info().hasSound) << c.container;
    const DecodedClip clip = DecodeAll(*file);
    // One second at 30 pictures a second.
    EXPECT_EQ(clip.pictureTimes.size(), 30u) << c.container;
    ASSERT_FALSE(clip.centreColours.empty());
    EXPECT_TRUE(NearVideoColour(clip.centreColours.back(), kClipColours[0])) << c.container;
    // Half a second of sound is enough here, since codecs differ in how much they add or drop at
    // the ends.
    EXPECT_GT(clip.soundFrames, kRate / 2) << c.container;
  }
}

// A file cut off while it downloaded or copied: what is there plays, then it ends.
TEST(VideoFile, AFileCutInTheMiddleEndsWhereItsDataEnds) {
  tools::TestVideoSpec silent = testing::ClipSpec(160, 120, 2);
  // Without sound the bytes are nearly all pictures, so the share of bytes kept is close to the
  // share of pictures kept.
  silent.sound = false;
  const tools::Bytes whole = tools::EncodeTestVideo(silent);
  for (const double kept : {0.5, 0.1}) {
    tools::Bytes cut = whole;
    cut.resize(static_cast<std::size_t>(static_cast<double>(cut.size()) * kept));
    std::string error;
    const std::unique_ptr<VideoFile> file = VideoFile::OpenBytes(cut, kRate, error);
    ASSERT_NE(file, nullptr) << kept << ": " << error;
    const DecodedClip clip = DecodeAll(*file);
    // The bounds allow a fifth of the clip either way: with half the bytes kept, more than 18 and
    // fewer than 42 of the 60 pictures.
    EXPECT_LT(clip.pictureTimes.size(), 60 * (kept + 0.2)) << kept;
    EXPECT_GT(clip.pictureTimes.size(), 60 * (kept - 0.2)) << kept;
  }
}

TEST(VideoFile, BytesThatAreNoVideoAreRefusedWithAReason) {
  tools::Bytes scrambled = testing::TwoSecondClip();
  // Changing every seventh byte spreads the damage over the headers and the coded data alike.
  for (std::size_t i = 0; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
  // The WAV entry gives its length of 16, because the zero bytes inside the literal would
  // otherwise end the string after its fifth character.
  const std::vector<std::pair<const char*, tools::Bytes>> cases = {
      {"empty", {}},
      {"text", testing::BytesOf("This is no video at all, only a line of text.\n")},
      {"wav sound", testing::BytesOf(std::string("RIFF\x24\0\0\0WAVEfmt ", 16))},
      {"scrambled", scrambled},
  };
  for (const auto& [name, bytes] : cases) {
    std::string error;
    const std::unique_ptr<VideoFile> file = VideoFile::OpenBytes(bytes, kRate, error);
    if (file != nullptr) {
      // A container with enough left intact to open still has to end.
      DecodeAll(*file);
      continue;
    }
    EXPECT_FALSE(error.empty()) << name;
  }
}

// A missing file, a folder and a named pipe (which would wait for a writer) are no video files.
TEST(VideoFile, OnlyARegularFileIsRead) {
  testing::TempFolder temp;
  std::filesystem::create_directory(temp / "folder.mpg");
  ASSERT_EQ(mkfifo((temp / "pipe.mpg").c_str(), 0600), 0);
  for (const char* name : {"none.mpg", "folder.mpg", "pipe.mpg"}) {
    std::string error;
    EXPECT_EQ(VideoFile::Open(temp / name, kRate, error), nullptr) << name;
    EXPECT_EQ(error, "cannot be read") << name;
  }
  // The same folder and file extension with a real clip opens, so the refusals above come from the
  // kind of file.
  testing::WriteBytes(temp / "clip.mpg", testing::TwoSecondClip());
  std::string error;
  EXPECT_NE(VideoFile::Open(temp / "clip.mpg", kRate, error), nullptr) << error;
}

TEST(VideoFile, PicturesConvertToAnySize) {
  const std::unique_ptr<VideoFile> file = OpenClip(testing::TwoSecondClip());
  ASSERT_NE(file, nullptr);
  XrgbPicture unused(4, 4);
  EXPECT_FALSE(file->ConvertPicture(unused)) << "no picture decoded yet";
  ASSERT_EQ(file->NextPicture(), Decoded::Yes);
  EXPECT_EQ(file->PictureSize(), (Point{160, 120}));
  for (const Point size : {Point{160, 120}, Point{640, 480}, Point{7, 5}}) {
    XrgbPicture target(size.x, size.y);
    ASSERT_TRUE(file->ConvertPicture(target));
    // The bottom row is read because the white square stands at the top left.
    EXPECT_TRUE(NearVideoColour(target.At(size.x / 2, size.y - 1), kClipColours[0]))
        << size.x << " " << std::hex << target.At(size.x / 2, size.y - 1);
    // The moving square starts at the top left.
    if (size.x >= 160) {
      // Left out for 7 x 5, where pixel (1, 1) stands for source columns of about 23 to 45 and may
      // miss the square.
      EXPECT_TRUE(NearVideoColour(target.At(1, 1), 0xFFFFFF, 64)) << size.x;
    }
  }
}

}  // namespace
}  // namespace ruvo::platform
