#!/usr/bin/env bash
# Builds the Debian package in build/release and checks that it installs on a clean Debian 12
# root and that both programs start from it. Needs root, debootstrap and the Debian mirror
# that apt is configured with (it downloads a minimal system and the package's dependencies).
# Usage: scripts/check-package.sh [--skip-build]
set -euo pipefail

cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$source_dir/build/release

if [[ $(id -u) -ne 0 ]]; then
    echo "check-package: run as root (debootstrap and chroot need it)" >&2
    exit 2
fi
for tool in debootstrap dpkg-deb dpkg-shlibdeps cpack; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-package: $tool is missing (Debian: debootstrap, dpkg-dev, cmake)" >&2
        exit 2
    fi
done

if [[ "${1:-}" != "--skip-build" ]]; then
    # The tests are not part of the package: leave them out of this tree.
    cmake --preset release -DQUARROW_BUILD_TESTS=OFF
    cmake --build --preset release
    (cd "$build_dir" && cpack -G DEB)
fi
version=$(sed -n 's/^project(Quarrow VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package=$build_dir/quarrow_${version}_$(dpkg --print-architecture).deb
if [[ ! -f $package ]]; then
    echo "check-package: $package was not built" >&2
    exit 1
fi
echo "== $package"
dpkg-deb --info "$package"
dpkg-deb --contents "$package"

# The mirror apt uses here for Debian itself (deb822 .sources or one-line .list files), and
# its security archive when there is one.
apt_sources() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
        2>/dev/null || true
}
mirror=$(apt_sources | sed -n -e 's|^URIs:[[:space:]]*\([^[:space:]]*/debian\)/*$|\1|p' \
    -e 's|^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*/debian\)/*[[:space:]].*|\2|p' |
    head -n 1)
security=$(apt_sources | sed -n -e 's|^URIs:[[:space:]]*\([^[:space:]]*/debian-security\)/*$|\1|p' \
    -e 's|^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*/debian-security\)/*[[:space:]].*|\2|p' |
    head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
echo "== mirror: $mirror${security:+ (security: $security)}"

root=$(mktemp -d /tmp/quarrow-package-root.XXXXXX)
chmod 755 "$root" # apt's download user must reach the root's cache
quarrow_pid=""
cleanup() {
    if [[ -n $quarrow_pid ]] && kill -0 "$quarrow_pid" 2>/dev/null; then
        kill "$quarrow_pid" 2>/dev/null || true
        wait "$quarrow_pid" 2>/dev/null || true
    fi
    for mounted in "$root/dev/pts" "$root/sys" "$root/proc"; do
        if mountpoint -q "$mounted"; then
            umount "$mounted" || umount -l "$mounted"
        fi
    done
    # Never crosses into a file system that is still mounted below the root.
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "== debootstrap bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || {
    tail -n 30 "$root.log" >&2
    rm -f "$root.log"
    echo "check-package: debootstrap could not build a root from $mirror" >&2
    exit 1
}
rm -f "$root.log"
{
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    if [[ -n $security ]]; then
        echo "deb $security bookworm-security main"
    fi
} >"$root/etc/apt/sources.list"
# Keep what apt here says about stale Release files (a frozen mirror), and start no services.
check_valid_until=""
eval "$(apt-config shell check_valid_until Acquire::Check-Valid-Until)"
if [[ $check_valid_until == false ]]; then
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99check-valid-until"
fi
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev/pts "$root/dev/pts" # apt logs through a terminal

cp "$package" "$root/tmp/"
echo "== apt-get install ./$(basename "$package")"
chroot "$root" apt-get update -q
chroot "$root" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "./tmp/$(basename "$package")"

echo "== quarrow-cli --version"
chroot "$root" quarrow-cli --version
echo "== quarrow-cli ls /"
chroot "$root" env QUARROW_DISCOVERY=off quarrow-cli ls /
echo "== man pages and completion"
ls -l "$root/usr/share/man/man1/quarrow.1.gz" "$root/usr/share/man/man1/quarrow-cli.1.gz" \
    "$root/usr/share/bash-completion/completions/quarrow-cli"

echo "== quarrow (offscreen, 3 s)"
mkdir -p "$root/tmp/home"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/tmp/home QT_QPA_PLATFORM=offscreen \
    QUARROW_DISCOVERY=off quarrow >"$root/tmp/quarrow.log" 2>&1 &
quarrow_pid=$!
sleep 3
if ! kill -0 "$quarrow_pid" 2>/dev/null; then
    status=0
    wait "$quarrow_pid" || status=$?
    quarrow_pid=""
    cat "$root/tmp/quarrow.log" >&2
    echo "check-package: quarrow ended within 3 s (status $status)" >&2
    exit 1
fi
kill "$quarrow_pid"
wait "$quarrow_pid" 2>/dev/null || true
quarrow_pid=""
cat "$root/tmp/quarrow.log"
echo "quarrow started and ran for 3 s"
echo "== the package installs and both programs start"
