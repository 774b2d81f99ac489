/*
 * Codes a stream as repeat and literal runs in one pass from left to right. Short repeats stay in
 * a pending literal stretch, which is written out just before the next long repeat or at the end.
 */
#include "common/run_length.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian_writer.h"

namespace ruvo::tools {
namespace {

// A repeat run of this many elements or more is cheaper than carrying them in a literal run.
constexpr std::size_t kShortestRepeat = 3;

}  // namespace

// The bytes 5 7 7 7 7 2 with element size 1 give 0x8001 5, 0x0004 7, 0x8001 2. Empty input appends
// nothing; elementSize is a divisor and must not be zero.
void AppendRuns(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> elements,
                std::size_t elementSize) {
  LittleEndianWriter writer(out);
  const std::size_t count = elements.size() / elementSize;
  auto element = [&](std::size_t i) { return elements.data() + i * elementSize; };
  auto repeatsAt = [&](std::size_t i) {
    std::size_t n = 1;
    while (i + n < count && n < kMaxRunLength &&
           std::memcmp(element(i + n), element(i), elementSize) == 0) {
      ++n;
    }
    return n;
  };
  std::size_t literalStart = 0;
  auto flushLiteral = [&](std::size_t end) {
    // A literal stretch longer than kMaxRunLength is split, since the count has only 15 bits.
    while (literalStart < end) {
      const std::size_t n = std::min(end - literalStart, kMaxRunLength);
      writer.U16(static_cast<std::uint16_t>(0x8000 | n));
      writer.Bytes(elements.subspan(literalStart * elementSize, n * elementSize));
      literalStart += n;
    }
  };
  std::size_t i = 0;
  while (i < count) {
    const std::size_t repeat = repeatsAt(i);
    if (repeat < kShortestRepeat) {
      // Nothing is written yet: literalStart stays behind, so these elements join the pending
      // literals.
      i += repeat;
      continue;
    }
    flushLiteral(i);
    writer.U16(static_cast<std::uint16_t>(repeat));
    writer.Bytes(elements.subspan(i * elementSize, elementSize));
    i += repeat;
    literalStart = i;
  }
  flushLiteral(count);
}

}  // namespace ruvo::tools
