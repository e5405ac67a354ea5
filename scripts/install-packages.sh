#!/usr/bin/env bash
# Installs the Debian packages the build needs, those that are missing.
# Run by the build scripts, with any further packages they need as
# arguments; safe to run again.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
    freetds-dev freetds-bin libgnutls28-dev
    libsqlite3-dev libsodium-dev libsecret-1-dev libxlsxwriter-dev zlib1g-dev
    libx11-dev
    libbenchmark-dev
    fonts-dejavu-core fonts-liberation2
    poppler-utils unzip
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Eksik paketler kuruluyor: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Paket kurmak için root ya da sudo gerekli." >&2; exit 1; }
        sudo=sudo
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
