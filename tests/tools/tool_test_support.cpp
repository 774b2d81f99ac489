/*
 * Runs a tool program as a child process, builds PNG inputs for tests, and takes picture files
 * apart again so that their contents can be compared value by value. ReadCg00 reads its header
 * fields with ReadLe and hands the rest to DecodeRuns, whose consumed count tells where the next
 * stream starts. ReadCg01 unscrambles its payloads and passes them to DecodePngBytes. Mismatches
 * are recorded as gtest failures and not returned, so a result may be partial once the test has
 * failed.
 */
#include "tools/tool_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/project_keys.h"

extern char** environ;

namespace ruvo::tools::test {

// The exit code stays -1 when the program can't be started or is ended by a signal, which keeps
// those cases apart from the codes 0 to 255 a tool returns itself. A second run with the same name
// and folder overwrites the earlier stderr capture.
ToolRun RunToolProgram(const std::string& name, const std::vector<std::string>& args,
                       const TempFolder& scratch) {
  const std::string program = std::string(RUVO_BINARY_DIR) + "/" + name;
  const std::string errorFile = (scratch / (name + ".stderr")).string();
  // argv borrows the characters of `program` and `args`, so both must stay unchanged until
  // posix_spawn has returned.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 is redirected in the child only; the test's own stderr is left as it was.
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  ToolRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // The tool has to end before its stderr file is read below, or the capture could be cut short.
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  const Bytes errors = ReadBytes(errorFile);
  run.errors.assign(errors.begin(), errors.end());
  return run;
}

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void WritePng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
              int channels, std::span<const std::uint8_t> pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = channels == 1 ? PNG_FORMAT_GRAY : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng that the rows are packed, so `pixels` must hold width * height
  // * channels bytes.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
      << image.message;
}

namespace {

// libpng hands over its output piece by piece; the io pointer is the `out` that WriteRows
// registers.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Needed because a null flush callback makes libpng use its own, which takes the io pointer for a
// FILE.
void FlushNothing(png_structp) {}

// libpng reports errors by longjmp: this frame holds nothing with a destructor.
bool WriteRows(png_structp png, png_infop info, Bytes* out, const PngLayout& layout,
               png_bytepp rows) {
  // setjmp gives 0 on the first pass. A libpng error in a call below jumps back here with another
  // value, and the caller gets false with `out` possibly half filled.
  if (setjmp(png_jmpbuf(png))) return false;
  const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                             PNG_COLOR_TYPE_RGB_ALPHA};
  png_set_write_fn(png, out, AppendToBytes, FlushNothing);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bits,
               colourTypes[layout.channels - 1], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (layout.gamma > 0) png_set_gAMA(png, info, layout.gamma);
  if (layout.transparent >= 0) {
    const auto key = static_cast<png_uint_16>(layout.transparent);
    // The key fills red, green, blue and grey alike, and libpng uses those that fit the colour
    // type: 200 means grey 200 or the colour 200, 200, 200.
    png_color_16 colour{0, key, key, key, key};
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

void WritePngSamples(const std::filesystem::path& path, const PngLayout& layout,
                     std::span<const std::uint16_t> samples) {
  ASSERT_TRUE(layout.bits == 8 || layout.bits == 16);
  ASSERT_TRUE(layout.channels >= 1 && layout.channels <= 4);
  const std::size_t rowSamples = std::size_t{layout.width} * layout.channels;
  ASSERT_EQ(samples.size(), rowSamples * layout.height);
  Bytes stored;  // big-endian, as PNG keeps 16-bit samples
  for (const std::uint16_t sample : samples) {
    // 0x1234 is stored as 12 34 at 16 bits, and as 34 alone at 8 bits.
    if (layout.bits == 16) stored.push_back(static_cast<std::uint8_t>(sample >> 8));
    stored.push_back(static_cast<std::uint8_t>(sample));
  }
  // Row pointers are taken only when `stored` is complete, since another push_back could move its
  // buffer. An RGB row 5 pixels wide has 15 samples, so at 16 bits the rows start 30 bytes apart.
  std::vector<png_bytep> rows;
  for (std::uint32_t y = 0; y < layout.height; ++y)
    rows.push_back(stored.data() + y * rowSamples * (layout.bits / 8));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Bytes out;
  const bool written = WriteRows(png, info, &out, layout, rows.data());
  // Freed before the assertion, which leaves the function when it fails.
  png_destroy_write_struct(&png, &info);
  ASSERT_TRUE(written);
  WriteBytes(path, out);
}

DecodedPng DecodePngBytes(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  DecodedPng decoded;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << "payload is not a PNG: " << image.message;
    return decoded;
  }
  // The format must be set before PNG_IMAGE_SIZE, which derives the buffer size from it: a 4 by 2
  // picture needs 24 bytes, whatever colour type the file has.
  image.format = PNG_FORMAT_RGB;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr))
      << image.message;
  png_image_free(&image);
  return decoded;
}

// `size` is at most 4, as the result has 32 bits, and the caller makes sure that the bytes exist.
// The bytes 34 12 read with size 2 give 0x1234.
std::uint32_t ReadLe(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int b = 0; b < size; ++b) value |= std::uint32_t{bytes[at + b]} << (8 * b);
  return value;
}

Bytes DecodeRuns(std::span<const std::uint8_t> stream, std::size_t elementSize, std::size_t count,
                 std::size_t& consumed) {
  Bytes out;
  std::size_t at = 0;
  while (out.size() < count * elementSize) {
    if (at + 2 > stream.size()) {
      ADD_FAILURE() << "stream ends after " << out.size() / elementSize << " elements";
      break;
    }
    // The low 15 bits are an element count. With the top bit set, that many separate elements
    // follow; without it, one element follows and is repeated. For 3-byte elements, 0x8002 takes 6
    // data bytes and yields 6, while 0x0004 takes 3 and yields 12.
    const std::uint32_t code = ReadLe(stream, at, 2);
    at += 2;
    const std::size_t n = code & 0x7FFF;
    const std::size_t dataBytes = (code & 0x8000) ? n * elementSize : elementSize;
    // A zero count, data beyond the stream and a run that overshoots `count` are refused before
    // anything is copied.
    if (n == 0 || at + dataBytes > stream.size() ||
        out.size() + n * elementSize > count * elementSize) {
      // `at` is already past the code, so 2 is taken off to name the byte where the run began.
      ADD_FAILURE() << "bad run at stream byte " << at - 2;
      break;
    }
    for (std::size_t i = 0; i < ((code & 0x8000) ? 1 : n); ++i) {
      out.insert(out.end(), stream.begin() + at, stream.begin() + at + dataBytes);
    }
    at += dataBytes;
  }
  consumed = at;
  return out;
}

Cg00Contents ReadCg00(const Bytes& file) {
  Cg00Contents c;
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "RUVOCG00");
  EXPECT_EQ(ReadLe(file, 8, 4), 0u);   // origin
  EXPECT_EQ(ReadLe(file, 16, 4), 0u);  // overhangX
  EXPECT_EQ(ReadLe(file, 20, 4), 0u);  // overhangY
  EXPECT_EQ(ReadLe(file, 32, 4), 0u);
  EXPECT_EQ(ReadLe(file, 36, 4), 0u);
  c.width = ReadLe(file, 12, 2);
  c.height = ReadLe(file, 14, 2);
  c.pixelPartSize = ReadLe(file, 24, 4);
  c.maskSize = ReadLe(file, 28, 4);
  // Adding width % 4 pads the row to a multiple of 4: width 5 gives 15 + 1 = 16.
  const std::uint32_t stride = 3 * c.width + c.width % 4;
  const std::uint32_t infoHeader[] = {40, c.width, c.height};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadLe(file, 40 + 4 * i, 4), infoHeader[i]);
  EXPECT_EQ(ReadLe(file, 52, 2), 1u);
  EXPECT_EQ(ReadLe(file, 54, 2), 24u);
  EXPECT_EQ(ReadLe(file, 56, 4), 0u);
  EXPECT_EQ(ReadLe(file, 60, 4), stride * c.height);
  const std::size_t pixels = std::size_t{c.width} * c.height;
  std::size_t used = 0;
  // The runs code bare pixels without row padding, so the count is width * height and not the
  // image size in the header.
  const Bytes bgr = DecodeRuns(std::span(file).subspan(80), 3, pixels, used);
  c.rgb.resize(bgr.size());
  for (std::size_t i = 0; i < pixels && i * 3 + 2 < bgr.size(); ++i) {
    // stored bottom row first; put it back top-down
    const std::size_t row = c.height - 1 - i / c.width;
    // In a picture 2 wide and 3 high, stored pixel 0 belongs to row 2 and goes to byte 12.
    const std::size_t at = (row * c.width + i % c.width) * 3;
    c.rgb[at] = bgr[i * 3 + 2];
    c.rgb[at + 1] = bgr[i * 3 + 1];
    c.rgb[at + 2] = bgr[i * 3];
  }
  std::size_t end = 80 + used;
  if (c.maskSize != 0) {
    std::size_t maskUsed = 0;
    const Bytes values = DecodeRuns(std::span(file).subspan(end), 1, c.maskSize, maskUsed);
    c.mask.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      c.mask[(c.height - 1 - i / c.width) * c.width + i % c.width] = values[i];
    }
    end += maskUsed;
  }
  // The header gives no coded length for either stream, so the bytes used are added up and must
  // meet the end of the file.
  EXPECT_EQ(end, file.size()) << "bytes after the streams";
  return c;
}

Cg01Contents ReadCg01(const Bytes& file) {
  Cg01Contents c;
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "RUVOCG01");
  const std::uint32_t pictureLength = ReadLe(file, 8, 4);
  c.maskLength = ReadLe(file, 12, 4);
  EXPECT_EQ(file.size(), 16u + pictureLength + c.maskLength);
  Bytes picture(file.begin() + 16, file.begin() + 16 + pictureLength);
  Bytes mask(file.begin() + 16 + pictureLength, file.end());
  // A plain PNG has these letters in bytes 1 to 3, so finding them means the writer left the head
  // as it was.
  EXPECT_NE(std::string(picture.begin() + 1, picture.begin() + 4), "PNG") << "head not scrambled";
  // The writer calls the same function, so a second pass has to bring the original bytes back. The
  // decoded rows stay in the file's order, upside down.
  keys::ScrambleCg01Head(picture);
  c.picture = DecodePngBytes(picture);
  if (c.maskLength != 0) {
    keys::ScrambleCg01Head(mask);
    c.mask = DecodePngBytes(mask);
  }
  return c;
}

}  // namespace ruvo::tools::test
