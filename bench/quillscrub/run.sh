#!/usr/bin/env bash
# Times quillscrub against `wc -l` (output to /dev/null) and against `cat > FILE` (output
# to a file) on the same generated dump of valid tile records with bodies of 5 to 20 KB,
# and reports quillscrub's peak memory on a small and a large dump. quillscrub -fo also
# syncs its file to disk before renaming it into place, which `cat > FILE` does not, so
# the run also times `cat > FILE; sync FILE`, the floor of a file written to stay.
#   bench/quillscrub/run.sh [build folder, default build/release] [dump size in MB, default 1100]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
megabytes=${2:-1100}
bin=$build/bin
[ -x "$bin/quillscrub" ] && [ -x "$bin/make_tile_dump" ] ||
  { echo "run.sh: no quillscrub in $bin; build it first (bash scripts/build.sh release)" >&2; exit 2; }
[ -x /usr/bin/time ] || bash "$root/scripts/setup.sh"

max_body=20000
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Writes a dump of about $1 MB: a record of a 12.5 KB body on average takes 25 KB of hex.
make_dump() {
  "$bin/make_tile_dump" --records $(( $1 * 1000000 / 25100 )) --min-body 5000 --max-body $max_body \
    --seed 1 --meta > "$2"
}

# Prints the best wall time in seconds of three runs of the command.
best_time() {
  local best="" start end t
  for _ in 1 2 3; do
    start=$(date +%s%N); "$@" > /dev/null; end=$(date +%s%N)
    t=$(( end - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# Prints the peak resident memory in KiB of quillscrub cleaning $1 into $2.
peak_kib() {
  /usr/bin/time -f "%M" -o "$tmp/rss" "$bin/quillscrub" -fi "$1" -fo "$2" 2> /dev/null
  cat "$tmp/rss"
}

make_dump "$megabytes" "$tmp/dump.txt"
make_dump 50 "$tmp/small.txt"
bytes=$(stat -c %s "$tmp/dump.txt")
cat "$tmp/dump.txt" > /dev/null   # both programs read from the page cache

copy() { cat "$tmp/dump.txt" > "$tmp/copy.txt"; }
copy_sync() { cat "$tmp/dump.txt" > "$tmp/copy.txt" && sync "$tmp/copy.txt"; }

wc_s=$(best_time wc -l "$tmp/dump.txt")
cat_s=$(best_time copy)
sync_s=$(best_time copy_sync)
rm -f "$tmp/copy.txt"
null_s=$(best_time "$bin/quillscrub" -fi "$tmp/dump.txt" -fo /dev/null)
file_s=$(best_time "$bin/quillscrub" -fi "$tmp/dump.txt" -fo "$tmp/clean.txt")
cmp -s "$tmp/dump.txt" "$tmp/clean.txt" || { echo "run.sh: the clean dump differs from the valid input" >&2; exit 1; }
big_kib=$(peak_kib "$tmp/dump.txt" /dev/null)
small_kib=$(peak_kib "$tmp/small.txt" /dev/null)

awk -v bytes="$bytes" -v wc="$wc_s" -v cat="$cat_s" -v sync="$sync_s" -v null="$null_s" -v file="$file_s" -v big="$big_kib" \
    -v small="$small_kib" -v body="$max_body" 'BEGIN {
  printf "dump:                      %.2f GB, bodies 5-20 KB\n", bytes / 1e9
  printf "wc -l:                     %.3f s  (%.2f GB/s)\n", wc, bytes / wc / 1e9
  printf "quillscrub -fo /dev/null:  %.3f s  (%.2f GB/s)  ratio to wc -l: %.2f\n", null, bytes / null / 1e9, null / wc
  printf "cat > file (write floor):  %.3f s  (%.2f GB/s)\n", cat, bytes / cat / 1e9
  printf "cat > file; sync file:     %.3f s  (%.2f GB/s)\n", sync, bytes / sync / 1e9
  printf "quillscrub -fo file:       %.3f s  (%.2f GB/s)  ratio to cat > file: %.2f, to cat; sync: %.2f\n",
         file, bytes / file / 1e9, file / cat, file / sync
  printf "peak memory:               %.1f MiB (50 MB dump: %.1f MiB); largest record %.1f KiB\n",
         big / 1024, small / 1024, (body + 40) / 1024
}'
