/*
 * Copies stored bytes into an in-memory record as a table of field specs directs. The outer loop
 * walks fields and their elements, works out both addresses, and hands each element to a decoder
 * chosen by its kind. Numbers, colors and opaque bytes go through one bounded little-endian read,
 * while text has its own bounded copy.
 */
#include "script/stored_record.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/codepage.h"

namespace ruvo {
namespace {

std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> stored, std::size_t pos,
                               std::uint32_t size) {
  // Testing pos first keeps the subtraction from wrapping.
  if (pos < stored.size() && stored.size() - pos >= size) {  // the usual case: every byte is there
    const std::uint8_t* p = stored.data() + pos;
    switch (size) {
      case 1:
        return p[0];
      case 2:
        return p[0] | p[1] << 8;
      case 3:
        return p[0] | p[1] << 8 | p[2] << 16;
      default:
        // The top byte is widened before the shift because a promoted int would have its sign bit
        // reached by values from 0x80 up.
        return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
    }
  }
  std::uint32_t value = 0;
  for (std::uint32_t b = 0; b < size; ++b) {
    const std::size_t at = pos + b;
    // A number cut by the end keeps its low bytes: a lone 0x34 read as two bytes gives 0x0034.
    const std::uint32_t byte = at < stored.size() ? stored[at] : 0;
    value |= byte << (8 * b);
  }
  return value;
}

template <class T>
void StoreValue(std::byte* member, T value) {
  // sizeof value decides how many bytes are written, so T must be as wide as the member; memcpy
  // also needs no alignment of the byte pointer.
  std::memcpy(member, &value, sizeof value);
}

void DecodeText(std::span<const std::uint8_t> stored, std::size_t pos, std::uint32_t size,
                std::byte* member) {
  std::string_view text = "";  // never a null pointer, even when nothing is stored
  if (pos < stored.size()) {
    const std::size_t available = std::min<std::size_t>(size, stored.size() - pos);
    const auto* begin = reinterpret_cast<const char*>(stored.data() + pos);
    // The search for the NUL stops at the field's end or the data's end, whichever comes first, so
    // unterminated text is not read into the next field.
    text = std::string_view(begin, strnlen(begin, available));
  }
  platform::CopyToField(reinterpret_cast<char*>(member), size, text);
}

void DecodeElement(const FieldSpec& spec, std::span<const std::uint8_t> stored, std::size_t pos,
                   std::byte* member) {
  switch (spec.kind) {
    case FieldKind::U8:
      StoreValue(member, static_cast<std::uint8_t>(ReadLittleEndian(stored, pos, 1)));
      break;
    case FieldKind::U16:
      StoreValue(member, static_cast<std::uint16_t>(ReadLittleEndian(stored, pos, 2)));
      break;
    case FieldKind::I16:
      StoreValue(member, static_cast<std::int16_t>(ReadLittleEndian(stored, pos, 2)));
      break;
    case FieldKind::U32:
      StoreValue(member, ReadLittleEndian(stored, pos, 4));
      break;
    case FieldKind::I32:
      StoreValue(member, static_cast<std::int32_t>(ReadLittleEndian(stored, pos, 4)));
      break;
    case FieldKind::Color: {
      // The first stored byte becomes the lowest: 10 20 30 in hex reads as 0x302010 and is split
      // back into 0x10, 0x20, 0x30.
      const std::uint32_t bgr = ReadLittleEndian(stored, pos, 3);
      StoreValue(member,
                 BgrColor{static_cast<std::uint8_t>(bgr), static_cast<std::uint8_t>(bgr >> 8),
                          static_cast<std::uint8_t>(bgr >> 16)});
      break;
    }
    case FieldKind::Bytes:
      // Reading byte by byte lets a field that straddles the end keep what is there and get zeros
      // for the rest.
      for (std::uint32_t b = 0; b < spec.size; ++b) {
        StoreValue(member + b, static_cast<std::uint8_t>(ReadLittleEndian(stored, pos + b, 1)));
      }
      break;
    case FieldKind::Text:
      DecodeText(stored, pos, spec.size, member);
      break;
  }
}

}  // namespace

// The match is exact and array fields carry no index in the table: "fontSlots.height" is found,
// "fontSlots[0].height" is not. The result points into the caller's table.
const FieldSpec* FindFieldSpec(std::span<const FieldSpec> fields, std::string_view name) {
  for (const FieldSpec& spec : fields) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

void DecodeStoredFields(std::span<const FieldSpec> fields, std::span<const std::uint8_t> stored,
                        std::byte* record) {
  for (const FieldSpec& spec : fields) {
    for (std::uint32_t i = 0; i < spec.count; ++i) {
      // Stored and in-memory strides are independent. Element 2 of a field at offset 4244 with
      // stride 28 is read from 4300, while its target follows the record's own array spacing.
      DecodeElement(spec, stored, spec.offset + std::size_t{i} * spec.stride,
                    record + spec.memberOffset + std::size_t{i} * spec.memberStride);
    }
  }
}

}  // namespace ruvo
