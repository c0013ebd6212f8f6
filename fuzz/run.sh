#!/usr/bin/env bash
# Build the libFuzzer targets with clang, replay the committed corpus through each,
# then fuzz each target for a while (in parallel, one job a core).
#
#   fuzz/run.sh [seconds] [target...]    fuzz for <seconds> each (default 20); 0 = replay only
#
# New inputs go to a working corpus under the build directory, never into fuzz/corpus;
# a crash is kept under $BUILD_DIR/artifacts/<target>/ and its log is printed.
# Replay one input:  $BUILD_DIR/fuzz/fuzz_<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-20}
shift || true
build=${BUILD_DIR:-$root/build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(receive_baudot receive_ascii read_item colour_file serial_settings telnet_stream network_link keys_baud keys_ia5term demod_audio)
fi

cmake -S . -B "$build" -DRTTY_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Every committed input must pass as it is.
for t in "${targets[@]}"; do
    echo "replay $t: $(find "fuzz/corpus/$t" -type f | wc -l) inputs"
    "$build/fuzz/fuzz_$t" "$root/fuzz/corpus/$t"/* >"$build/replay-$t.log" 2>&1 || {
        tail -40 "$build/replay-$t.log"
        echo "replay of fuzz/corpus/$t failed (log: $build/replay-$t.log)" >&2
        exit 1
    }
done
[ "$seconds" -gt 0 ] || exit 0

# The targets change the current directory to their own scratch directory: every
# path handed to them is absolute.
fuzz_one() {
    local t=$1 work="$build/corpus/$t" artifacts="$build/artifacts/$t"
    mkdir -p "$work" "$artifacts"
    "$build/fuzz/fuzz_$t" "$work" "$root/fuzz/corpus/$t" -max_total_time="$seconds" \
        -max_len=4096 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" \
        >"$build/fuzz-$t.log" 2>&1
}

declare -A running=()  # pid -> target
failed=()
reap() {
    local pid
    wait -n -p pid || failed+=("${running[$pid]}")
    unset "running[$pid]"
}
for t in "${targets[@]}"; do
    while [ ${#running[@]} -ge "$(nproc)" ]; do reap; done
    fuzz_one "$t" &
    running[$!]=$t
done
while [ ${#running[@]} -gt 0 ]; do reap; done

for t in "${targets[@]}"; do
    echo "$t: $(grep -E '^#[0-9]+.*DONE' "$build/fuzz-$t.log" | tail -1)"
done
if [ ${#failed[@]} -gt 0 ]; then
    for t in "${failed[@]}"; do
        echo "=== fuzz_$t failed:" >&2
        tail -40 "$build/fuzz-$t.log" >&2
        ls "$build/artifacts/$t" >&2
    done
    exit 1
fi
