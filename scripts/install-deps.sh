#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Quillorn
# need. Safe to run again: it installs only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  clang libclang-rt-14-dev
  libgtkmm-4.0-dev libwebkitgtk-6.0-dev libsoup-3.0-dev nlohmann-json3-dev
  # reading checked pages; curl is the directory check benchmark's peer, openssl makes
  # the check tests' self-signed certificate
  libxml2-dev curl openssl
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  weston appstream
  xvfb xauth dbus dbus-x11 at-spi2-core python3 python3-pyatspi gir1.2-atspi-2.0 xdotool
  desktop-file-utils fonts-dejavu-core fonts-liberation2
  # a folder that ignores letter case, as on a USB stick, for the profile tests
  exfat-fuse exfatprogs
  # profile passwords in the Secret Service; the tests run a keyring of their own
  libsecret-1-dev gnome-keyring libsecret-tools
  # translations: xgettext and msgfmt, and the German and French locales the tests run under
  gettext locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The German tests run under de_DE.UTF-8, and a language without a catalogue is
# tried under fr_FR.UTF-8: both locales must exist. localedef makes only the
# one asked for and leaves the others of the machine alone.
for name in de_DE fr_FR; do
  if ! locale -a | grep -qx "${name}.utf8"; then
    echo "Making the locale ${name}.UTF-8"
    $SUDO localedef -i "$name" -f UTF-8 "${name}.UTF-8"
  fi
done
