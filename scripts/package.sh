#!/usr/bin/env bash
# Builds the Debian package (dpkg-buildpackage -us -uc -b) from a copy of this tree and
# checks it with lintian, which must report no tag at all.
#   scripts/package.sh [OUTPUT_DIR]     (default build-deb; the .deb ends up there)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-build-deb}")

version=$(sed -n 's/^project(rtty VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
logged=$(dpkg-parsechangelog -S Version)
if [ "$version" != "$logged" ]; then
    echo "package.sh: CMakeLists.txt says $version, debian/changelog $logged" >&2
    exit 1
fi

# dpkg-buildpackage writes its results next to the source folder: build in a copy,
# inside the output folder, so that nothing is written beside this tree.
stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage/rtty-$version"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar -C "$top" --null -T - -cf - | tar -C "$stage/rtty-$version" -xf -
else
    tar -C "$top" --exclude='./build*' --exclude=./demo -cf - . | tar -C "$stage/rtty-$version" -xf -
fi

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
(
    cd "$stage/rtty-$version"
    DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b
) >"$out/build.log" 2>&1 || { tail -50 "$out/build.log" >&2; exit 1; }

changes=$stage/rtty_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
deb=$(ls "$stage"/rtty_"$version"_*.deb)
cp "$deb" "$out/"
echo "package: $out/$(basename "$deb")"

# -I and -E show the informational and experimental tags too; any tag fails. Run as
# root (CI) lintian first says that it would rather not be: that is no tag.
tags=$(lintian -I -E --pedantic "$changes" 2>&1 |
    grep -v '^running with root privileges is not recommended!$') || true
if [ -n "$tags" ]; then
    echo "$tags" >&2
    echo "package.sh: lintian reported the tags above" >&2
    exit 1
fi
echo "lintian -I -E --pedantic: no tag"
