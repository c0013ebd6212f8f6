#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those missing.
# As root it runs apt-get; otherwise it prints the apt-get line to run.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libncurses-dev libgtest-dev libgmock-dev libcups2-dev
    tmux clang clang-format clang-tidy libclang-rt-dev util-linux procps ser2net
    cups-daemon cups-client
    dpkg-dev debhelper lintian man-db
    libsndfile1-dev libasound2-dev libfftw3-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "Missing packages; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
