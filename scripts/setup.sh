#!/usr/bin/env bash
# Installs the Debian packages the build, the tools and the tests need (idempotent):
#   scripts/setup.sh [windows]
# With "windows", those of the Windows build instead: CMake, CLI11, the mingw-w64 cross
# compiler, zlib for Windows, and wine, which runs the result here.
set -euo pipefail
packages=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          libcli11-dev libsqlite3-dev sqlite3 zlib1g-dev libdeflate-dev libdb5.3-dev db5.3-util
          libpng-dev libjpeg62-turbo-dev libwebp-dev libgif-dev pngcheck jpeginfo webp gdal-bin
          qt6-base-dev libgl-dev xvfb xauth openbox fonts-dejavu-core time
          dpkg-dev lintian librsvg2-bin man-db groff-base bash-completion
          desktop-file-utils strace)
if [ "${1:-}" = windows ]; then
  packages=(cmake ninja-build libcli11-dev g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
