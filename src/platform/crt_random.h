// The C runtime's random generator as Windows has it: x = x * 214013 + 2531011, giving
// (x >> 16) & 0x7FFF. One generator for the whole process.
#pragma once

#include <cstdint>

namespace ruvo::platform {

void SeedRandom(std::uint32_t seed);
int Random();  // 0..32767

}  // namespace ruvo::platform
