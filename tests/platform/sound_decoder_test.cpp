/*
 * Checks that WAV and Ogg Vorbis bytes decode to interleaved 16-bit samples with their rate and
 * channel count, and that malformed or overlong input gives no sound. WAV input is mostly
 * assembled in memory chunk by chunk, so a test controls the header fields, and goes to DecodeWav
 * or to DecodeSound, which takes either format. The OggDecoder tests encode their input with
 * oggenc as they run and skip where it is missing. Vorbis is lossy, so they check lengths and not
 * sample values, while the wide WAV formats are also compared sample by sample with sox.
 */
#include "platform/sound_decoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <limits>

#include "platform/files.h"
#include "support/file_text.h"
#include "support/programs.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace ruvo::platform {
namespace {

using testing::FormatChunk;
using testing::PutChunk;
using testing::PutLe;
using testing::RiffWave;

using ByteVector = std::vector<std::uint8_t>;

TEST(WavDecoder, SixteenBitStereoKeepsEverySample) {
  // The first four values are the neighbours of zero and both ends of the range. Six samples over
  // two channels make three frames.
  const std::vector<std::int16_t> samples = {0, -1, 32767, -32768, 1234, -4321};
  const std::optional<DecodedSound> sound = DecodeSound(testing::Pcm16Wav(22050, 2, samples));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->sampleRate, 22050u);
  EXPECT_EQ(sound->channelCount, 2);
  EXPECT_EQ(sound->samples, samples);
  EXPECT_EQ(sound->FrameCount(), 3u);
}

TEST(WavDecoder, EightBitSamplesAreUnsignedAroundTheMiddle) {
  ByteVector chunks;
  PutChunk(chunks, "LIST",
           {'x', 'y', 'z'});  // an odd-sized chunk before the format is skipped with its pad byte
  PutChunk(chunks, "fmt ", FormatChunk(1, 1, 8000, 8));
  PutChunk(chunks, "data", {0, 128, 255});
  const std::optional<DecodedSound> sound = DecodeWav(RiffWave(chunks));
  ASSERT_TRUE(sound);
  // A byte becomes (value - 128) * 256: 0 gives -32768, 128 gives 0 and 255 gives 127 * 256 =
  // 32512, so the top of the 16-bit range is not reached.
  EXPECT_EQ(sound->samples, (std::vector<std::int16_t>{-32768, 0, 32512}));
}

TEST(WavDecoder, ADataChunkLongerThanTheFileIsCutToWhatIsThere) {
  ByteVector chunks;
  PutChunk(chunks, "fmt ", FormatChunk(1, 1, 8000, 16));
  // Written by hand to declare a size that does not match the five bytes that follow. The size is
  // close to 2^32, so adding it to an offset in 32 bits would wrap around and seem to fit.
  chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
  PutLe(chunks, 0xFFFFFFF0u, 4);
  PutLe(chunks, 7, 2);
  PutLe(chunks, 9, 2);
  chunks.push_back(1);  // half a sample
  const std::optional<DecodedSound> sound = DecodeWav(RiffWave(chunks));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->samples, (std::vector<std::int16_t>{7, 9}));
}

// The default data is the 16-bit samples 1 and 2, a whole frame in mono or in stereo, so such a
// file can be rejected only for what its format chunk says.
ByteVector WithFormat(const ByteVector& format, const ByteVector& data = {1, 0, 2, 0}) {
  ByteVector chunks;
  PutChunk(chunks, "fmt ", format);
  PutChunk(chunks, "data", data);
  return RiffWave(chunks);
}

// Each sample as stored, and the 16-bit sample it must become; every case is tried with a plain
// and with an extensible format chunk.
TEST(WavDecoder, WideAndFloatSamplesRoundToTheNearest16BitValue) {
  const auto floatBytes = [](float value) {
    ByteVector bytes;
    PutLe(bytes, std::bit_cast<std::uint32_t>(value), 4);
    return bytes;
  };
  const auto doubleBytes = [](double value) {
    ByteVector bytes;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // WAV data is little-endian, so the low half goes first.
    PutLe(bytes, static_cast<std::uint32_t>(bits), 4);
    PutLe(bytes, static_cast<std::uint32_t>(bits >> 32), 4);
    return bytes;
  };
  // The expected value is the sample scaled to 16 bits, rounded to the nearest with halves going
  // up, then clipped. For 24 bits that is (value + 0x80) >> 8: 0x123480 gives 0x1235, 0xFFFF80 is
  // -128 and gives 0, and 0x7FFFFF would give 32768 and clips to 32767. Floats are multiplied by
  // 32768 first: 0.5 gives 16384, and 0.5 / 32768 is half a step and gives 1. Not a number gives
  // 0.
  const struct {
    const char* name;
    // The WAV format code: 1 is integer PCM, 3 is IEEE floating point.
    std::uint16_t format, bits;
    ByteVector sample;
    std::int16_t expected;
  } cases[] = {
      {"24-bit zero", 1, 24, {0, 0, 0}, 0},
      {"24-bit just under a half", 1, 24, {0x7F, 0, 0}, 0},
      {"24-bit half rounds up", 1, 24, {0x80, 0, 0}, 1},
      {"24-bit", 1, 24, {0x56, 0x34, 0x12}, 0x1234},
      {"24-bit rounded up", 1, 24, {0x80, 0x34, 0x12}, 0x1235},
      {"24-bit top clips", 1, 24, {0xFF, 0xFF, 0x7F}, 32767},
      {"24-bit bottom", 1, 24, {0, 0, 0x80}, -32768},
      {"24-bit minus a half", 1, 24, {0x80, 0xFF, 0xFF}, 0},
      {"24-bit under minus a half", 1, 24, {0x7F, 0xFF, 0xFF}, -1},
      {"32-bit", 1, 32, {0x78, 0x56, 0x34, 0x12}, 0x1234},
      {"32-bit rounded up", 1, 32, {0, 0xC0, 0x34, 0x12}, 0x1235},
      {"32-bit top clips", 1, 32, {0xFF, 0xFF, 0xFF, 0x7F}, 32767},
      {"32-bit bottom", 1, 32, {0, 0, 0, 0x80}, -32768},
      {"float half", 3, 32, floatBytes(0.5f), 16384},
      {"float minus a quarter", 3, 32, floatBytes(-0.25f), -8192},
      {"float one clips", 3, 32, floatBytes(1.0f), 32767},
      {"float minus one", 3, 32, floatBytes(-1.0f), -32768},
      {"float above one", 3, 32, floatBytes(3.0f), 32767},
      {"float below minus one", 3, 32, floatBytes(-3.0f), -32768},
      {"float half a step", 3, 32, floatBytes(0.5f / 32768), 1},
      {"float not a number", 3, 32, floatBytes(std::numeric_limits<float>::quiet_NaN()), 0},
      {"float infinity", 3, 32, floatBytes(std::numeric_limits<float>::infinity()), 32767},
      {"double half", 3, 64, doubleBytes(0.5), 16384},
      {"double minus 0.75", 3, 64, doubleBytes(-0.75), -24576},
  };
  for (const auto& c : cases) {
    // An extensible chunk carries the format code in its sub-format field, so both headers must
    // lead to the same conversion.
    for (const bool extensible : {false, true}) {
      const ByteVector format = extensible
                                    ? testing::ExtensibleFormatChunk(c.format, 1, 8000, c.bits)
                                    : FormatChunk(c.format, 1, 8000, c.bits);
      const std::optional<DecodedSound> sound = DecodeWav(WithFormat(format, c.sample));
      ASSERT_TRUE(sound) << c.name << (extensible ? " (extensible)" : "");
      EXPECT_EQ(sound->samples, std::vector<std::int16_t>{c.expected})
          << c.name << (extensible ? " (extensible)" : "");
    }
  }
}

// Files that sox writes in the wide formats decode to what sox itself makes of them in 16 bits
// (without dither).
TEST(WavDecoder, WideFormatsMatchSoxsSixteenBitConversion) {
  if (!testing::ProgramInstalled("sox")) GTEST_SKIP() << "sox is not installed";
  testing::TempFolder folder;
  const struct {
    const char* name;
    std::vector<std::string> format;
  } cases[] = {
      {"24-bit", {"-b", "24"}},
      {"24-bit plain header", {"-b", "24", "-t", "wavpcm"}},
      {"32-bit", {"-b", "32"}},
      {"32-bit float", {"-b", "32", "-e", "floating-point"}},
      {"64-bit float", {"-b", "64", "-e", "floating-point"}},
  };
  for (const auto& c : cases) {
    const std::string wide = (folder / "wide.wav").string();
    const std::string narrow = (folder / "narrow.wav").string();
    // With -n sox reads no input file and synth makes the sound. 0.05 s at 22050 Hz is 1102.5
    // frames, which comes out as the 1103 checked below.
    std::vector<std::string> make = {"sox", "-V1", "-n", "-r", "22050", "-c", "2"};
    make.insert(make.end(), c.format.begin(), c.format.end());
    // Two tones over the full range (the peaks clip) and a quiet one whose steps need rounding.
    make.insert(make.end(),
                {wide, "synth", "0.05", "sine", "440", "sine", "1000", "remix", "1", "2v0.001"});
    ASSERT_EQ(testing::RunProgram(make).exitCode, 0) << c.name;
    // -D turns off dither, whose random noise would make the two conversions differ in the lowest
    // bits.
    ASSERT_EQ(testing::RunProgram({"sox", "-D", "-V1", wide, "-b", "16", "-e", "signed-integer",
                                   "-t", "wavpcm", narrow})
                  .exitCode,
              0)
        << c.name;
    const std::optional<Bytes> wideBytes = ReadWholeFile(wide);
    const std::optional<Bytes> narrowBytes = ReadWholeFile(narrow);
    ASSERT_TRUE(wideBytes && narrowBytes) << c.name;
    const std::optional<DecodedSound> decoded = DecodeWav(*wideBytes);
    // The 16-bit file goes through the same decoder, which keeps 16-bit samples as they are, so
    // this side shows sox's own rounding.
    const std::optional<DecodedSound> expected = DecodeWav(*narrowBytes);
    ASSERT_TRUE(decoded) << c.name;
    ASSERT_TRUE(expected) << c.name;
    EXPECT_EQ(decoded->sampleRate, 22050u) << c.name;
    EXPECT_EQ(decoded->channelCount, 2) << c.name;
    EXPECT_EQ(decoded->FrameCount(), 1103u) << c.name;
    EXPECT_EQ(decoded->samples, expected->samples) << c.name;
  }
}

TEST(WavDecoder, MalformedFilesAreRejected) {
  ByteVector dataFirst;
  PutChunk(dataFirst, "data", {1, 0});
  PutChunk(dataFirst, "fmt ", FormatChunk(1, 1, 8000, 16));
  ByteVector hugeFormat = {'f', 'm', 't', ' ', 0xFF, 0xFF, 0xFF, 0xFF, 1, 0};
  ByteVector notWave = testing::ConstantWav(8000, 4, 1);
  // WAVE begins at byte 8, after RIFF and the four-byte size, so just the form type is wrong.
  notWave[8] = 'A';
  // Data sizes are picked to hit one rule at a time: five bytes fall one short of a 24-bit stereo
  // frame (2 * 3), two bytes are half of a 16-bit stereo frame, and the 64-bit integer row holds a
  // whole sample so that its width is what counts.
  const struct {
    const char* name;
    ByteVector bytes;
  } cases[] = {
      {"empty", {}},
      {"only the magic", {'R', 'I', 'F', 'F'}},
      {"not WAVE", notWave},
      {"float samples", WithFormat(FormatChunk(3, 1, 8000, 16))},
      {"three channels", WithFormat(FormatChunk(1, 3, 8000, 16))},
      {"no channels", WithFormat(FormatChunk(1, 0, 8000, 16))},
      {"12-bit samples", WithFormat(FormatChunk(1, 1, 8000, 12))},
      {"64-bit integer samples", WithFormat(FormatChunk(1, 1, 8000, 64), ByteVector(8, 1))},
      {"extensible chunk without its extension", WithFormat(FormatChunk(0xFFFE, 1, 8000, 16))},
      {"extensible chunk of an unknown sub-format", WithFormat([] {
         ByteVector format = testing::ExtensibleFormatChunk(1, 1, 8000, 16);
         // Changes the end of the sub-format identifier and leaves the format code at its start
         // alone, so a decoder that looked at the code alone would accept the file.
         format.back() ^= 1;
         return format;
       }())},
      {"extensible float of 16 bits", WithFormat(testing::ExtensibleFormatChunk(3, 1, 8000, 16))},
      {"less than one 24-bit frame", WithFormat(FormatChunk(1, 2, 8000, 24), {1, 2, 3, 4, 5})},
      {"rate 0", WithFormat(FormatChunk(1, 1, 0, 16))},
      {"absurd rate", WithFormat(FormatChunk(1, 1, 0x7FFFFFFF, 16))},
      {"short format chunk", WithFormat({1, 0, 1, 0})},
      {"no samples", WithFormat(FormatChunk(1, 2, 8000, 16), {1, 0})},
      {"data before format", RiffWave(dataFirst)},
      {"no data chunk", RiffWave([] {
         ByteVector chunks;
         PutChunk(chunks, "fmt ", FormatChunk(1, 1, 8000, 16));
         return chunks;
       }())},
      {"format chunk larger than the file", RiffWave(hugeFormat)},
      {"Ogg magic with junk", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeSound(c.bytes)) << c.name;
}

// An Ogg Vorbis file encoded at test time from a WAV.
class OggDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ProgramInstalled("oggenc"))
      GTEST_SKIP() << "oggenc (vorbis-tools) is not installed";
    std::vector<std::int16_t> samples;
    // 8820 interleaved samples are 4410 stereo frames, a tenth of a second. The values climb from
    // -15000 to 14700 in steps of 300 and start again every 100 samples.
    for (int i = 0; i < 2 * 4410; ++i)
      samples.push_back(static_cast<std::int16_t>((i % 100) * 300 - 15000));
    const ByteVector wav = testing::Pcm16Wav(44100, 2, samples);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // oggenc opens it.
    std::ofstream(folder_ / "in.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    const std::string out = (folder_ / "out.ogg").string();
    ASSERT_EQ(
        testing::RunProgram({"oggenc", "-Q", "-o", out, (folder_ / "in.wav").string()}).exitCode,
        0);
    const std::string text = testing::ReadText(out);
    ogg_.assign(text.begin(), text.end());
  }

  testing::TempFolder folder_;
  ByteVector ogg_;
};

TEST_F(OggDecoder, DecodesRateChannelsAndLength) {
  const std::optional<DecodedSound> sound = DecodeSound(ogg_);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->sampleRate, 44100u);
  EXPECT_EQ(sound->channelCount, 2);
  EXPECT_EQ(sound->FrameCount(), 4410u);
}

// Cut or damaged streams decode what is readable, or nothing; never more than the whole sound.
TEST_F(OggDecoder, DamagedFilesGiveAtMostTheirReadablePart) {
  ByteVector scrambled = ogg_;
  // The first third stays intact; after it every seventh byte is altered, and XOR with a nonzero
  // value changes each byte it touches.
  for (std::size_t i = scrambled.size() / 3; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
  const std::vector<ByteVector> damaged = {
      ByteVector(ogg_.begin(), ogg_.begin() + static_cast<std::ptrdiff_t>(ogg_.size() / 8)),
      ByteVector(ogg_.begin(), ogg_.begin() + static_cast<std::ptrdiff_t>(ogg_.size() / 2)),
      ByteVector(ogg_.begin(), ogg_.end() - 1),
      scrambled,
  };
  for (const ByteVector& bytes : damaged) {
    if (const std::optional<DecodedSound> sound = DecodeSound(bytes)) {
      EXPECT_LE(sound->FrameCount(), 4410u);
    }
  }
}

// Two streams one after the other (a chained file) play back to back.
TEST_F(OggDecoder, ChainedStreamsDecodeOneAfterTheOther) {
  const std::string out = (folder_ / "second.ogg").string();
  // Streams chained in one Ogg file need different serial numbers, so this one is given its own
  // with -s. It holds the same 4410 frames as the first, which makes 8820 in total.
  ASSERT_EQ(
      testing::RunProgram({"oggenc", "-Q", "-s", "4321", "-o", out, (folder_ / "in.wav").string()})
          .exitCode,
      0);
  const std::string second = testing::ReadText(out);
  ByteVector chained = ogg_;
  chained.insert(chained.end(), second.begin(), second.end());
  const std::optional<DecodedSound> sound = DecodeSound(chained);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->FrameCount(), 2u * 4410u);
}

// A decoded sound is held whole: one longer than the limit is refused rather than cut.
TEST_F(OggDecoder, SoundsLongerThanTheLimitAreRefused) {
  // The limit counts frames, not samples, and is inclusive: 4410 frames pass a limit of 4410 and
  // fail one of 4409. The WAV below has six samples in two channels, so three frames, which pass 3
  // and fail 2.
  EXPECT_TRUE(DecodeOggVorbis(ogg_, 4410));
  EXPECT_FALSE(DecodeOggVorbis(ogg_, 4409));
  const ByteVector wav = testing::Pcm16Wav(8000, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(DecodeWav(wav, 3));
  EXPECT_FALSE(DecodeWav(wav, 2));
}

// The sample game's song, made by sox with the build.
TEST(SoundDecoder, TheDemoSongDecodes) {
  const std::optional<Bytes> song =
      ReadWholeFile(Path(RUVO_BINARY_DIR) / "demo" / "bgm" / "bgm01.ogg");
  if (!song) GTEST_SKIP() << "the sample game was not built";
  const std::optional<DecodedSound> sound = DecodeSound(*song);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->sampleRate, 44100u);
  // Three seconds at 44100 Hz, 132300 frames exactly: the encoding may change sample values but
  // not the length.
  EXPECT_EQ(sound->FrameCount(), 3u * 44100u);
}

}  // namespace
}  // namespace ruvo::platform
