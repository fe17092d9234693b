#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format: scripts/format.sh [--check]
# With --check nothing is changed, and a source that differs from the format fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=(-i)
[ "${1:-}" = "--check" ] && mode=(--dry-run --Werror)
cd "$root"
find lib apps tools tests bench fuzz -name '*.cpp' -o -name '*.h' | sort | xargs clang-format "${mode[@]}"
