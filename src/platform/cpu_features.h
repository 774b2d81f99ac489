// What the processor offers beyond the x86-64 baseline, for code with vector paths.
#pragma once

#include <cstdint>

namespace ruvo::platform {

inline bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// The widths of vector instructions a kernel can be given, narrowest first. Avx512 stands for
// 512-bit registers with byte and word operations and byte permutes (AVX-512 BW and VBMI).
enum class VectorWidth : std::uint8_t { Scalar, Avx2, Avx512 };

inline VectorWidth WidestVectors() {
  static const VectorWidth widest =
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")
          ? VectorWidth::Avx512
      : HasAvx2() ? VectorWidth::Avx2
                  : VectorWidth::Scalar;
  return widest;
}

}  // namespace ruvo::platform
