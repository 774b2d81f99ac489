/*
 * Turns numbers, text, rectangles and colours into bytes and back. On the way out wider integers
 * are split into narrower ones, low part first, until single bytes are appended to one buffer. On
 * the way in the scalar and text reads go through Take, which checks the length, moves the
 * position and holds the failed state. Once that state is set, later reads yield zeros or empty
 * text, so callers can read a whole block and test once.
 */
#include "script/save/save_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/codepage.h"

namespace ruvo {

void SaveWriter::U16(std::uint16_t v) {
  U8(static_cast<std::uint8_t>(v));
  U8(static_cast<std::uint8_t>(v >> 8));
}

void SaveWriter::U32(std::uint32_t v) {
  U16(static_cast<std::uint16_t>(v));
  U16(static_cast<std::uint16_t>(v >> 16));
}

void SaveWriter::F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }

void SaveWriter::F64(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  U32(static_cast<std::uint32_t>(bits));
  U32(static_cast<std::uint32_t>(bits >> 32));
}

void SaveWriter::Bytes(std::span<const std::uint8_t> data) {
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void SaveWriter::Text(std::string_view text, std::size_t size) {
  if (size == 0) return;
  // The field is built zero-filled at full size, so the text's length does not change how many
  // bytes are added.
  std::vector<char> field(size, '\0');
  platform::CopyToField(field.data(), size, text);
  const auto* p = reinterpret_cast<const std::uint8_t*>(field.data());
  bytes_.insert(bytes_.end(), p, p + size);
}

void SaveWriter::PatchU32(std::size_t offset, std::uint32_t v) {
  // The four bytes must already have been written: the offset is not checked against the buffer.
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::span<const std::uint8_t> SaveReader::Take(std::size_t count) {
  // Compared by subtraction because pos_ stays within the size, whereas pos_ + count could wrap
  // for a huge count.
  if (!ok_ || count > bytes_.size() - pos_) {
    ok_ = false;
    return {};
  }
  const auto part = bytes_.subspan(pos_, count);
  pos_ += count;
  return part;
}

std::uint8_t SaveReader::U8() {
  const auto p = Take(1);
  return p.empty() ? 0 : p[0];
}

std::uint16_t SaveReader::U16() {
  const auto p = Take(2);
  return p.empty() ? 0 : static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t SaveReader::U32() {
  const auto p = Take(4);
  if (p.empty()) return 0;
  return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

float SaveReader::F32() { return std::bit_cast<float>(U32()); }

double SaveReader::F64() {
  // Two statements fix the order of the reads; inside one expression the high half might be taken
  // first.
  const std::uint64_t low = U32();
  const std::uint64_t high = U32();
  return std::bit_cast<double>(low | high << 32);
}

std::string SaveReader::Text(std::size_t size) {
  const auto p = Take(size);
  if (p.empty()) return {};
  const auto* chars = reinterpret_cast<const char*>(p.data());
  return std::string(chars, strnlen(chars, p.size()));
}

void WriteRect(SaveWriter& out, const platform::Rect& r) {
  for (const std::int32_t v : {r.left, r.top, r.right, r.bottom}) out.I32(v);
}

platform::Rect ReadRect(SaveReader& in) {
  platform::Rect r;
  for (std::int32_t* v : {&r.left, &r.top, &r.right, &r.bottom}) *v = in.I32();
  return r;
}

void WriteColor(SaveWriter& out, const BgrColor& c) {
  for (const std::uint8_t v : {c.blue, c.green, c.red}) out.U8(v);
}

BgrColor ReadColor(SaveReader& in) {
  BgrColor c;
  for (std::uint8_t* v : {&c.blue, &c.green, &c.red}) *v = in.U8();
  return c;
}

}  // namespace ruvo
