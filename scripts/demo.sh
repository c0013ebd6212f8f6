#!/usr/bin/env bash
# Build, then run `baud` on the demodulator simulator: press F10 to receive.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target baud rtty-sim >/dev/null

workdir=$(mktemp -d)
link="$workdir/com1"
build/bin/rtty-sim --repeat --link "$link" >"$workdir/sim.log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; rm -rf "$workdir"' EXIT
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.05; done
[ -e "$link" ] || { cat "$workdir/sim.log" >&2; exit 1; }

echo "baud on the simulated demodulator ($link): F10 receives, Esc then S ends."
sleep 1
mkdir -p demo
cd demo
RTTY_COM1="$link" ../build/bin/baud
