#!/usr/bin/env bash
# The window's scan against quillscan's on the same cache of FILES tile files (80% of them
# recorded): both go through the shared scan code, so the window should take about as
# long, the list's one model reset included. Prints both times and the ratio, and checks
# that the window's totals are the ones the generator recorded.
#   usage: bench/quillview/scan.sh [BUILD_DIR] [FILES] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
files=${2:-100000}
runs=${3:-3}
bin=$build/bin
for tool in "$bin/quillscan" "$bin/quillverify" "$bin/quillscan_make_cache" "$bin/bench_quillview_scan" sqlite3; do
  command -v "$tool" >/dev/null || { echo "scan.sh: missing $tool (build first)" >&2; exit 2; }
done

source "$root/bench/quillscan/scan_cache.sh"
make_scan_cache "$files"
scan >/dev/null  # warm the caches
best=0
for _ in $(seq "$runs"); do
  start=$(date +%s%N); scan >/dev/null; end=$(date +%s%N)
  if [ "$best" -eq 0 ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
done
read -r window_s rows counts < <(cd "$work" && "$bin/bench_quillview_scan" "$cache" "$db" "$runs" 2>/dev/null)
awk -v q="$best" -v w="$window_s" -v n="$files" -v rows="$rows" 'BEGIN {
  printf "files:          %d tile files, %d rows listed\n", n, rows
  printf "quillscan csv:  %.3f s\n", q / 1e9
  printf "window scan:    %.3f s (%.2f us per file)\n", w, w * 1e6 / n
  printf "ratio:          %.2f (window / quillscan)\n", w * 1e9 / q
}'
expected=$(sed -n 2p "$work/expected.txt")
if [ "$counts" != "$expected" ]; then
  echo "totals differ: window '$counts', generator '$expected'" >&2
  exit 1
fi
echo "totals:         $counts: as recorded"
