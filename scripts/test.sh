#!/usr/bin/env bash
# Check the formatting, build everything with warnings as errors, run clang-tidy on it and
# run every test: the normal build, the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target after a replay of its
# committed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
# Every source list is written out: a new file is added by its name. The message
# catalogs are data, not sources: a new language is its .po file alone.
if git grep -n -E 'file\((GLOB|GLOB_RECURSE)' -- '*CMakeLists.txt' '*.cmake' ':!po/CMakeLists.txt'; then
    echo "a globbed source list (above): name the files instead" >&2
    exit 1
fi
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRTTY_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
scripts/tidy.sh "$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Sanitizers (clang): a report stops the program (-fno-sanitize-recover=all) and a leak
# at exit fails it too. Reports go to files, so that one from a program run by an
# end-to-end test inside tmux is seen as well: any report fails the run.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRTTY_SANITIZE=ON -DRTTY_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-asan -j"$jobs"
reports=$PWD/build-asan/sanitizer-reports
rm -rf "$reports" && mkdir -p "$reports"
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:log_path=$reports/asan \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" || { cat "$reports"/* 2>/dev/null; exit 1; }
if [ -n "$(ls -A "$reports")" ]; then
    cat "$reports"/*
    echo "sanitizer reports in $reports" >&2
    exit 1
fi

# Fuzzing: every committed input replayed, then 15 seconds of each target.
fuzz/run.sh 15
