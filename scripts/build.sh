#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [release|sanitize|fuzz] [TARGET...]
# Builds only the targets named, else everything. Prints the build folder's path on the
# last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift $(( $# > 0 ? 1 : 0 ))
case "$kind" in
  release)  dir=$root/build/release;  flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  sanitize) dir=$root/build/sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DQUILL_SANITIZE=ON -DQUILL_BUILD_BENCH=OFF) ;;
  fuzz)     dir=$root/build/fuzz;     flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_FUZZ=ON -DQUILL_BUILD_TESTS=OFF
                                             -DQUILL_BUILD_BENCH=OFF -DQUILL_BUILD_GUI=OFF
                                             -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "build.sh: unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
targets=(); [ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$dir" -j "${QUILL_JOBS:-$(nproc)}" "${targets[@]}" >&2
echo "$dir"
