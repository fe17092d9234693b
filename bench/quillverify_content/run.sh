#!/usr/bin/env bash
# Benchmark of quillverify --content on 200 tile databases of 100 map tiles of 256 x 256
# each, half PNG and half JPEG:
#   bench/quillverify_content/run.sh [BUILD_DIR]          (default: build/release)
# Times `quillverify --all --content --jobs 1` (verification and recording) against the
# peers run once over the same bodies as files, the files that make_tile_dump put into the
# databases: `pngcheck -q */*.png` and `jpeginfo -c */*.jpg` (one process each), in the same run (target: at most 1.3 times the peers' time); then
# the speed-up of --jobs 2, 4 and one per core, and, where perf works, where the time of
# a --jobs 1 run goes. The tiles and the cache are generated once into $QUILL_BENCH_DIR
# (default: $TMPDIR/quillverify-content-bench) and reused; $QUILL_BENCH_FILES changes the
# file count, $QUILL_BENCH_REPEAT the rounds (the best time of each counts).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/take_turns.sh"
build=${1:-$root/build/release}
bin=$build/bin
data=${QUILL_BENCH_DIR:-${TMPDIR:-/tmp}/quillverify-content-bench}
count=${QUILL_BENCH_FILES:-200}
repeat=${QUILL_BENCH_REPEAT:-3}
tiles_per_file=100
for program in quillverify make_tile_dump quillverify_content_make_tiles; do
  [ -x "$bin/$program" ] || { echo "run.sh: $bin/$program is missing; build first" >&2; exit 1; }
done
for program in db5.3_load pngcheck jpeginfo; do
  command -v "$program" >/dev/null || { echo "run.sh: $program is missing (scripts/setup.sh)" >&2; exit 1; }
done

cache=$data/cache
bodies=$data/bodies
if [ "$(cat "$data/complete" 2>/dev/null)" != "$count" ]; then
  echo "Generating $count tile databases of $tiles_per_file tiles in $cache ..."
  rm -rf "$data"
  mkdir -p "$bodies"
  # File i holds the tiles i * 100 to i * 100 + 99, each body a file of its own.
  seq 0 $((count - 1)) | xargs -P "$(nproc)" -I{} sh -c '
    i={}; first=$((i * $4)); work=$1/$i
    mkdir -p "$work"
    "$3/quillverify_content_make_tiles" "$work" "$first" "$4"
    ls -d "$work"/* > "$work.list"
    file="$2/z11/$((i / 100))/$((i % 100))/$i.$i.sdb"
    mkdir -p "$(dirname "$file")"
    "$3/make_tile_dump" --records "$4" --bodies "$work.list" --meta | db5.3_load "$file"
  ' _ "$bodies" "$cache" "$bin" "$tiles_per_file"
  echo "$count" > "$data/complete"
fi
files=$(find "$cache" -name '*.sdb' | wc -l)
pngs=$(find "$bodies" -name '*.png' | wc -l)
jpgs=$(find "$bodies" -name '*.jpg' | wc -l)
echo "$files files, $(du -sm "$cache" | cut -f1) MB; bodies: $pngs PNG, $jpgs JPEG; $(nproc) cores"

peers() { (cd "$bodies" && pngcheck -q ./*/*.png && jpeginfo -c ./*/*.jpg); }
db=$data/bench.db3
quillverify_jobs() { "$bin/quillverify" --db "$db" --all --content --jobs "$1" "$cache"; }

rm -f "$db" "$db"-*
quillverify_jobs 1 >/dev/null  # makes the records and warms the page cache
peers >/dev/null || { echo "run.sh: a peer rejected a sound tile" >&2; exit 1; }

job_counts=(1 2 4)
[ "$(nproc)" -gt 4 ] && job_counts+=("$(nproc)")
contender() {
  if [ "$1" = peers ]; then peers >/dev/null; else quillverify_jobs "$1" >/dev/null; fi
}
take_turns "$repeat" contender peers "${job_counts[@]}"
per_file() { awk -v ns="${best[$1]}" -v n="$files" 'BEGIN { printf "%.2f", ns / 1e6 / n }'; }

printf '%-44s %8s s  %6s ms a file\n' "pngcheck -q *.png; jpeginfo -c *.jpg" "$(seconds peers)" "$(per_file peers)"
for jobs in "${job_counts[@]}"; do
  printf '%-44s %8s s  %6s ms a file\n' "quillverify --all --content --jobs $jobs" "$(seconds "$jobs")" "$(per_file "$jobs")"
done
awk -v peers="${best[peers]}" -v t1="${best[1]}" 'BEGIN {
  printf "quillverify --content --jobs 1 / peers: %.2f (target at most 1.3)\n", t1 / peers
}'
for jobs in "${job_counts[@]}"; do
  [ "$jobs" = 1 ] && continue
  awk -v jobs="$jobs" -v t1="${best[1]}" -v tn="${best[$jobs]}" 'BEGIN {
    printf "speed-up --jobs %d: %.2fx, %.2f x N\n", jobs, t1 / tn, t1 / tn / jobs
  }'
done

# Where the time of a --jobs 1 run goes, by library (the worker's and the main process's).
if command -v perf >/dev/null && perf record -q -o "$data/perf.data" -- true 2>/dev/null; then
  perf record -q -o "$data/perf.data" -- "$bin/quillverify" --db "$db" --all --content --jobs 1 "$cache" >/dev/null 2>&1
  echo "Where the time goes (perf, share of samples by library):"
  perf report -i "$data/perf.data" --sort dso --stdio 2>/dev/null | grep -E '^ +[0-9.]+%' | head -12
else
  echo "perf is not available here: no profile"
fi
