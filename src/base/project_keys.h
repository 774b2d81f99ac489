// This program's own keys: how scenario strings, scenario key fields, the configured key code, the
// debug ini's unlock key and the heads of "RUVOCG01" payloads are scrambled. The runtime and the
// authoring tools share this one header; docs/formats.md writes the same rules down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ruvo::keys {

// Inline string operands and label names: every byte XOR-ed with this key (the terminator is
// stored as the key itself).
constexpr std::uint8_t kStringKey = 0xA3;

// Scenario key field: byte i (terminator included) is XOR-ed with this mask; decoding is the same
// XOR.
constexpr std::uint8_t KeyFieldMask(std::size_t i) {
  return static_cast<std::uint8_t>(0x5D + 13 * i);
}

// Start-up adjustment of the configured key code, in place: byte i is XOR-ed with a value of 1..15
// that depends on the lengths of the game id and of the key code. A byte that would become 0 stays.
constexpr std::uint8_t AdjustKeyCodeByte(std::uint8_t b, std::size_t i, std::size_t gameIdLength,
                                         std::size_t keyCodeLength) {
  const auto x = static_cast<std::uint8_t>(b ^ ((gameIdLength * 3 + keyCodeLength + i) % 15 + 1));
  return x == 0 ? b : x;
}

// The debug ini's DebugKey is transformed byte by byte with this rule and then compared with the
// adjusted key code. The rule is its own inverse, so a tool writes DebugKey =
// DebugKeyByte(adjusted).
constexpr std::uint8_t DebugKeyByte(std::uint8_t b) {
  const auto x = static_cast<std::uint8_t>(b ^ 0x17);
  return x == 0 ? b : x;
}

// "RUVOCG01" payloads: the first 25 bytes (all when shorter) are XOR-ed with a stream derived from
// the payload's length. Scrambling and unscrambling are the same operation.
constexpr std::size_t kCg01ScrambledHead = 25;
inline void ScrambleCg01Head(std::span<std::uint8_t> payload) {
  std::uint32_t state = static_cast<std::uint32_t>(payload.size()) * 0x9E3779B1u + 0x7F4A7C15u;
  const std::size_t n = payload.size() < kCg01ScrambledHead ? payload.size() : kCg01ScrambledHead;
  for (std::size_t i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    payload[i] ^= static_cast<std::uint8_t>(state >> 24);
  }
}

}  // namespace ruvo::keys
