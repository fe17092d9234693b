#!/usr/bin/env bash
# Benchmark of quillverify on 1,000 real tile databases of about 1 MB each:
#   bench/quillverify/run.sh [BUILD_DIR]          (default: build/release)
# Times `quillverify --all --jobs 1` against a shell loop running db5.3_verify on each
# file, in the same run (target: 1.5 times as fast), and the speed-up of --jobs 2, 4 and
# one per core over --jobs 1 (target: 0.7 x N). The cache is
# generated once into $QUILL_BENCH_DIR (default: $TMPDIR/quillverify-bench) and reused;
# $QUILL_BENCH_FILES changes the file count, $QUILL_BENCH_REPEAT the runs per timing (the
# best one counts).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/take_turns.sh"
build=${1:-$root/build/release}
bin=$build/bin
data=${QUILL_BENCH_DIR:-${TMPDIR:-/tmp}/quillverify-bench}
count=${QUILL_BENCH_FILES:-1000}
repeat=${QUILL_BENCH_REPEAT:-3}
for program in quillverify make_tile_dump; do
  [ -x "$bin/$program" ] || { echo "run.sh: $bin/$program is missing; build first" >&2; exit 1; }
done
command -v db5.3_verify >/dev/null || { echo "run.sh: db5.3_verify is missing (db5.3-util)" >&2; exit 1; }

cache=$data/cache
if [ "$(cat "$data/complete" 2>/dev/null)" != "$count" ]; then
  echo "Generating $count tile databases of about 1 MB in $cache ..."
  rm -rf "$data"
  mkdir -p "$data"
  seq 1 "$count" | xargs -P "$(nproc)" -I{} sh -c '
    i={}; file="$1/z11/$((i / 100))/$((i % 100))/$i.$i.sdb"
    mkdir -p "$(dirname "$file")"
    "$2/make_tile_dump" --records 100 --min-body 5000 --max-body 15000 --meta --seed "$i" | db5.3_load "$file"
  ' _ "$cache" "$bin"
  echo "$count" > "$data/complete"
fi
find "$cache" -name '*.sdb' | sort > "$data/files.txt"
echo "$(wc -l < "$data/files.txt") files, $(du -sm "$cache" | cut -f1) MB, $(nproc) cores"

verify_loop() {
  while IFS= read -r file; do db5.3_verify "$file" || true; done < "$data/files.txt"
}
db=$data/bench.db3
quillverify_jobs() { "$bin/quillverify" --db "$db" --all --jobs "$1" "$cache"; }

rm -f "$db" "$db"-*
quillverify_jobs 1 >/dev/null  # makes the records and warms the page cache
verify_loop >/dev/null 2>&1

# Every core too, when there are more than 4.
job_counts=(1 2 4)
[ "$(nproc)" -gt 4 ] && job_counts+=("$(nproc)")
contender() {
  if [ "$1" = loop ]; then verify_loop >/dev/null 2>&1; else quillverify_jobs "$1" >/dev/null; fi
}
take_turns "$repeat" contender loop "${job_counts[@]}"
loop=$(seconds loop)
declare -A took
for jobs in "${job_counts[@]}"; do took[$jobs]=$(seconds "$jobs"); done

printf '%-36s %8s s\n' "db5.3_verify loop" "$loop"
for jobs in "${job_counts[@]}"; do printf '%-36s %8s s\n' "quillverify --all --jobs $jobs" "${took[$jobs]}"; done
awk -v loop="$loop" -v t1="${took[1]}" 'BEGIN {
  printf "quillverify --jobs 1 vs db5.3_verify loop: %.2fx faster (target 1.5x)\n", loop / t1
}'
# On a machine shared with other work the wall time of many jobs shows the cores that
# were free more than quillverify: the processor time of one more run of each (the main
# process and its workers) tells whether the work per file grows with the jobs.
for jobs in "${job_counts[@]}"; do
  cpu=$(/usr/bin/time -f '%e %U %S' "$bin/quillverify" --db "$db" --all --jobs "$jobs" "$cache" 2>&1 >/dev/null | tail -1)
  awk -v jobs="$jobs" -v cpu="$cpu" 'BEGIN {
    split(cpu, t, " ")
    printf "--jobs %-3d processor time %.2f s, %.1f cores busy on average\n", jobs, t[2] + t[3], (t[2] + t[3]) / t[1]
  }'
done
for jobs in "${job_counts[@]}"; do
  [ "$jobs" = 1 ] && continue
  awk -v jobs="$jobs" -v t1="${took[1]}" -v tn="${took[$jobs]}" 'BEGIN {
    printf "speed-up --jobs %d: %.2fx, %.2f x N (target 0.7 x N)\n", jobs, t1 / tn, t1 / tn / jobs
  }'
done
