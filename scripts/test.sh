#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build, the sanitizer
# build, the Debian packages, and short fuzz runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/format.sh" --check
export QT_QPA_PLATFORM=offscreen
jobs=${QUILL_JOBS:-$(nproc)}
release=$("$root/scripts/build.sh" release | tail -n 1)
(cd "$release" && ctest --output-on-failure -j "$jobs")
"$root/scripts/test_package.sh"
sanitize=$("$root/scripts/build.sh" sanitize | tail -n 1)
(cd "$sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
"$root/scripts/fuzz.sh"
