#!/usr/bin/env bash
# One point of the benchmark made by another program's transmitter: SENDER EBN0 SEED,
# SENDER as mm/STOP/BAUD/SHIFT/RATE (minimodem --tx at that stop length, rate, shift
# and sample rate), EBN0 "clean" or the Eb/N0 of the white noise added. Runs both
# demodulators on it and prints one line per program, as point.sh does; the codes are
# read with unshift on space, as minimodem's transmitter expects.
set -euo pipefail
sender=$1 ebn0=$2 seed=$3
bin=$BENCH_BIN work=$BENCH_WORK chars=$BENCH_CHARS
IFS=/ read -r _ stop baud shift rate <<< "$sender"
mark=2125
space=$(awk -v m=$mark -v s="$shift" 'BEGIN { print m + s }')
base=$work/$(echo "$sender" | tr / -)-$ebn0-$seed
"$bin/rtty-demod-bench" text "$chars" "$seed" > "$base.txt"
minimodem --tx -q -f "$base.tx.wav" -R "$rate" -M $mark -S "$space" "$baud" --baudot \
    --stopbits "$stop" < "$base.txt"
if [ "$ebn0" = clean ]; then
    mv "$base.tx.wav" "$base.wav"
else
    "$bin/rtty-demod-bench" noisy "$base.tx.wav" "$base.wav" "$ebn0" "$baud" "$((seed * 1000 + ebn0))"
    rm -f "$base.tx.wav"
fi
"$bin/rtty-demod" --stdout -q --baud "$baud" --shift "$shift" "$base.wav" > "$base.ours"
minimodem --rx -q -f "$base.wav" --baudot "$baud" -M $mark -S "$space" --binary-output \
    > "$base.mm" 2>/dev/null || true
seconds=$(( $(stat -c %s "$base.wav") / (2 * rate) ))
echo "$sender $ebn0 $seed rtty-demod $("$bin/rtty-demod-bench" score "$base.txt" "$base.ours" unshift) $seconds"
echo "$sender $ebn0 $seed minimodem $("$bin/rtty-demod-bench" score "$base.txt" "$base.mm" bits unshift) $seconds"
rm -f "$base.wav" "$base.ours" "$base.mm" "$base.txt"
