#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those missing.
# As root it runs apt-get; otherwise it prints the apt-get line to run.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libncurses-dev libgtest-dev libgmock-dev libcups2-dev
    tmux clang clang-format libclang-rt-dev util-linux procps ser2net
    cups-daemon cups-client
    dpkg-dev debhelper lintian man-db
    libsndfile1-dev libasound2-dev libfftw3-dev
    gettext locales
)

# The English screens' tests need a real English locale (gettext ignores LANGUAGE in
# the C locale): en_US.UTF-8, generated like any other dependency.
english_locale() {
    locale -a 2>/dev/null | grep -qiE '^en_US\.utf-?8$'
}
make_english_locale() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing the en_US.UTF-8 locale; make it with:" >&2
        echo "  sudo sh -c \"echo 'en_US.UTF-8 UTF-8' >> /etc/locale.gen && locale-gen\"" >&2
        exit 1
    fi
    grep -qE '^en_US\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
        echo 'en_US.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    english_locale || make_english_locale
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
    english_locale || make_english_locale
else
    echo "Missing packages; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
