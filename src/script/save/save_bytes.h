// The byte streams of the save files: a writer that appends little-endian fields to a buffer and a
// reader that takes them from a file's bytes. The reader never reads past the end: a short read
// marks it failed and yields zeros, so a damaged file is found by one test at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bgr_color.h"
#include "platform/window.h"

namespace ruvo {

class SaveWriter {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v);
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void U32(std::uint32_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v);
  void F64(double v);
  void Bytes(std::span<const std::uint8_t> data);
  void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // A fixed field of `size` bytes: the text cut at a character boundary so that a terminating zero
  // fits, then zeros.
  void Text(std::string_view text, std::size_t size);
  // Overwrites bytes already written (a size that is known only later).
  void PatchU32(std::size_t offset, std::uint32_t v);

  std::size_t Size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& View() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class SaveReader {
 public:
  explicit SaveReader(std::span<const std::uint8_t> bytes, std::size_t start = 0)
      : bytes_(bytes),
        pos_(start <= bytes.size() ? start : bytes.size()),
        ok_(start <= bytes.size()) {}

  std::uint8_t U8();
  std::uint16_t U16();
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32();
  double F64();
  // The next `count` bytes; empty (and failed) when fewer remain.
  std::span<const std::uint8_t> Take(std::size_t count);
  // A fixed text field: the bytes up to its first zero (all of them when it has none).
  std::string Text(std::size_t size);
  void Skip(std::size_t count) { Take(count); }
  // Marks the stream failed: a value was read whole but is out of range.
  void Fail() { ok_ = false; }

  bool Ok() const { return ok_; }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
  bool ok_;
};

// A rectangle as four i32 (left, top, right, bottom); a colour as three bytes blue, green, red.
void WriteRect(SaveWriter& out, const platform::Rect& r);
platform::Rect ReadRect(SaveReader& in);
void WriteColor(SaveWriter& out, const BgrColor& c);
BgrColor ReadColor(SaveReader& in);

}  // namespace ruvo
