#!/usr/bin/env bash
# Builds a release for /usr and makes the Debian packages with CPack, and the Windows
# build of quillscrub and its zip, quillscrub-VERSION-win64.zip (scripts/build-windows.sh):
#   scripts/package.sh [OUTPUT_DIR]     (default: the repository's folder)
# Prints the path of each package made, one a line. Where the cross compiler cannot be
# installed, the zip is left out and a line on standard error says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root}" && cd "${1:-$root}" && pwd)
dir=$root/build/package

# Makes the packages of build folder $1 with CPack generator $2, copies those named *.$3
# to the output folder and prints their paths.
make_packages() {
  local package
  rm -rf "$1/packages"
  (cd "$1" && cpack -G "$2" -B "$1/packages" >&2)
  for package in "$1"/packages/*."$3"; do
    cp "$package" "$out/"
    echo "$out/$(basename "$package")"
  done
}

"$root/scripts/setup.sh"
# Debian's build flags (hardening included), for the Debian build alone; CMake reads them
# on the first configure.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DQUILL_BUILD_TESTS=OFF -DQUILL_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "${QUILL_JOBS:-$(nproc)}" >&2
make_packages "$dir" DEB deb

if ! "$root/scripts/setup.sh" windows >/dev/null 2>&1; then
  echo "package.sh: no Windows zip: the mingw-w64 cross compiler cannot be installed here" >&2
  exit 0
fi
make_packages "$(dirname "$("$root/scripts/build-windows.sh" | tail -n 1)")" ZIP zip
