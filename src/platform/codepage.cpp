/*
 * Converts text between the game code page, UTF-8 and UTF-32, and measures or cuts game text
 * without splitting two-byte characters. Code-page conversions go through an iconv Converter
 * chosen by code page and direction, while UTF-8 is decoded to UTF-32 by hand; game text reaches
 * UTF-32 by way of UTF-8. Overloads without a code page use the one GameCodePage settles on at its
 * first call. Bad input becomes a question mark in the iconv conversions and U+FFFD in the
 * hand-written decoder.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ruvo::platform {
namespace {

constexpr int kShiftJisCodePage = 932;
constexpr int kGbkCodePage = 936;
constexpr char32_t kReplacementChar = 0xFFFD;

// Any number other than 936 is treated as 932, as in ConverterFor and IsLeadByte.
const char* IconvName(int codePage) { return codePage == kGbkCodePage ? "CP936" : "CP932"; }

// One converter per thread, direction and code page: iconv descriptors carry shift state and must
// not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `input`; `skipInvalid` gives the length of the undecodable sequence at its start,
  // which becomes `replacement` in the output.
  template <typename SkipInvalid>
  std::string Convert(std::string_view input, std::string_view replacement,
                      SkipInvalid skipInvalid) {
    std::string out;
    // If iconv could not open the conversion, every input gives an empty string.
    if (handle_ == reinterpret_cast<iconv_t>(-1)) return out;
    // Puts the descriptor back into its initial state, since it is reused from one call to the
    // next.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      // iconv moves the input and output pointers even when it fails, so what it converted before
      // the failure is still appended below.
      const std::size_t rc = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, outPtr - buffer);
      if (rc != static_cast<std::size_t>(-1)) continue;
      // The buffer is full and has just been emptied into the result; the loop goes on from where
      // the input stopped.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut off at the end): replace it and go on.
      out.append(replacement);
      // At least one byte is skipped so that the loop ends, and never more than is left.
      const std::size_t skip = std::min(inLeft, std::max<std::size_t>(1, skipInvalid(in, inLeft)));
      in += skip;
      inLeft -= skip;
    }
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    // Writes out whatever the converter still holds back, such as a closing shift sequence.
    iconv(handle_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, outPtr - buffer);
    return out;
  }

 private:
  iconv_t handle_;
};

Converter& ConverterFor(int codePage, bool toUtf8) {
  // All four are opened on a thread's first call, whichever is wanted, and closed when the thread
  // ends, so the returned reference must not be handed to another thread.
  thread_local Converter sjisToUtf8("UTF-8", IconvName(kShiftJisCodePage));
  thread_local Converter utf8ToSjis(IconvName(kShiftJisCodePage), "UTF-8");
  thread_local Converter gbkToUtf8("UTF-8", IconvName(kGbkCodePage));
  thread_local Converter utf8ToGbk(IconvName(kGbkCodePage), "UTF-8");
  if (codePage == kGbkCodePage) return toUtf8 ? gbkToUtf8 : utf8ToGbk;
  return toUtf8 ? sjisToUtf8 : utf8ToSjis;
}

// Decodes the UTF-8 character at the start of `text` (size >= 1); a malformed sequence gives U+FFFD
// and the number of bytes it spans.
char32_t DecodeUtf8Char(const char* text, std::size_t size, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t expected = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  // 0xC0 and 0xC1 are left out because they could only start overlong forms; lead bytes above 0xF4
  // would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF)
    expected = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    expected = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    expected = 4;
  length = 1;
  if (expected == 0) return kReplacementChar;
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for lengths 2, 3 and 4. E3 81 82
  // starts with 3, goes to 0xC1 and ends as U+3042.
  char32_t code = lead & (0x7F >> expected);
  // Stops in front of the first byte that is no continuation, so that the caller decodes that byte
  // afresh.
  while (length < expected && length < size &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    code = (code << 6) | (text[length] & 0x3F);
    ++length;
  }
  // Rejects overlong forms: E0 80 80 would decode to 0, below the 0x800 a three-byte sequence must
  // reach.
  const char32_t smallest = expected == 2 ? 0x80 : expected == 3 ? 0x800 : 0x10000;
  if (length < expected || code < smallest || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return kReplacementChar;
  }
  return code;
}

// Also gives the length of a valid character that the code page lacks, so FromUtf8 replaces it
// with one question mark and not one per byte.
std::size_t Utf8CharLength(const char* text, std::size_t size) {
  std::size_t length = 1;
  DecodeUtf8Char(text, size, length);
  return length;
}

int ReadCodePageSetting() {
  const char* setting = std::getenv("RUVO_CODEPAGE");
  if (setting != nullptr && std::strcmp(setting, "936") == 0) return kGbkCodePage;
  return kShiftJisCodePage;
}

}  // namespace

int GameCodePage() {
  // Read once; changing the environment variable later has no effect.
  static const int codePage = ReadCodePageSetting();
  return codePage;
}

bool IsLeadByte(int codePage, std::uint8_t byte) {
  if (codePage == kGbkCodePage) return byte >= 0x81 && byte <= 0xFE;
  // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana.
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsLeadByte(std::uint8_t byte) { return IsLeadByte(GameCodePage(), byte); }

std::string ToUtf8(int codePage, std::string_view text) {
  return ConverterFor(codePage, true)
      .Convert(text, "?", [codePage](const char* at, std::size_t left) {
        // An undecodable pair is dropped whole and gives one question mark; a lead byte at the
        // very end counts alone.
        return IsLeadByte(codePage, static_cast<std::uint8_t>(*at)) && left >= 2 ? 2 : 1;
      });
}

std::string FromUtf8(int codePage, std::string_view utf8) {
  return ConverterFor(codePage, false).Convert(utf8, "?", Utf8CharLength);
}

std::string ToUtf8(std::string_view gameText) { return ToUtf8(GameCodePage(), gameText); }
std::string FromUtf8(std::string_view utf8) { return FromUtf8(GameCodePage(), utf8); }
std::u32string ToUtf32(std::string_view gameText) { return Utf8ToUtf32(ToUtf8(gameText)); }

std::u32string Utf8ToUtf32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    out.push_back(DecodeUtf8Char(utf8.data() + i, utf8.size() - i, length));
    // The decoder reports a length of at least 1 even for malformed input, so the loop always
    // advances.
    i += length;
  }
  return out;
}

std::optional<std::string> CodePageChar(char32_t character) {
  // Surrogates and values beyond U+10FFFF have no valid UTF-8 form; zero and U+FFFD are refused as
  // well.
  if (character == 0 || character == kReplacementChar || character > 0x10FFFF ||
      (character >= 0xD800 && character <= 0xDFFF)) {
    return std::nullopt;
  }
  char utf8[4];
  std::size_t length = 0;
  if (character < 0x80) {
    utf8[length++] = static_cast<char>(character);
  } else if (character < 0x800) {
    // The shift binds tighter than the OR, so the marker bits are added to the shifted value.
    utf8[length++] = static_cast<char>(0xC0 | character >> 6);
    utf8[length++] = static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    utf8[length++] = static_cast<char>(0xE0 | character >> 12);
    utf8[length++] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    utf8[length++] = static_cast<char>(0x80 | (character & 0x3F));
  } else {
    utf8[length++] = static_cast<char>(0xF0 | character >> 18);
    utf8[length++] = static_cast<char>(0x80 | (character >> 12 & 0x3F));
    utf8[length++] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    utf8[length++] = static_cast<char>(0x80 | (character & 0x3F));
  }
  std::string converted = FromUtf8(std::string_view(utf8, length));
  // A character the code page lacks comes out as the replacement question mark.
  if (converted.empty() || (converted == "?" && character != U'?')) return std::nullopt;
  return converted;
}

std::size_t CharCount(std::string_view gameText) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < gameText.size(); ++count) {
    // The bytes 82 A0 41 count as two characters; a lead byte with nothing after it counts as one.
    i += IsLeadByte(static_cast<std::uint8_t>(gameText[i])) && i + 1 < gameText.size() ? 2 : 1;
  }
  return count;
}

std::size_t PrefixAtCharBoundary(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();  // all of it fits
  // Walks from the start because a trail byte can have the value of a lead byte, so a boundary
  // cannot be found by looking back from the limit. The bytes 41 82 A0 with a limit of 2 give 1.
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length =
        IsLeadByte(static_cast<std::uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + length > maxBytes) break;
    end += length;
  }
  return end;
}

void CopyToField(char* field, std::size_t capacity, std::string_view text) {
  if (capacity == 0) return;
  // One byte is kept for the terminating zero.
  const std::size_t length = PrefixAtCharBoundary(text, capacity - 1);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (length > 0) std::memcpy(field, text.data(), length);
  // Clears the whole rest of the field, which ends the text and removes what a longer one left
  // behind.
  std::memset(field + length, 0, capacity - length);
}

}  // namespace ruvo::platform
