// What the processor offers beyond the x86-64 baseline, for code with vector paths.
#pragma once

namespace ruvo::platform {

inline bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace ruvo::platform
