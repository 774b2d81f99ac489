// Declarative layouts of records kept in files. One table per record names every stored field with
// its offset, size, kind and element count, and says where the field lives in the in-memory record.
// The runtime decodes records field by field from these tables; the authoring tools address the
// stored bytes by the same field names, so each layout is written down once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/bgr_color.h"

namespace ruvo {

enum class FieldKind : std::uint8_t {
  U8,
  U16,
  I16,
  U32,
  I32,
  Text,   // char[size]: a NUL-terminated string in the game code page
  Bytes,  // u8[size]: opaque bytes
  Color,  // BgrColor
};

struct FieldSpec {
  std::string_view name;  // as written in text descriptions; array elements are name[i]
  std::uint32_t offset;   // of element 0 within the stored record
  std::uint32_t size;     // stored bytes of one element
  FieldKind kind;
  std::uint32_t count;       // elements; 1 for a plain field
  std::uint32_t stride;      // stored bytes from one element to the next
  std::size_t memberOffset;  // of element 0 within the in-memory record
  std::size_t memberStride;  // in-memory bytes from one element to the next
};

template <class T>
consteval FieldKind KindOfMember() {
  constexpr bool isArray = std::is_array_v<T> && std::rank_v<T> == 1;
  using Element = std::remove_extent_t<T>;
  if constexpr (isArray && std::is_same_v<Element, char>) {
    return FieldKind::Text;
  } else if constexpr (isArray && std::is_same_v<Element, std::uint8_t>) {
    return FieldKind::Bytes;
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    return FieldKind::U8;
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    return FieldKind::U16;
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    return FieldKind::I16;
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return FieldKind::U32;
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return FieldKind::I32;
  } else {
    static_assert(std::is_same_v<T, BgrColor>, "member type has no stored field kind");
    return FieldKind::Color;
  }
}

// The stored size and kind of a field follow from its in-memory type, so they cannot disagree.
template <class Member>
consteval FieldSpec MakeFieldSpec(std::string_view name, std::uint32_t offset,
                                  std::size_t memberOffset, std::uint32_t count = 1,
                                  std::uint32_t stride = 0, std::size_t memberStride = 0) {
  constexpr auto size = static_cast<std::uint32_t>(sizeof(Member));
  return FieldSpec{.name = name,
                   .offset = offset,
                   .size = size,
                   .kind = KindOfMember<Member>(),
                   .count = count,
                   .stride = count > 1 ? stride : size,
                   .memberOffset = memberOffset,
                   .memberStride = count > 1 ? memberStride : sizeof(Member)};
}

// A plain field: RUVO_STORED_FIELD(Record, exitScript.seen, 3194).
#define RUVO_STORED_FIELD(Record, member, storedOffset)                                 \
  ::ruvo::MakeFieldSpec<std::remove_cvref_t<decltype(std::declval<Record&>().member)>>( \
      #member, storedOffset, offsetof(Record, member))

// One field of every element of an array member: RUVO_STORED_ARRAY(Record, fontSlots, .height,
// 4244, 28) is fontSlots[i].height; RUVO_STORED_ARRAY(Record, charNames, , 5644, 50) is
// charNames[i].
#define RUVO_STORED_ARRAY(Record, array, element, storedOffset, storedStride)                     \
  ::ruvo::MakeFieldSpec<std::remove_cvref_t<decltype(std::declval<Record&>().array[0] element)>>( \
      #array #element, storedOffset, offsetof(Record, array[0] element),                          \
      static_cast<std::uint32_t>(std::extent_v<decltype(Record::array)>), storedStride,           \
      sizeof(std::declval<Record&>().array[0]))

constexpr std::uint32_t StoredSizeOfKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::U8:
      return 1;
    case FieldKind::U16:
    case FieldKind::I16:
      return 2;
    case FieldKind::U32:
    case FieldKind::I32:
      return 4;
    case FieldKind::Color:
      return 3;
    case FieldKind::Text:
    case FieldKind::Bytes:
      return 0;  // any size
  }
  return 0;
}

// Every element lies inside the stored record and inside the in-memory record, no two stored
// elements overlap, integer kinds have their natural sizes and names are unique.
template <std::size_t StoredSize, class Record>
consteval bool LayoutIsSound(std::span<const FieldSpec> fields) {
  std::array<bool, StoredSize> used{};
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const FieldSpec& spec = fields[f];
    if (spec.count == 0 || spec.size == 0 || spec.stride < spec.size) return false;
    const std::uint32_t natural = StoredSizeOfKind(spec.kind);
    if (natural != 0 && natural != spec.size) return false;
    for (std::size_t g = 0; g < f; ++g) {
      if (fields[g].name == spec.name) return false;
    }
    if (spec.memberOffset + (spec.count - 1) * spec.memberStride + spec.size > sizeof(Record)) {
      return false;
    }
    for (std::uint32_t i = 0; i < spec.count; ++i) {
      const std::size_t start = spec.offset + std::size_t{i} * spec.stride;
      if (start + spec.size > StoredSize) return false;
      for (std::size_t b = start; b < start + spec.size; ++b) {
        if (used[b]) return false;
        used[b] = true;
      }
    }
  }
  return true;
}

const FieldSpec* FindFieldSpec(std::span<const FieldSpec> fields, std::string_view name);

// Decodes every field from `stored` (little-endian) into the record at `record`. Bytes past the end
// of `stored` read as zero, so a short record leaves the rest of its fields zero. Text fields are
// cut at a character boundary so that they always end with a NUL inside their field.
void DecodeStoredFields(std::span<const FieldSpec> fields, std::span<const std::uint8_t> stored,
                        std::byte* record);

template <class Record>
void DecodeStoredRecord(std::span<const FieldSpec> fields, std::span<const std::uint8_t> stored,
                        Record& record) {
  static_assert(std::is_standard_layout_v<Record> && std::is_trivially_copyable_v<Record>);
  DecodeStoredFields(fields, stored, reinterpret_cast<std::byte*>(&record));
}

}  // namespace ruvo
