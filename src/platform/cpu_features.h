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

// The instruction sets a kernel with several forms can be given, each including the one before.
// Avx512 stands for AVX2 with the AVX-512 byte permutes, word shifts and masks on registers of any
// width (AVX-512 BW, VL and VBMI).
enum class VectorIsa : std::uint8_t { Scalar, Avx2, Avx512 };

inline VectorIsa BestVectorIsa() {
  static const VectorIsa best = !HasAvx2() ? VectorIsa::Scalar
                                : __builtin_cpu_supports("avx512bw") &&
                                        __builtin_cpu_supports("avx512vl") &&
                                        __builtin_cpu_supports("avx512vbmi")
                                    ? VectorIsa::Avx512
                                    : VectorIsa::Avx2;
  return best;
}

}  // namespace ruvo::platform
