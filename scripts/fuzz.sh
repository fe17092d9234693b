#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each one briefly from its seeds:
# scripts/fuzz.sh [seconds per harness, default 20]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ not found, fuzz runs skipped"; exit 0; }
dir=$("$root/scripts/build.sh" fuzz | tail -n 1)
ran=0
for harness in $(find "$dir" -type f -name 'fuzz_*' -perm -u+x | sort); do
  name=$(basename "$harness")
  seeds=$root/fuzz/seeds/${name#fuzz_}
  corpus=$(mktemp -d)
  echo "fuzz: $name for ${seconds}s"
  dirs=("$corpus"); [ -d "$seeds" ] && dirs+=("$seeds")
  "$harness" -max_total_time="$seconds" -rss_limit_mb=2048 "${dirs[@]}" 2>"$corpus.log" \
    || { tail -n 40 "$corpus.log"; echo "fuzz: $name failed"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
  ran=$((ran + 1))
done
echo "fuzz: $ran harnesses passed"
