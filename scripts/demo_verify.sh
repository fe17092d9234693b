#!/usr/bin/env bash
# The cache loop on a sample cache: demo_verify.sh [WORK_DIR]
# Makes a sample cache in WORK_DIR (default: a new temporary folder), verifies it with
# quillverify --deep, shows it with quillscan, shows what quillrepair would keep with
# --dry-run, repairs the broken file with quillrepair (its original kept beside it as
# .bad, the dropped tiles listed in dropped.csv), then verifies and scans once more.
# The programs are taken from $QUILL_BIN (default: build/release/bin of this checkout).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QUILL_BIN=${QUILL_BIN:-$root/build/release/bin}
for program in quillverify quillscan quillrepair make_tile_dump; do
  if [ ! -x "$QUILL_BIN/$program" ]; then
    echo "demo_verify.sh: $QUILL_BIN/$program is missing; build first: bash scripts/build.sh release" >&2
    exit 1
  fi
done
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/quillverify-demo.XXXXXX")}
cache=$work/cache
db=$work/db_verify.db3
rm -rf "$cache" "$db" "$db"-* "$work/dropped.csv"

step() { printf '\n$ %s\n' "$*"; }
# Runs a program that exits 3 when it finds damage, which the demo is there to show.
finding() { "$@" || [ $? = 3 ]; }

bash "$root/scripts/make_sample_cache.sh" "$cache" >/dev/null
cd "$work"

step quillverify --db db_verify.db3 --deep cache
finding "$QUILL_BIN/quillverify" --db db_verify.db3 --deep cache

step quillscan --db db_verify.db3 cache
"$QUILL_BIN/quillscan" --db db_verify.db3 cache

step quillrepair --db db_verify.db3 --dry-run cache
"$QUILL_BIN/quillrepair" --db db_verify.db3 --dry-run cache

step quillrepair --db db_verify.db3 --report dropped.csv cache
"$QUILL_BIN/quillrepair" --db db_verify.db3 --report dropped.csv cache

step cat dropped.csv
cut -c 1-120 dropped.csv

step quillverify --db db_verify.db3 --deep --all cache
"$QUILL_BIN/quillverify" --db db_verify.db3 --deep --all cache

step quillscan --db db_verify.db3 cache
"$QUILL_BIN/quillscan" --db db_verify.db3 cache

printf '\nThe sample cache and its database are in %s\n' "$work"
