#!/usr/bin/env bash
# The verify step of the loop on a sample cache: demo_verify.sh [WORK_DIR]
# Makes a sample cache in WORK_DIR (default: a new temporary folder), verifies it with
# quillverify, shows it with quillscan, salvages the broken file with db5.3_dump -r,
# cleans the salvage dump with quillscrub, loads it back with db5.3_load (the broken
# original is kept beside it as .bad), then verifies and scans once more.
# The programs are taken from $QUILL_BIN (default: build/release/bin of this checkout).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QUILL_BIN=${QUILL_BIN:-$root/build/release/bin}
for program in quillverify quillscan quillscrub make_tile_dump; do
  if [ ! -x "$QUILL_BIN/$program" ]; then
    echo "demo_verify.sh: $QUILL_BIN/$program is missing; build first: bash scripts/build.sh release" >&2
    exit 1
  fi
done
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/quillverify-demo.XXXXXX")}
cache=$work/cache
db=$work/db_verify.db3
rm -rf "$cache" "$db" "$db"-*

step() { printf '\n$ %s\n' "$*"; }

bash "$root/scripts/make_sample_cache.sh" "$cache" >/dev/null
cd "$work"

step quillverify --db db_verify.db3 cache
"$QUILL_BIN/quillverify" --db db_verify.db3 cache | tee verify.txt

step quillscan --db db_verify.db3 cache
"$QUILL_BIN/quillscan" --db db_verify.db3 cache

broken=$(sed -n 's/: Status: Error (2); .*//p' verify.txt | head -n 1)
if [ -z "$broken" ]; then
  echo "demo_verify.sh: quillverify found no broken file" >&2
  exit 1
fi

step db5.3_dump -r "$broken" \> salvage.txt
db5.3_dump -r "$broken" > salvage.txt

step quillscrub -fi salvage.txt -fo clean.txt
"$QUILL_BIN/quillscrub" -fi salvage.txt -fo clean.txt 2>&1

step mv "$broken" "$broken.bad" \&\& db5.3_load -f clean.txt "$broken"
mv "$broken" "$broken.bad"
db5.3_load -f clean.txt "$broken"

step quillverify --db db_verify.db3 --deep cache
"$QUILL_BIN/quillverify" --db db_verify.db3 --deep cache

step quillscan --db db_verify.db3 cache
"$QUILL_BIN/quillscan" --db db_verify.db3 cache

printf '\nThe sample cache and its database are in %s\n' "$work"
