// The processor features that the text scanners choose their fastest loop by, tested
// once per process.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define QUILL_HAVE_AVX2_PATH 1
#include <immintrin.h>
#define QUILL_TARGET_AVX2 __attribute__((target("avx2")))

// Returns true when the processor runs AVX2 instructions.
inline bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif
