#!/usr/bin/env bash
# Benchmark of quillexport against copying the same tile files:
#   bench/quillexport/run.sh [BUILD_DIR]          (default: build/release)
# Times `quillexport --jobs <cores>` of a cache to an MBTiles file against `cp -r` of the
# cache to the same disk, in the same run (target: at most 2 times as long), and shows
# where the export's time goes (processor time of the main process and the workers, the
# final sync). The cache, $QUILL_BENCH_FILES files (default 200) of 256 tiles of 2 to
# 38 KB (about 5 MB a file, 1 GB in all), is generated once into $QUILL_BENCH_DIR
# (default: $TMPDIR/quillexport-bench) and reused; $QUILL_BENCH_REPEAT sets the rounds
# (the best time of each counts).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
bin=$build/bin
data=${QUILL_BENCH_DIR:-${TMPDIR:-/tmp}/quillexport-bench}
count=${QUILL_BENCH_FILES:-200}
repeat=${QUILL_BENCH_REPEAT:-3}
jobs=$(nproc)
for program in quillexport make_tile_dump; do
  [ -x "$bin/$program" ] || { echo "run.sh: $bin/$program is missing; build first" >&2; exit 1; }
done
command -v db5.3_load >/dev/null || { echo "run.sh: db5.3_load is missing (db5.3-util)" >&2; exit 1; }

cache=$data/cache
if [ "$(cat "$data/complete" 2>/dev/null)" != "$count" ]; then
  echo "Generating $count tile databases of 256 tiles in $cache ..."
  rm -rf "$data"
  mkdir -p "$data"
  # File i holds the 16 x 16 tiles of the i-th block in Z order of zoom level 12.
  seq 0 $((count - 1)) | xargs -P "$jobs" -I{} sh -c '
    i={}; file="$1/z13/$((i / 100))/$((i % 100))/$i.0.sdb"
    mkdir -p "$(dirname "$file")"
    "$2/make_tile_dump" --records 256 --first-tile $((i * 256)) --min-body 2000 --max-body 38000 \
      --seed "$i" --meta | db5.3_load "$file"
  ' _ "$cache" "$bin"
  echo "$count" > "$data/complete"
fi
echo "$(find "$cache" -name '*.sdb' | wc -l) files, $(du -sm "$cache" | cut -f1) MB, $jobs cores"

now() { date +%s%N; }
copy() { cp -r "$cache" "$data/copy"; }
copy_synced() { copy; find "$data/copy" -type f -exec sync {} +; }
export_mbtiles() { "$bin/quillexport" --jobs "$jobs" "$cache" "$data/out.mbtiles" >/dev/null; }
# Every timing starts alike: no copy and no export there, nothing of them left to write.
clean() { rm -rf "$data/copy" "$data/out.mbtiles"; sync -f "$data"; }

copy  # warms the page cache
export_mbtiles
declare -A best
for _ in $(seq 1 "$repeat"); do
  for name in copy copy_synced export_mbtiles; do
    clean
    start=$(now)
    "$name"
    took=$(( $(now) - start ))
    if [ -z "${best[$name]:-}" ] || [ "$took" -lt "${best[$name]}" ]; then best[$name]=$took; fi
  done
done
rm -rf "$data/copy"
seconds() { awk -v ns="${best[$1]}" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
printf '%-40s %8s s\n' "cp -r" "$(seconds copy)" "cp -r, then sync of every file" "$(seconds copy_synced)" \
  "quillexport --jobs $jobs (MBTiles)" "$(seconds export_mbtiles)"
echo "MBTiles file: $(du -m "$data/out.mbtiles" | cut -f1) MB"
awk -v c="$(seconds copy)" -v s="$(seconds copy_synced)" -v e="$(seconds export_mbtiles)" 'BEGIN {
  printf "quillexport vs cp -r: %.2f times as long (target at most 2)\n", e / c
  printf "quillexport vs cp -r and sync: %.2f times as long\n", e / s
}'
# Where the time goes: the processor time of the run (main process and workers) and the
# wall time; what is left of the wall time is waiting, mostly for the disk.
clean
/usr/bin/time -f '%e %U %S' "$bin/quillexport" --jobs "$jobs" "$cache" "$data/out.mbtiles" 2>&1 >/dev/null |
  tail -1 | awk '{ printf "one more run: %.2f s wall, %.2f s user, %.2f s system\n", $1, $2, $3 }'
