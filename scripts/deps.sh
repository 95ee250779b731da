#!/usr/bin/env bash
# Installs the Debian packages Orvel Guard needs to build, run and test,
# only those that are missing. Safe to run again.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ lld pkg-config
    qt6-base-dev libsqlite3-dev libssl-dev libcurl4-openssl-dev
    libgumbo-dev nlohmann-json3-dev libjemalloc-dev libsecret-1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    dovecot-pop3d openssl ca-certificates python3 python3-aiosmtpd
    dbus gnome-keyring
    xvfb xauth sqlite3 desktop-file-utils
)
case "${1:-}" in
    --bench) PACKAGES+=(bogofilter-bdb) ;;
    # For a build with -DORVEL_HYPERSCAN=ON (the word lists scanned by Hyperscan).
    --hyperscan) PACKAGES+=(libhyperscan-dev) ;;
    # scripts/screenshots.sh: a window manager with its fonts, the window
    # lister, the screen grabber, the converter to PNG, a mouse for clicks and
    # a font with Chinese, Japanese and Korean letters.
    --screenshots) PACKAGES+=(twm xfonts-base x11-utils x11-apps imagemagick xdotool fonts-wqy-zenhei) ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "deps: installing ${missing[*]}"
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
