#!/usr/bin/env bash
# Benchmark of quillrepair on damaged tile databases of about 1 MB each:
#   bench/quillrepair/run.sh [BUILD_DIR]          (default: build/release)
# Two caches of $QUILL_BENCH_FILES files (default 200): "pages", files with a damaged page
# (libdb's salvage is needed), and "records", sound B-trees with a record whose checksum
# is broken (what quillverify --deep finds). On each, in the same run, times
# `quillrepair --jobs 1` against the hand pipeline it replaces, run in a loop:
#   db5.3_dump -r F | quillscrub | db5.3_load NEW; mv F F.bad; mv NEW F
# and the speed-up of --jobs 2, 4 and every core over --jobs 1. Every timing works on a
# fresh copy of the cache, verified with quillverify --deep first (not timed). The caches
# are generated once into $QUILL_BENCH_DIR (default: $TMPDIR/quillrepair-bench);
# $QUILL_BENCH_REPEAT sets the rounds (default 2; the best time counts).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
bin=$build/bin
data=${QUILL_BENCH_DIR:-${TMPDIR:-/tmp}/quillrepair-bench}
count=${QUILL_BENCH_FILES:-200}
repeat=${QUILL_BENCH_REPEAT:-2}
for program in quillrepair quillverify quillscrub make_tile_dump; do
  [ -x "$bin/$program" ] || { echo "run.sh: $bin/$program is missing; build first" >&2; exit 1; }
done
for tool in db5.3_dump db5.3_load; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (db5.3-util)" >&2; exit 1; }
done

# make_cache KIND DIR: COUNT tile databases of about 1 MB, each with one broken checksum,
# and for KIND "pages" the middle page overwritten too.
make_cache() {
  seq 1 "$count" | xargs -P "$(nproc)" -I{} bash -c '
    i={}; file="$2/z11/$((i / 100))/$((i % 100))/$i.$i.sdb"
    mkdir -p "$(dirname "$file")"
    "$3/make_tile_dump" --records 100 --min-body 5000 --max-body 15000 --meta --seed "$i" --bad-checksums 7 |
      db5.3_load "$file"
    if [ "$1" = pages ]; then
      size=$(od -A n -t u4 -j 20 -N 4 "$file" | tr -d " ")
      pages=$(( $(stat -c %s "$file") / size ))
      head -c "$size" /dev/zero | tr "\0" "\245" | dd of="$file" bs="$size" seek=$(( pages / 2 )) conv=notrunc status=none
    fi
  ' _ "$1" "$2" "$bin"
}

for kind in pages records; do
  if [ "$(cat "$data/$kind.complete" 2>/dev/null)" != "$count" ]; then
    echo "Generating $count damaged tile databases ($kind) in $data/$kind ..."
    rm -rf "${data:?}/$kind"
    mkdir -p "$data/$kind"
    make_cache "$kind" "$data/$kind"
    echo "$count" > "$data/$kind.complete"
  fi
done

now() { date +%s%N; }
# fresh KIND: a new copy of the cache in $work with its verification database.
fresh() {
  work=$data/work
  rm -rf "$work"
  mkdir -p "$work"
  cp -r "$data/$1" "$work/cache"
  # quillverify exits 3 when it finds damaged files, as it does here.
  "$bin/quillverify" --db "$work/v.db3" --deep --jobs "$(nproc)" "$work/cache" > "$work/verify.txt" ||
    [ $? = 3 ]
  # The lines name the files relative to the cache root.
  sed -n "s|^\(.*\): Error: .*|$work/cache/\1|p" "$work/verify.txt" > "$work/errors.txt"
  [ "$(wc -l < "$work/errors.txt")" = "$count" ] || { echo "run.sh: quillverify did not find $count Error files" >&2; exit 1; }
}
pipeline_loop() {
  while IFS= read -r file; do
    # db5.3_dump -r exits 1 on a damaged file after it has written what it salvaged.
    { db5.3_dump -r "$file" 2>/dev/null || true; } | "$bin/quillscrub" 2>/dev/null | db5.3_load "$file.new"
    mv "$file" "$file.bad"
    mv "$file.new" "$file"
  done < "$work/errors.txt"
}
repair_jobs() { "$bin/quillrepair" --db "$work/v.db3" --jobs "$1" "$work/cache" > "$work/repair.txt"; }

job_counts=(1 2 4)
[ "$(nproc)" -gt 4 ] && job_counts+=("$(nproc)")
echo "$count files of about 1 MB per cache, $(nproc) cores"
for kind in pages records; do
  # The contenders take turns in every round, so that a change in the machine's load hits
  # them alike; the best time of each counts.
  declare -A best=()
  for _ in $(seq 1 "$repeat"); do
    for name in pipeline "${job_counts[@]}"; do
      fresh "$kind"
      start=$(now)
      if [ "$name" = pipeline ]; then pipeline_loop; else repair_jobs "$name"; fi
      took=$(( $(now) - start ))
      if [ "$name" != pipeline ] && ! grep -q "^Repaired: $count " "$work/repair.txt"; then
        echo "run.sh: quillrepair did not repair every file:" >&2
        tail -n 2 "$work/repair.txt" >&2
        exit 1
      fi
      if [ -z "${best[$name]:-}" ] || [ "$took" -lt "${best[$name]}" ]; then best[$name]=$took; fi
    done
  done
  seconds() { awk -v ns="${best[$1]}" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
  echo
  echo "== $kind"
  printf '%-40s %8s s\n' "pipeline loop" "$(seconds pipeline)"
  for jobs in "${job_counts[@]}"; do printf '%-40s %8s s\n' "quillrepair --jobs $jobs" "$(seconds "$jobs")"; done
  awk -v loop="$(seconds pipeline)" -v t1="$(seconds 1)" -v t2="$(seconds 2)" -v t4="$(seconds 4)" \
      -v tn="$(seconds "${job_counts[-1]}")" -v n="${job_counts[-1]}" 'BEGIN {
    printf "quillrepair --jobs 1 vs the pipeline loop: %.2fx faster (target 5x)\n", loop / t1
    printf "speed-up --jobs 2: %.2fx, --jobs 4: %.2fx, --jobs %d: %.2fx\n", t1 / t2, t1 / t4, n, t1 / tn
  }'
  unset best
done
rm -rf "$data/work"
