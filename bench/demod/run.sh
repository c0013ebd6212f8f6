#!/usr/bin/env bash
# The demodulator benchmark, side by side with minimodem on the same audio: the code and
# text error rates against Eb/N0 (4 to 16 dB) on white noise, with +30 and -50 Hz
# offsets, +-2 % baud errors, marks 10 % long and short, the space 10 dB weaker, idle
# of 0 to 2 s between characters and selective fading (4 to 30 dB); audio made by
# minimodem --tx at 1, 1.5 and 2 stop elements, 45.45, 50 and 75 baud, 170, 425 and
# 850 Hz, 8, 11.025 and 48 kHz, clean and with white noise; false characters on noise
# alone, the speed at 8 and 48 kHz (and of ten signals at once, --band) and the latency;
# each target checked. Prints the
# tables, writes results.tsv, senders.tsv and the plot text-error-rate.png beside this
# script. About 8 minutes with 8 jobs.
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

conditions="white offset+30 offset-50 baud+2 baud-2 fading bias+10 bias-10 space-10dB idle"
{
    for cond in $conditions; do
        # Under fading, on to 30 dB, so that both programs' 10 % is found where they reach it.
        highest=16
        [ $cond = fading ] && highest=30
        for ebn0 in $(seq 4 2 $highest); do
            for seed in $(seq 1 "${SEEDS:-3}"); do echo "$cond $ebn0 $seed"; done
        done
    done
    for seed in $(seq 1 "${SEEDS:-3}"); do echo "noise 10 $seed"; done
} | xargs -P "${JOBS:-8}" -L 1 "$here/point.sh" > "$BENCH_WORK/runs.txt"

# Another program's transmitter: every stop length, rate, shift and sample rate clean,
# and one sample rate for each rate and shift under noise.
{
    for stop in 1 1.5 2; do
        for baud in 45.45 50 75; do
            for shift in 170 425 850; do
                for rate in 8000 11025 48000; do echo "mm/$stop/$baud/$shift/$rate clean 1"; done
            done
        done
        for sender in 45.45/170/8000 50/425/11025 75/850/48000; do
            for ebn0 in 8 10 12 14; do
                for seed in $(seq 1 "${SEEDS:-3}"); do echo "mm/$stop/$sender $ebn0 $seed"; done
            done
        done
    done
} | xargs -P "${JOBS:-8}" -L 1 "$here/point-mm.sh" > "$BENCH_WORK/senders.txt"

# Per point and program: sums over the runs.
awk '{ k = $1 " " $2 " " $4; codes[k] += $5; cerr[k] += $6; chars[k] += $7; terr[k] += $8; got[k] += $9; secs[k] += $10 }
     END { for (k in codes) print k, codes[k], cerr[k], chars[k], terr[k], got[k], secs[k] }' \
    "$BENCH_WORK/runs.txt" | sort -k1,1 -k2,2n -k3,3 > "$here/results.tsv"
awk '{ k = $1 " " $2 " " $4; codes[k] += $5; cerr[k] += $6; chars[k] += $7; terr[k] += $8; got[k] += $9; secs[k] += $10 }
     END { for (k in codes) print k, codes[k], cerr[k], chars[k], terr[k], got[k], secs[k] }' \
    "$BENCH_WORK/senders.txt" | sort -k1,1 -k2,2n -k3,3 > "$here/senders.tsv"

echo "Text (character) and code error rates, ${SEEDS:-3} x ${CHARS:-3000} characters a point (idle: a tenth), 45.45 baud, 170 Hz shift, 8 kHz"
printf '%-10s %6s | %10s %10s | %10s %10s\n' condition "Eb/N0" "ours text" "ours code" "mm text" "mm code"
awk '$1 != "noise" { k = $1 " " $2; if ($3 == "rtty-demod") { ot[k] = 100 * $7 / $6; oc[k] = 100 * $5 / $4 } else { mt[k] = 100 * $7 / $6; mc[k] = 100 * $5 / $4 } }
     END { count = split(order, cs, " ");
           for (i = 1; i <= count; i++) for (e = 4; e <= 30; e += 2) { k = cs[i] " " e; if (!(k in ot)) continue;
               printf "%-10s %4s dB | %9.2f%% %9.2f%% | %9.2f%% %9.2f%%\n", cs[i], e, ot[k], oc[k], mt[k], mc[k] } }' order="$conditions" "$here/results.tsv"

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
           count = split(order, cs, " ");
           for (i = 1; i <= count; i++) { cd = cs[i];
               printf "%-10s | %12s %12s | %12s %12s\n", cd, cross(cd " rtty-demod", c, 0.01), cross(cd " minimodem", c, 0.01),
                      cross(cd " rtty-demod", t, 0.10), cross(cd " minimodem", t, 0.10) } }' order="$conditions" "$here/results.tsv"

echo
awk '$1 == "noise" { printf "Noise alone: %s %d characters in %.1f minutes = %.2f a minute\n", $3, $8, $9 / 60, $8 / ($9 / 60) }' "$here/results.tsv"

echo
echo "Made by minimodem --tx (text read with unshift on space): text error rates, ${CHARS:-3000} characters a point"
echo "(clean: one run; with noise: ${SEEDS:-3}), side by side with minimodem on the same audio"
printf '%-22s %6s | %10s %10s |\n' "sender stop/baud/Hz/rate" "Eb/N0" "ours text" "mm text"
awk '{ k = $1 " " $2; if ($3 == "rtty-demod") o[k] = 100 * $7 / $6; else m[k] = 100 * $7 / $6; keys[k] = 1 }
     END { for (k in keys) { split(k, p, " "); printf "%-22s %6s | %9.2f%% %9.2f%% |%s\n", substr(p[1], 4), p[2], o[k], m[k], (o[k] > m[k] ? " worse" : "") } }' \
    "$here/senders.tsv" | sort -k2,2n -k1,1

# Speed: one core, the whole process, on recordings of 3000 characters at 10 dB at 8 and
# 48 kHz; the least CPU time of 5 runs of each program, so that other work on the machine
# counts as little as it can.
"$BENCH_BIN/rtty-demod-bench" text "${CHARS:-3000}" 9 > "$BENCH_WORK/speed.txt"
TIMEFORMAT='%U %S'
least() {
    local best=999
    for _ in 1 2 3 4 5; do
        t=$( { time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }')
        best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (a < b) ? a : b }')
    done
    echo "$best"
}
: > "$BENCH_WORK/speed.tsv"
for rate in 8000 48000; do
    "$BENCH_BIN/rtty-sim" --audio "$BENCH_WORK/speed.wav" --rate $rate --ebn0 10 "$BENCH_WORK/speed.txt"
    seconds=$(( $(stat -c %s "$BENCH_WORK/speed.wav") / (2 * rate) ))
    cpu=$(least "$BENCH_BIN/rtty-demod" --stdout -q "$BENCH_WORK/speed.wav")
    mmcpu=$(least minimodem --rx -q -f "$BENCH_WORK/speed.wav" --baudot 45.45 -M 2125 -S 2295 --binary-output)
    echo "$rate $seconds $cpu $mmcpu" >> "$BENCH_WORK/speed.tsv"
    awk -v r=$rate -v s="$seconds" -v c="$cpu" -v m="$mmcpu" 'BEGIN { printf "Speed at %g kHz, %d s of audio: rtty-demod %.3f s CPU (%.0fx real time), minimodem %.3f s (%.0fx)\n", r / 1000, s, c, s / c, m, s / m }'
done
# --band: ten signals decoded at once, beside the one-signal figures above.
"$BENCH_BIN/rtty-demod-bench" band | tee "$BENCH_WORK/band.txt"
echo "Latency after the end of the stop element (10 ms blocks, 48 kHz, every condition at every Eb/N0):"
"$BENCH_BIN/rtty-demod-bench" latency | tee "$BENCH_WORK/latency.txt"

# The targets, each checked on this run's figures.
echo
echo "Targets:"
verdict() { if [ "$1" = 1 ]; then echo "met"; else echo "NOT met"; fi; }
worse=$(awk '$1 != "noise" { k = $1 " " $2; if ($3 == "rtty-demod") o[k] = $7 / $6; else m[k] = $7 / $6 }
             END { n = 0; for (k in o) if (o[k] > m[k]) n++; print n }' "$here/results.tsv" "$here/senders.tsv")
echo "- text errors no higher than minimodem's on every condition: $worse points higher: $(verdict "$([ "$worse" = 0 ] && echo 1 || echo 0)")"
clean=$(awk '$2 == "clean" && $3 == "rtty-demod" { r = 100 * $7 / $6; if (k == "" || r > w) { w = r; k = $1 } } END { printf "%.2f%% (%s)", w, k }' "$here/senders.tsv")
cleanok=$(awk '$2 == "clean" && $3 == "rtty-demod" && $7 / $6 > 0.005 { bad = 1 } END { print bad ? 0 : 1 }' "$here/senders.tsv")
echo "- at most 0.5 % text errors on every clean signal: worst $clean: $(verdict "$cleanok")"
cross=$(awk '$3 == "rtty-demod" && ($1 == "white" || $1 == "offset+30" || $1 == "offset-50" || $1 == "baud+2" || $1 == "baud-2") {
                 k = $1; n[k]++; e[k, n[k]] = $2; c[k, n[k]] = $5 / $4 }
             END { worst = 0; for (k in n) { x = 99; for (i = 1; i < n[k]; i++) if (c[k, i] > 0.01 && c[k, i + 1] <= 0.01) {
                       x = c[k, i + 1] <= 0 ? e[k, i + 1] : e[k, i] + (e[k, i + 1] - e[k, i]) * (log(c[k, i]) - log(0.01)) / (log(c[k, i]) - log(c[k, i + 1])); break }
                   if (x > worst) worst = x }
                   printf "%.1f %d", worst, worst <= 11.3 }' "$here/results.tsv")
echo "- 1 % code errors at 11.3 dB or less (white, offsets, baud errors): worst ${cross% *} dB: $(verdict "${cross#* }")"
noise=$(awk '$1 == "noise" && $3 == "rtty-demod" { printf "%.2f %d", $8 / ($9 / 60), $8 / ($9 / 60) <= 1 }' "$here/results.tsv")
echo "- noise alone at most 1 false character a minute: ${noise% *} a minute: $(verdict "${noise#* }")"
late=$(awk '/^all signals/ { printf "%s %d", $(NF-1), $(NF-1) + 0 <= 0.3 }' "$BENCH_WORK/latency.txt")
echo "- latency at most 0.3 s: worst ${late% *} s: $(verdict "${late#* }")"
while read -r rate seconds cpu mmcpu; do
    echo "- CPU no more than minimodem's at $((rate / 1000)) kHz: $cpu s against $mmcpu s: $(verdict "$(awk -v a="$cpu" -v b="$mmcpu" 'BEGIN { print a <= b }')")"
done < "$BENCH_WORK/speed.tsv"
band=$(awk '/^Ten signals/ { for (i = 1; i <= NF; i++) if ($i == "%") { printf "%s %d", $(i - 1), $(i - 1) + 0 < 25; exit } }' "$BENCH_WORK/band.txt")
echo "- ten signals at once at 48 kHz under a quarter of one core: ${band% *} %: $(verdict "${band#* }")"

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
conds = "$conditions"
plot for [i=1:words(conds)] "< awk '\$1 == \"".word(conds, i)."\" && \$3 == \"rtty-demod\" { r = \$7 / \$6; print \$2, (r > 0 ? r : 0.0001) }' $here/results.tsv" \
        using 1:2 with linespoints lt i dt 1 title word(conds, i)." rtty-demod", \
     for [i=1:words(conds)] "< awk '\$1 == \"".word(conds, i)."\" && \$3 == \"minimodem\" { r = \$7 / \$6; print \$2, (r > 0 ? r : 0.0001) }' $here/results.tsv" \
        using 1:2 with linespoints lt i dt 2 title word(conds, i)." minimodem"
GNUPLOT
echo "Wrote $here/results.tsv, $here/senders.tsv and $here/text-error-rate.png"
