#!/usr/bin/env bash
# One point of the benchmark: CONDITION EBN0 SEED. Makes the text and its audio, runs
# both demodulators on it and prints one line per program:
#   condition ebn0 seed program codes code-errors characters text-errors received
set -euo pipefail
cond=$1 ebn0=$2 seed=$3
bin=$BENCH_BIN work=$BENCH_WORK chars=$BENCH_CHARS rate=$BENCH_RATE
case $cond in
    white) extra=() ;;
    offset+30) extra=(--offset 30) ;;
    offset-50) extra=(--offset -50) ;;
    baud+2) extra=(--baud-error 2) ;;
    baud-2) extra=(--baud-error -2) ;;
    fading) extra=(--fading 1) ;;
    bias+10) extra=(--bias 10) ;;
    bias-10) extra=(--bias -10) ;;
    space-10dB) extra=(--tone-ratio 10) ;;
    # One character at a time, as a person types: a tenth of the text, as long to play.
    idle) extra=(--idle 0:2); chars=$((chars / 10)) ;;
    noise) extra=(--noise-only) ;;
    *) echo "unknown condition $cond" >&2; exit 2 ;;
esac
base=$work/$cond-$ebn0-$seed
"$bin/rtty-demod-bench" text "$chars" "$seed" > "$base.txt"
"$bin/rtty-sim" --audio "$base.wav" --rate "$rate" --ebn0 "$ebn0" --seed "$((seed * 1000 + ${ebn0%.*}))" \
    "${extra[@]}" "$base.txt"
"$bin/rtty-demod" --stdout -q "$base.wav" > "$base.ours"
minimodem --rx -q -f "$base.wav" --baudot 45.45 -M 2125 -S 2295 --binary-output > "$base.mm" 2>/dev/null || true
seconds=$(( $(stat -c %s "$base.wav") / (2 * rate) ))
echo "$cond $ebn0 $seed rtty-demod $("$bin/rtty-demod-bench" score "$base.txt" "$base.ours") $seconds"
echo "$cond $ebn0 $seed minimodem $("$bin/rtty-demod-bench" score "$base.txt" "$base.mm" bits) $seconds"
rm -f "$base.wav" "$base.ours" "$base.mm" "$base.txt"
