#!/usr/bin/env bash
# The Debian package end to end: scripts/package.sh builds it (lintian must report no
# tag), dpkg installs it into a scratch root, and there the installed files are checked:
# exactly the programs in bin, each with a manual page that man renders without a
# warning and that apropos finds, the documents (a README for the installed programs),
# and the same command-line test as for the built programs.
#   package_test.sh SOURCE_DIR OUTPUT_DIR PROGRAM_TESTS PROGRAMS(comma-separated)
set -euo pipefail
source_dir=$1 out=$2 program_tests=$3 programs=$4
export LC_ALL=C.UTF-8

"$source_dir/scripts/package.sh" "$out"
deb=$(ls "$out"/rtty_*.deb)

# A scratch root with a dpkg database of its own, holding only this package: its
# dependencies are this machine's libraries, so they are not looked for there.
root=$out/root
rm -rf "$root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
as_user=()
[ "$(id -u)" -eq 0 ] || as_user=(--force-not-root)
dpkg "${as_user[@]}" --root="$root" --force-depends -i "$deb" >"$out/dpkg.log" 2>&1 ||
    { cat "$out/dpkg.log" >&2; exit 1; }
dpkg "${as_user[@]}" --root="$root" -s rtty | grep -qx 'Status: install ok installed'

failed=0
fail() { echo "package test: $*" >&2; failed=1; }

expected=$(tr ',' '\n' <<<"$programs" | sort)
installed=$(ls "$root/usr/bin" | sort)
[ "$installed" = "$expected" ] || fail "bin holds [$installed], not [$expected]"

for program in $expected; do
    page=$root/usr/share/man/man1/$program.1.gz
    if [ ! -f "$page" ]; then
        fail "no manual page for $program"
        continue
    fi
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man --warnings $program: $warnings"
    # The NAME line, as apropos shows it.
    lexgrog "$page" | grep -q ": \"$program - " || fail "no NAME line in the page of $program"
    found=$(MANPATH=$root/usr/share/man man -w "$program")
    [ "$found" = "$page" ] || fail "man -w $program gives $found"
done

# apropos finds every program by the word its users look for: an index of the
# installed pages alone, made in the scratch root.
index=$out/man-index
rm -rf "$index"
cp -r "$root/usr/share/man" "$index"
mandb -q -c "$index" >/dev/null 2>&1 || fail "mandb could not index the installed pages"
by_apropos=$(MANPATH=$index apropos rtty | cut -d' ' -f1 | sort -u)
[ "$by_apropos" = "$expected" ] || fail "apropos rtty finds [$by_apropos], not [$expected]"

# The installed README speaks to users of the installed programs: their commands by
# name, not the source tree's build/bin or scripts.
readme=$root/usr/share/doc/rtty/README.md
[ -f "$readme" ] || readme=$readme.gz
if [ -f "$readme" ]; then
    tree_paths=$(zcat -f "$readme" | grep -nE 'build/bin/|scripts/' || true)
    [ -z "$tree_paths" ] || fail "the installed README points into the source tree: $tree_paths"
fi

# Every message catalog, where the installed programs look for it (beside their bin).
for po in "$source_dir"/po/*.po; do
    language=$(basename "$po" .po)
    [ -f "$root/usr/share/locale/$language/LC_MESSAGES/rtty.mo" ] ||
        fail "no $language catalog in share/locale"
done

# dh_compress compresses the larger documents.
for doc in README.md copyright changelog; do
    [ -f "$root/usr/share/doc/rtty/$doc" ] || [ -f "$root/usr/share/doc/rtty/$doc.gz" ] ||
        fail "no $doc in the doc folder"
done

RTTY_TEST_BIN_DIR=$root/usr/bin "$program_tests" || fail "the installed programs' command line"
exit $failed
