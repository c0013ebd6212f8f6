#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy on every source, in parallel, and
# fails on any finding: `scripts/tidy.sh [JOBS]` (default: every core). The compile
# database comes from a clang configuration of its own in build-tidy (configured only,
# never built; the fuzz targets included), so that no GCC-only flag reaches clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRTTY_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -quiet -j"$jobs" -p build-tidy "$PWD/(src|tests|bench|fuzz)/" >"$log" 2>&1; then
    grep -E 'warning:|error:' -A3 "$log" >&2 || cat "$log" >&2
    echo "clang-tidy found problems (.clang-tidy)" >&2
    exit 1
fi
