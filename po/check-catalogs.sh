#!/usr/bin/env bash
# The catalogs in step with the sources: po/rtty.pot holds exactly the texts the
# sources mark, and every po/<language>.po translates each of them.
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=$(mktemp --suffix=.pot)
trap 'rm -f "$fresh"' EXIT
po/make-pot.sh "$fresh"
ids() { msgattrib --no-location --no-wrap --sort-output "$1" | grep -E '^msgid ' || true; }
failed=0
if ! diff <(ids po/rtty.pot) <(ids "$fresh"); then
    echo "po/rtty.pot is not the texts the sources mark (<: only in it, >: only in them):" \
        "run po/make-pot.sh" >&2
    failed=1
fi
for po in po/*.po; do
    msgcmp "$po" "$fresh" || { echo "$po does not translate every text" >&2; failed=1; }
done
exit $failed
