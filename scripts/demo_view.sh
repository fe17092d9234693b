#!/usr/bin/env bash
# Opens quillview on a cache: scripts/demo_view.sh CACHE_ROOT DB_FILE
# Without a display ($DISPLAY or $WAYLAND_DISPLAY) it runs quillscan on the cache instead
# and says so. The programs are taken from $QUILL_BIN, default build/release/bin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 2 ]; then
  echo "usage: scripts/demo_view.sh CACHE_ROOT DB_FILE" >&2
  exit 2
fi
bin=${QUILL_BIN:-$root/build/release/bin}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  program=quillview
else
  program=quillscan
fi
if [ ! -x "$bin/$program" ]; then
  echo "demo_view.sh: $bin/$program not found; build it first: bash scripts/build.sh release" >&2
  exit 1
fi
if [ "$program" = quillview ]; then
  exec "$bin/quillview" --cache "$1" --db "$2"
fi
echo "demo_view.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): listing the cache with quillscan instead of opening quillview"
exec "$bin/quillscan" --db "$2" "$1"
