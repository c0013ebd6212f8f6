#!/usr/bin/env bash
# Build baud, ia5term and the benchmark runner (RelWithDebInfo, in build-bench), then
# measure them, with picocom beside ia5term, and print the figures. Takes about a
# minute and a half. Arguments go to the runner: bench/run.sh --help tells them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# picocom is only the peer to compare with: installed here, not by install-deps.sh.
if ! command -v picocom >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends picocom >/dev/null
    else
        echo "picocom is missing (sudo apt-get install picocom): the comparison is left out" >&2
    fi
fi

build=${RTTY_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target baud ia5term rtty-bench >/dev/null
exec "$build/bin/rtty-bench" "$@"
