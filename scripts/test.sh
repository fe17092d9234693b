#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build, the Windows
# build of quillscrub under wine, the Debian packages, the sanitizer build, and short fuzz
# runs. Each stage prints a heading and its result; its output goes to
# build/test-logs/STAGE.log, whose end is shown when it fails. The last line sums up every
# stage.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
logs=$root/build/test-logs
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen
# Qt wants a private runtime folder; without one it says so on every start.
XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quillmap-runtime.XXXXXX")
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
jobs=${QUILL_JOBS:-$(nproc)}
fuzz_seconds=${QUILL_FUZZ_SECONDS:-20}
summary=()

# stage NAME COMMAND...: runs the command with its output in NAME.log; stops the run,
# after the summary, when it fails.
stage() {
  local name=$1 start=$SECONDS
  shift
  printf '== %s\n' "$name"
  if "$@" >"$logs/$name.log" 2>&1; then
    summary+=("$name ok ($((SECONDS - start)) s)")
    printf '   ok (%d s)\n' $((SECONDS - start))
    return
  fi
  summary+=("$name FAILED")
  tail -n 60 "$logs/$name.log"
  printf '   FAILED; the whole output is in %s\n' "$logs/$name.log"
  finish 1
}

finish() {
  local IFS=';'
  printf 'test.sh: %s\n' "${summary[*]}"
  exit "$1"
}

build() { "$root/scripts/build.sh" "$1" | tail -n 1 >"$logs/$1.dir"; }
windows_tests() { "$root/scripts/test_windows.sh" "$(cat "$logs/release.dir")"; }
run_ctest() {
  (cd "$(cat "$logs/$1.dir")" && shift && "$@" ctest --output-on-failure -j "$jobs")
}

stage setup "$root/scripts/setup.sh"
stage format "$root/scripts/format.sh" --check
stage release-build build release
stage release-tests run_ctest release env
stage windows windows_tests
stage package "$root/scripts/test_package.sh"
stage sanitize-build build sanitize
stage sanitize-tests run_ctest sanitize env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
stage "fuzz-${fuzz_seconds}s-each" "$root/scripts/fuzz.sh" "$fuzz_seconds"
finish 0
