#!/usr/bin/env bash
# The quillscan benchmark: makes a cache of FILES tile files (80% of them recorded in a
# verification database written by the sqlite3 tool), then times `quillscan --format csv`
# against `find ROOT -type f -printf '%s %T@ %p\n'` on the same tree, both with warm caches,
# and checks that quillscan's totals equal what the generator recorded.
#   usage: bench/quillscan/run.sh [BUILD_DIR] [FILES] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
files=${2:-100000}
runs=${3:-5}
bin=$build/bin
for tool in "$bin/quillscan" "$bin/quillverify" "$bin/quillscan_make_cache" sqlite3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run.sh: missing $tool (build first)" >&2; exit 2; }
done

source "$root/bench/quillscan/scan_cache.sh"
make_scan_cache "$files"

# The same scan with no database: what the walk, the file tests and the output cost alone.
scan_nodb() {
  (cd "$work" && "$bin/quillscan" --db "$work/none/x.db3" --ignore-unavailable --format csv "$cache")
}
list() { find "$cache" -type f -printf '%s %T@ %p\n'; }

# The wall time of one run of a function, in nanoseconds.
time_of() {
  local start end
  start=$(date +%s%N); "$1" >/dev/null; end=$(date +%s%N)
  echo $((end - start))
}

scan >"$work/scan.csv"; list >/dev/null  # warm the caches
# The contenders take turns in every round, so that a change in the machine's load falls on
# all of them; each keeps its best round.
find_ns=0 scan_ns=0 nodb_ns=0
for _ in $(seq "$runs"); do
  t=$(time_of list); if [ "$find_ns" -eq 0 ] || [ "$t" -lt "$find_ns" ]; then find_ns=$t; fi
  t=$(time_of scan); if [ "$scan_ns" -eq 0 ] || [ "$t" -lt "$scan_ns" ]; then scan_ns=$t; fi
  t=$(time_of scan_nodb); if [ "$nodb_ns" -eq 0 ] || [ "$t" -lt "$nodb_ns" ]; then nodb_ns=$t; fi
done

rows=$(($(wc -l <"$work/scan.csv") - 1))  # the header; csv holds no totals
rss_kb=$(cd "$work" && /usr/bin/time -f %M "$bin/quillscan" --db "$db" --format csv "$cache" 2>&1 >/dev/null | tail -1)
base_kb=$(cd "$work" && /usr/bin/time -f %M "$bin/quillscan" --db "$db" --format csv "$work/empty" 2>&1 >/dev/null | tail -1)

expected_size=$(sed -n 1p "$work/expected.txt")
expected_counts=$(sed -n 2p "$work/expected.txt")
totals=$(cd "$work" && "$bin/quillscan" --db "$db" --format json "$cache" | tail -1)
got_counts=$(grep -o '"CountsText":"[^"]*"' <<<"$totals" | cut -d'"' -f4)
got_size=$(grep -o '"Size":[0-9-]\+' <<<"$totals" | cut -d: -f2)

awk -v f="$find_ns" -v s="$scan_ns" -v z="$nodb_ns" -v n="$files" -v rows="$rows" -v rss="$rss_kb" -v base="$base_kb" 'BEGIN {
  printf "files:            %d tile files, %d rows listed\n", n, rows
  printf "find:             %.3f s\n", f / 1e9
  printf "quillscan csv:    %.3f s (%.2f us per file)\n", s / 1e9, s / 1e3 / n
  printf "ratio:            %.2f (target at most 1.5)\n", s / f
  printf "without database: %.3f s (ratio %.2f): the store adds %.2f us per file to the wall time\n",
         z / 1e9, z / f, (s - z) / 1e3 / n
  printf "peak memory:      %d KiB, empty scan %d KiB, %.0f bytes per row above it (target under 200)\n",
         rss, base, (rss - base) * 1024 / (rows > 0 ? rows : 1)
}'
if [ "$got_counts" != "$expected_counts" ] || [ "$got_size" != "$expected_size" ]; then
  echo "totals differ: quillscan '$got_counts' size $got_size, generator '$expected_counts' size $expected_size" >&2
  exit 1
fi
echo "totals:           $got_counts, size $got_size bytes: as recorded"
