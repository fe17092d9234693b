#!/usr/bin/env bash
# Builds a release for /usr and makes the Debian packages with CPack:
#   scripts/package.sh [OUTPUT_DIR]     (default: the repository's folder)
# Prints the path of each package made, one a line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root}" && cd "${1:-$root}" && pwd)
dir=$root/build/package
"$root/scripts/setup.sh"
# Debian's build flags (hardening included); CMake reads these on the first configure.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS CFLAGS LDFLAGS
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DQUILL_BUILD_TESTS=OFF -DQUILL_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "${QUILL_JOBS:-$(nproc)}" >&2
rm -rf "$dir/deb"
(cd "$dir" && cpack -G DEB -B "$dir/deb" >&2)
for deb in "$dir"/deb/*.deb; do
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
