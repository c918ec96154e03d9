#!/usr/bin/env bash
# Runs a command against a private Secret Service: a D-Bus session bus of its own (with no
# service activation, so nothing starts behind the test's back) and gnome-keyring-daemon on it
# with an unlocked login keyring, all in a temporary folder, both stopped by PID when the
# command ends. Exits 77 (skipped) when dbus-daemon or gnome-keyring-daemon is missing.
#
# Usage: tests/ui/with-keyring.sh COMMAND [ARGS...]
set -euo pipefail

for tool in dbus-daemon dbus-send gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-keyring: $tool is not installed: the keyring tests are skipped" >&2
    exit 77
  fi
done

work=$(mktemp -d /tmp/quarrow-keyring-XXXXXX)
bus_pid=
keyring_pid=
stop_all() {
  if [[ -n $keyring_pid ]]; then
    kill "$keyring_pid" 2>/dev/null || true
    wait "$keyring_pid" 2>/dev/null || true
  fi
  if [[ -n $bus_pid ]]; then
    kill "$bus_pid" 2>/dev/null || true
    wait "$bus_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 143' TERM INT

mkdir -m 700 "$work/home" "$work/data" "$work/runtime"
bus_address="unix:path=$work/bus"
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$bus_address</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.log" 2>&1 &
bus_pid=$!

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false after SECONDS. Polling ends as
# soon as it succeeds, so the bounds below are wide enough for a loaded machine.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
bus_answers() {
  dbus-send --bus="$bus_address" --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetId
}
secrets_owned() {
  dbus-send --bus="$bus_address" --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q 'boolean true'
}
if ! wait_for 30 bus_answers; then
  echo "with-keyring: the private D-Bus session bus did not start:" >&2
  cat "$work/bus.log" >&2
  exit 1
fi

# The keyring's own password, read on standard input: with it the daemon creates and unlocks
# the "login" keyring at once, so no unlock prompt ever waits for a user.
keyring_password=$(head -c 24 /dev/urandom | base64)
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME="$work/data" \
  XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="$bus_address" \
  gnome-keyring-daemon --foreground --components=secrets --unlock \
  <<<"$keyring_password" >"$work/keyring.log" 2>&1 &
keyring_pid=$!
unset keyring_password
if ! wait_for 30 secrets_owned; then
  echo "with-keyring: gnome-keyring-daemon did not take the Secret Service name:" >&2
  cat "$work/keyring.log" >&2
  exit 1
fi

# QtKeychain picks the Secret Service only outside KDE sessions.
status=0
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u KDE_SESSION_VERSION \
  -u GNOME_DESKTOP_SESSION_ID DBUS_SESSION_BUS_ADDRESS="$bus_address" "$@" || status=$?
exit "$status"
