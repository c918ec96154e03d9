#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quarrow need, when some are missing.
# Runs as root (or through sudo when it is there). Usage: scripts/install-deps.sh [--bench]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  libmount-dev libblkid-dev libre2-dev
  libgtest-dev libgmock-dev
  libsmbclient-dev samba smbclient libpugixml-dev
  libavahi-client-dev avahi-daemon wsdd dbus iproute2
  qt6-base-dev xvfb xauth
  qtkeychain-qt6-dev
  libsecret-1-0 libsecret-tools
  gnome-keyring
  libsqlite3-dev
  help2man
  appstream
  qt6-tools-dev
  qt6-l10n-tools
  qt6-translations-l10n
  # The fuzz targets: clang with its runtimes (libclang-rt-dev brings the default clang's,
  # libclang-rt-14-dev on Debian 12, which holds libFuzzer).
  clang libclang-rt-dev
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(fd-find bfs ncdu gdu hyperfine libbenchmark-dev time bc plocate)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
# Daemons among the packages (avahi-daemon, wsdd, smbd) would start machine-wide as they are
# installed; the tests start private ones of their own. A policy-rc.d that refuses every start
# (exit 101) keeps them down during the install; one the machine already has is left alone.
if [[ ! -e /usr/sbin/policy-rc.d ]]; then
  trap '"${sudo[@]}" rm -f /usr/sbin/policy-rc.d' EXIT
  printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee /usr/sbin/policy-rc.d >/dev/null
  "${sudo[@]}" chmod 755 /usr/sbin/policy-rc.d
fi
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
