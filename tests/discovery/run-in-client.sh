#!/usr/bin/env bash
# Runs a test program inside the client namespace of tests/discovery/netns-fixture.sh, with the
# client's own bus as the system bus, so that it browses through the client's avahi-daemon.
# Where the fixture could not make namespaces, runs the program here with
# QUARROW_NETNS_UNAVAILABLE set to the reason, for its tests to skip saying why.
#
# Usage: tests/discovery/run-in-client.sh STATE_DIR PROGRAM [ARGUMENTS...]
set -euo pipefail

[[ $# -ge 2 ]] || {
  echo "usage: $0 STATE_DIR PROGRAM [ARGUMENTS...]" >&2
  exit 2
}
state=$1
shift

if [[ -f $state/unavailable ]]; then
  QUARROW_NETNS_UNAVAILABLE=$(cat "$state/unavailable") exec "$@"
fi
[[ -f $state/env ]] || {
  echo "run-in-client: $state/env is missing: the netns fixture did not start" >&2
  exit 1
}
value() {
  sed -n "s/^$1=//p" "$state/env" | head -n 1
}
exec ip netns exec "$(value CLI_NS)" env DBUS_SYSTEM_BUS_ADDRESS="$(value CLI_DBUS)" \
  QUARROW_NETNS_DIR="$state" "$@"
