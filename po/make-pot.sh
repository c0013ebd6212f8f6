#!/usr/bin/env bash
# Extracts the texts the sources mark (N_) into a template: po/rtty.pot by default.
#   po/make-pot.sh [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-po/rtty.pot}
version=$(sed -n 's/^project(rtty VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
# Every source that marks a text; listed by what marks, so a new one is found too.
mapfile -t sources < <(grep -rl --include='*.cpp' --include='*.hpp' 'N_("' src | sort)
xgettext --language=C++ --keyword=N_ --from-code=UTF-8 --no-wrap --sort-by-file \
    --package-name=rtty --package-version="$version" --msgid-bugs-address=rtty@localhost \
    --add-location=file -o "$out" "${sources[@]}"
