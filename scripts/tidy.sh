#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy on every source in a build's compile
# database, in parallel; fails on any finding. `scripts/tidy.sh [BUILD_DIR] [JOBS]`
# (default: build, and every core).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "no $build/compile_commands.json: configure the build first" >&2
    exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -quiet -j"$jobs" -p "$build" "$PWD/(src|tests|bench|fuzz)/" >"$log" 2>&1; then
    grep -E 'warning:|error:' -A3 "$log" >&2 || cat "$log" >&2
    echo "clang-tidy found problems (.clang-tidy)" >&2
    exit 1
fi
