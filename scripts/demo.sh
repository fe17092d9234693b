#!/usr/bin/env bash
# The main job on samples it makes itself, in ./sample/: installs what is missing, builds
# the release, then
#  1. cleans a damaged dump: makes a small tile database with db5.3_load, dumps it with
#     db5.3_dump, damages a few records, cleans the dump with quillscrub, loads the result
#     back and shows what was dropped and the record counts;
#  2. runs the cache loop on a sample cache of real tile databases: quillverify, quillscan,
#     quillrepair (a dry run, then the repair of the broken file), quillverify again;
#  3. opens quillview on that cache when a display is present, else lists it with quillscan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sample=$root/sample

step() { printf '\n== %s\n' "$*"; }

setup() {
  step "installing what is missing"
  bash "$root/scripts/setup.sh"
}

# Whether quillview can open a window here; without one the cache is listed instead.
has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

# Builds only the programs the demo runs; the build's log goes to sample/build.log.
build_release() {
  local programs=(quillscrub quillscan quillverify quillrepair make_tile_dump)
  has_display && programs+=(quillview)
  step "building ${programs[*]} (log: sample/build.log)"
  local dir
  if ! dir=$(bash "$root/scripts/build.sh" release "${programs[@]}" 2>"$sample/build.log" | tail -n 1); then
    tail -n 20 "$sample/build.log"
    echo "demo.sh: the build failed; the whole log is in sample/build.log" >&2
    exit 1
  fi
  bin=$dir/bin
  echo "built in $dir"
}

# Prints the number of records of a dump (its data lines, two per record).
record_count() {
  awk '/^HEADER=END$/ { data = 1; next } /^DATA=END$/ { data = 0 } data { n++ } END { print n / 2 }' "$1"
}

# The generator's options for tiles.sdb: 200 tiles and a meta record.
tiles=(--records 200 --min-body 500 --max-body 4000 --seed 7 --meta)

make_database() {
  step "making tiles.sdb: 200 tiles and a meta record"
  rm -f tiles.sdb
  "$bin/make_tile_dump" "${tiles[@]}" | db5.3_load tiles.sdb
}

dump_database() {
  step "dumping tiles.sdb to tiles.dump"
  db5.3_dump tiles.sdb > tiles.dump
  echo "tiles.dump: $(record_count tiles.dump) records"
}

# The same records with five values damaged: a wrong checksum, a changed magic, a value
# cut to odd length, a letter that is no hex digit, a value cut short.
damage_records() {
  step "damaging records 10, 40, 70, 100 and 130 into tiles.damaged.dump"
  "$bin/make_tile_dump" "${tiles[@]}" --damage 10:checksum,40:magic,70:odd-length,100:non-hex,130:truncated \
    > tiles.damaged.dump
}

clean_dump() {
  step "cleaning: quillscrub -fi tiles.damaged.dump -fo tiles.clean.dump"
  "$bin/quillscrub" -fi tiles.damaged.dump -fo tiles.clean.dump 2> quillscrub.log
  echo "dropped (quillscrub's standard error, also in quillscrub.log):"
  cut -c 1-120 quillscrub.log
}

load_clean_dump() {
  step "loading tiles.clean.dump into tiles.clean.sdb"
  rm -f tiles.clean.sdb
  db5.3_load -f tiles.clean.dump tiles.clean.sdb
  db5.3_dump tiles.clean.sdb > tiles.clean.check.dump
}

show_counts() {
  step "record counts"
  echo "tiles.sdb:       $(record_count tiles.dump)"
  echo "tiles.clean.sdb: $(record_count tiles.clean.check.dump)"
}

cache_loop() {
  step "the cache loop in sample/loop: verify, scan, repair, verify again"
  QUILL_BIN=$bin bash "$root/scripts/demo_verify.sh" "$sample/loop"
}

view_cache() {
  step "the cache in the inspector"
  QUILL_BIN=$bin bash "$root/scripts/demo_view.sh" "$sample/loop/cache" "$sample/loop/db_verify.db3"
}

main() {
  setup
  mkdir -p "$sample"
  build_release
  cd "$sample"
  make_database
  dump_database
  damage_records
  clean_dump
  load_clean_dump
  show_counts
  cache_loop
  view_cache
}

main "$@"
