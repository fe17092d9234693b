// The heap bytes in use, by which the benchmarks measure memory per row.
#pragma once

#include <malloc.h>

#include <cstddef>

// Returns the heap bytes in use, small blocks and mapped ones.
inline size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
