#!/usr/bin/env bash
# Makes a small sample cache of real tile databases: make_sample_cache.sh DIR
# DIR/z<N>/<a>/<b>/<X>.<Y>.<ext>, sound files of every extension, plus one .sdb file that
# holds a record with a bad checksum and has a damaged page. The programs are taken from
# $QUILL_BIN (default: build/release/bin of this checkout); db5.3_load from the PATH.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUILL_BIN:-$root/build/release/bin}
if [ $# -ne 1 ]; then
  echo "usage: make_sample_cache.sh DIR" >&2
  exit 2
fi
dir=$1
for tool in "$bin/make_tile_dump" "$(command -v db5.3_load || true)"; do
  if [ ! -x "$tool" ]; then
    echo "make_sample_cache.sh: missing program: ${tool:-db5.3_load} (build first, or set QUILL_BIN)" >&2
    exit 1
  fi
done

# tile FILE ARGS...: a sound tile database from make_tile_dump ARGS.
tile() {
  local file=$dir/$1
  shift
  mkdir -p "$(dirname "$file")"
  rm -f "$file"
  "$bin/make_tile_dump" "$@" | db5.3_load "$file"
}

# damage_page FILE: overwrites the middle page of a database with bytes that are no page.
damage_page() {
  local file=$1 page_size pages
  page_size=$(od -A n -t u4 -j 20 -N 4 "$file" | tr -d ' ')
  pages=$(( $(stat -c %s "$file") / page_size ))
  head -c "$page_size" /dev/zero | tr '\0' '\245' |
    dd of="$file" bs="$page_size" seek=$(( pages / 2 )) conv=notrunc status=none
}

tile z13/3/2/3001.2004.sdb --records 120 --meta --seed 1
tile z13/3/2/3001.2005.sdb --records 80 --meta --seed 2 --min-body 200 --max-body 900
tile z13/3/2/3002.2004.sdbv --records 100 --versioned --seed 3
tile z12/1/1/1500.1002.tne --records 60 --meta --seed 4
tile z12/1/1/1500.1003.tnev --records 60 --versioned --seed 5

broken=$dir/z14/6/4/6002.4008.sdb
mkdir -p "$(dirname "$broken")"
rm -f "$broken"
"$bin/make_tile_dump" --records 200 --meta --seed 6 --bad-checksums 5 | db5.3_load "$broken"
damage_page "$broken"

echo "$dir"
