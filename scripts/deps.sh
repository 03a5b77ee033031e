#!/usr/bin/env bash
# Installs the Debian 12 packages Quillo needs to build, test and run, when missing, and
# the packages named as arguments (scripts/package.sh adds what building a .deb needs).
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-multimedia-dev qt6-translations-l10n
  locales libc-l10n
  libgl1-mesa-dev
  libzip-dev zlib1g-dev zip unzip
  libicu-dev
  libssl-dev libzstd-dev
  poppler-utils
  libhunspell-dev hunspell-ru hunspell-en-us
  xvfb xauth
  fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra
  desktop-file-utils appstream
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

# The system's own Russian texts of its errors (a full disk, a refused permission) need the
# Russian locale; a minimal system has only C.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Generating the locale ru_RU.UTF-8"
  $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
