#!/usr/bin/env bash
# The demodulator benchmark, side by side with minimodem on the same audio: the code and
# text error rates against Eb/N0 (4 to 16 dB) on white noise, with +30 and -50 Hz
# offsets, +-2 % baud errors and selective fading (4 to 30 dB), false characters on
# noise alone, the speed at 48 kHz (one signal, and ten at once with --band) and the latency. Prints the table, writes results.tsv and the plot
# text-error-rate.png beside this script. About 5 minutes with 8 jobs.
# Environment: CHARS (3000 a run), SEEDS (3 runs a point), JOBS (8).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh

# minimodem and gnuplot are only the benchmark's: installed here, not by install-deps.sh.
for tool in minimodem gnuplot; do
    if ! command -v $tool >/dev/null; then
        package=$tool
        [ $tool = gnuplot ] && package=gnuplot-nox
        if [ "$(id -u)" -eq 0 ]; then
            DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $package >/dev/null
        else
            echo "$tool is missing: sudo apt-get install $package" >&2
            exit 1
        fi
    fi
done

build=${RTTY_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-8}" --target rtty-demod rtty-sim rtty-demod-bench >/dev/null

here=bench/demod
export BENCH_BIN=$PWD/$build/bin BENCH_CHARS=${CHARS:-3000} BENCH_RATE=8000
BENCH_WORK=$(mktemp -d)
export BENCH_WORK
trap 'rm -rf "$BENCH_WORK"' EXIT

{
    for cond in white offset+30 offset-50 baud+2 baud-2 fading; do
        # Under fading, on to 30 dB, so that both programs' 10 % is found where they reach it.
        highest=16
        [ $cond = fading ] && highest=30
        for ebn0 in $(seq 4 2 $highest); do
            for seed in $(seq 1 "${SEEDS:-3}"); do echo "$cond $ebn0 $seed"; done
        done
    done
    for seed in $(seq 1 "${SEEDS:-3}"); do echo "noise 10 $seed"; done
} | xargs -P "${JOBS:-8}" -L 1 "$here/point.sh" > "$BENCH_WORK/runs.txt"

# Per point and program: sums over the runs.
awk '{ k = $1 " " $2 " " $4; codes[k] += $5; cerr[k] += $6; chars[k] += $7; terr[k] += $8; got[k] += $9; secs[k] += $10 }
     END { for (k in codes) print k, codes[k], cerr[k], chars[k], terr[k], got[k], secs[k] }' \
    "$BENCH_WORK/runs.txt" | sort -k1,1 -k2,2n -k3,3 > "$here/results.tsv"

echo "Text (character) and code error rates, ${SEEDS:-3} x ${CHARS:-3000} characters a point, 45.45 baud, 170 Hz shift, 8 kHz"
printf '%-10s %6s | %10s %10s | %10s %10s\n' condition "Eb/N0" "ours text" "ours code" "mm text" "mm code"
awk '$1 != "noise" { k = $1 " " $2; if ($3 == "rtty-demod") { ot[k] = 100 * $7 / $6; oc[k] = 100 * $5 / $4 } else { mt[k] = 100 * $7 / $6; mc[k] = 100 * $5 / $4 } }
     END { split("white offset+30 offset-50 baud+2 baud-2 fading", cs, " ");
           for (i = 1; i <= 6; i++) for (e = 4; e <= 30; e += 2) { k = cs[i] " " e; if (!(k in ot)) continue;
               printf "%-10s %4s dB | %9.2f%% %9.2f%% | %9.2f%% %9.2f%%\n", cs[i], e, ot[k], oc[k], mt[k], mc[k] } }' "$here/results.tsv"

echo
echo "Eb/N0 for 1 % code errors and for 10 % text errors (interpolated in log of the rate)"
awk '$1 != "noise" { prog = $3; k = $1 " " prog; n[k]++; e[k, n[k]] = $2; c[k, n[k]] = $5 / $4; t[k, n[k]] = $7 / $6; conds[$1] = 1; progs[prog] = 1 }
     function cross(k, arr, target,   i, a, b) {
         for (i = 1; i < n[k]; i++) { a = arr[k, i]; b = arr[k, i + 1];
             if (a > target && b <= target) {
                 if (b <= 0) return sprintf("%.1f dB", e[k, i + 1]);
                 return sprintf("%.1f dB", e[k, i] + (e[k, i + 1] - e[k, i]) * (log(a) - log(target)) / (log(a) - log(b))) } }
         if (arr[k, 1] <= target) return "<" e[k, 1] " dB";
         return "not reached" }
     END { printf "%-10s | %12s %12s | %12s %12s\n", "condition", "ours 1% code", "mm 1% code", "ours 10% txt", "mm 10% txt";
           split("white offset+30 offset-50 baud+2 baud-2 fading", cs, " ");
           for (i = 1; i <= 6; i++) { cd = cs[i];
               printf "%-10s | %12s %12s | %12s %12s\n", cd, cross(cd " rtty-demod", c, 0.01), cross(cd " minimodem", c, 0.01),
                      cross(cd " rtty-demod", t, 0.10), cross(cd " minimodem", t, 0.10) } }' "$here/results.tsv"

echo
awk '$1 == "noise" { printf "Noise alone: %s %d characters in %.1f minutes = %.2f a minute\n", $3, $8, $9 / 60, $8 / ($9 / 60) }' "$here/results.tsv"

# Speed: one core, a 48 kHz recording of 3000 characters at 10 dB.
"$BENCH_BIN/rtty-demod-bench" text "${CHARS:-3000}" 9 > "$BENCH_WORK/speed.txt"
"$BENCH_BIN/rtty-sim" --audio "$BENCH_WORK/speed.wav" --rate 48000 --ebn0 10 "$BENCH_WORK/speed.txt"
seconds=$(( $(stat -c %s "$BENCH_WORK/speed.wav") / 96000 ))
TIMEFORMAT=%U
cpu=$( { time "$BENCH_BIN/rtty-demod" --stdout -q "$BENCH_WORK/speed.wav" > /dev/null; } 2>&1 )
mmcpu=$( { time minimodem --rx -q -f "$BENCH_WORK/speed.wav" --baudot 45.45 -M 2125 -S 2295 --binary-output > /dev/null 2>&1; } 2>&1 )
awk -v s="$seconds" -v c="$cpu" -v m="$mmcpu" 'BEGIN { printf "Speed at 48 kHz, %d s of audio: rtty-demod %.2f s CPU (%.0fx real time), minimodem %.2f s (%.0fx)\n", s, c, s / c, m, s / m }'
# --band: ten signals decoded at once, beside the one-signal figure above.
"$BENCH_BIN/rtty-demod-bench" band
echo "Latency after the end of the stop element (10 ms blocks, 48 kHz, every condition at every Eb/N0):"
"$BENCH_BIN/rtty-demod-bench" latency

# The plot: text error rate against Eb/N0, both programs, each condition.
gnuplot <<GNUPLOT
set terminal pngcairo size 1000,700 noenhanced
set output "$here/text-error-rate.png"
set title "Text error rate against Eb/N0, 45.45 baud, 170 Hz (solid: rtty-demod, dashed: minimodem)"
set xlabel "Eb/N0 (dB)"
set ylabel "text error rate"
set logscale y
set yrange [0.0001:1.5]
set grid
set key outside right
conds = "white offset+30 offset-50 baud+2 baud-2 fading"
plot for [i=1:6] "< awk '\$1 == \"".word(conds, i)."\" && \$3 == \"rtty-demod\" { r = \$7 / \$6; print \$2, (r > 0 ? r : 0.0001) }' $here/results.tsv" \
        using 1:2 with linespoints lt i dt 1 title word(conds, i)." rtty-demod", \
     for [i=1:6] "< awk '\$1 == \"".word(conds, i)."\" && \$3 == \"minimodem\" { r = \$7 / \$6; print \$2, (r > 0 ? r : 0.0001) }' $here/results.tsv" \
        using 1:2 with linespoints lt i dt 2 title word(conds, i)." minimodem"
GNUPLOT
echo "Wrote $here/results.tsv and $here/text-error-rate.png"
