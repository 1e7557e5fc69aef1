#!/usr/bin/env bash
# Installs the Debian packages Velkora needs. Idempotent: packages already
# present are not fetched again.
#   install-deps.sh run    what building and running the programs needs
#   install-deps.sh        that, and what the tests need (PostgreSQL, CUPS,
#                          the fuzzing compiler, the package checks)
set -euo pipefail

RUN_PACKAGES=(
  g++ cmake ninja-build pkg-config zlib1g-dev libsqlite3-dev libpq-dev libdeflate-dev
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  qt6-charts-dev libqt6opengl6-dev
  libgl-dev
  libcups2-dev libsodium-dev libqrencode-dev
  fonts-dejavu-core
)
TEST_PACKAGES=(
  clang libclang-rt-14-dev pigz gzip zstd
  postgresql cups cups-client
  xvfb xauth locales python3 poppler-utils
  dpkg-dev file binutils lintian
  zbar-tools  # the Pix QR codes read back by zbarimg
)

PACKAGES=("${RUN_PACKAGES[@]}")
if [ "${1:-all}" != run ]; then PACKAGES+=("${TEST_PACKAGES[@]}"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Instalando: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
