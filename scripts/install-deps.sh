#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quarrow need, when some are missing.
# Runs as root (or through sudo when it is there). Usage: scripts/install-deps.sh [--bench]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  libmount-dev libblkid-dev libre2-dev
  libgtest-dev libgmock-dev
  libsmbclient-dev samba smbclient libpugixml-dev libcurl4-openssl-dev
  qt6-base-dev xvfb xauth
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(fd-find bfs ncdu gdu hyperfine libbenchmark-dev time bc)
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
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
