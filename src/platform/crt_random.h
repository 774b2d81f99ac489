// The C runtime's pseudo-random generator as the games know it: x = x * 214013 + 2531011, each
// number (x >> 16) & 0x7FFF. One state for the whole process.
#pragma once

#include <cstdint>

namespace ruvo::platform {

constexpr int kRandomMax = 0x7FFF;

void SeedRandom(std::uint32_t seed);
// The next number, 0..kRandomMax.
int NextRandom();

}  // namespace ruvo::platform
