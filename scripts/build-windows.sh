#!/usr/bin/env bash
# Cross-builds quillscrub for 64-bit Windows with mingw-w64 (cmake/Windows.cmake):
# build/windows/quillscrub.exe, one static executable that needs no DLL beside it.
# Installs what is missing first: the cross compiler, zlib for Windows, and wine, which
# runs it here. Prints the executable's path on the last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build/windows
"$root/scripts/setup.sh" windows
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/Toolchain-mingw-w64.cmake" >/dev/null
cmake --build "$dir" -j "${QUILL_JOBS:-$(nproc)}" >&2
echo "$dir/quillscrub.exe"
