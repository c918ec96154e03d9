#!/usr/bin/env bash
# Two network namespaces joined by a veth pair, for the discovery tests: a server that
# announces itself (WS-Discovery through wsdd, DNS-SD through avahi) and a client with its own
# avahi-daemon to browse through. Nothing here touches the host's interfaces or routes.
#
# Usage: tests/discovery/netns-fixture.sh start STATE_DIR
#        tests/discovery/netns-fixture.sh stop  STATE_DIR
#
# `start` stops what a previous start from the same STATE_DIR left, then builds:
#   server namespace qrw-srv-PID, interface qrw0 with 10.251.0.1/24, running
#     smbd      bound to 10.251.0.1:445 only; one guest share "pub" holding hello.txt
#     wsdd      -i qrw0 -n WSDHOST -w QUARROWNET -4
#     dbus-daemon and avahi-daemon (host name qrw-srv) publishing _smb._tcp port 445 under
#               the name DNSSDHOST
#   client namespace qrw-cli-PID, interface qrw0 with 10.251.0.2/24, running its own
#     dbus-daemon and avahi-daemon (host name qrw-cli), for DNS-SD clients there
# and writes STATE_DIR/env, KEY=VALUE lines:
#   SRV_NS, CLI_NS, SRV_ADDR, CLI_ADDR, IFACE, SRV_DBUS, CLI_DBUS (the values for
#   DBUS_SYSTEM_BUS_ADDRESS in either namespace)
# Every daemon runs in the foreground of a process whose PID goes to STATE_DIR/pids. Each avahi
# runs in a mount namespace of its own with a tmpfs over /run and a folder of STATE_DIR over
# /etc/avahi/services, the paths it has built in; each bus listens on a file socket in
# STATE_DIR, since abstract sockets belong to one network namespace.
# When the machine cannot make namespaces (not root, no `ip netns`), `start` writes
# STATE_DIR/unavailable with the reason and succeeds, so that the tests can skip saying why.
# `stop` ends every process in the two namespaces (SIGTERM, then SIGKILL, each wait bounded),
# deletes the namespaces and removes STATE_DIR; it is harmless when nothing runs.
set -euo pipefail

readonly SRV_ADDR=10.251.0.1
readonly CLI_ADDR=10.251.0.2
readonly IFACE=qrw0

# shellcheck source=../support/fixture-arguments.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fixture-arguments.sh" "$@"

# env_value KEY: the value recorded in STATE_DIR/env, empty if none.
env_value() {
  [[ -f $state/env ]] || return 0
  sed -n "s/^$1=//p" "$state/env" | head -n 1
}

namespace_exists() {
  [[ -n $1 ]] || return 1
  local names
  names=$(ip netns list 2>/dev/null | awk '{print $1}')
  [[ $'\n'$names$'\n' == *$'\n'"$1"$'\n'* ]]
}

# The processes of this fixture: those recorded, and whatever else runs in its namespaces
# (samba-dcerpcd and the rpcd_* workers smbd starts on demand). A recorded PID that is no
# longer in a namespace of ours is left alone: it may belong to someone else by now.
fixture_pids() {
  local ns
  for ns in "$@"; do
    if namespace_exists "$ns"; then
      ip netns pids "$ns" 2>/dev/null || true
    fi
  done | sort -un
}

# wait_gone SECONDS NS...: true once no process is left in the namespaces.
wait_gone() {
  local deadline=$((SECONDS + $1))
  shift
  while [[ -n $(fixture_pids "$@") ]]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

stop_all() {
  local srv cli pids
  srv=$(env_value SRV_NS)
  cli=$(env_value CLI_NS)
  if [[ -f $state/namespaces ]]; then
    read -r srv cli <"$state/namespaces" || true
  fi
  pids=$(fixture_pids "$srv" "$cli")
  if [[ -n $pids ]]; then
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    if ! wait_gone 8 "$srv" "$cli"; then
      pids=$(fixture_pids "$srv" "$cli")
      echo "netns-fixture: killing processes that ignore SIGTERM: ${pids//$'\n'/ }" >&2
      # shellcheck disable=SC2086
      [[ -z $pids ]] || kill -KILL $pids 2>/dev/null || true
      wait_gone 5 "$srv" "$cli" || echo "netns-fixture: processes survive SIGKILL" >&2
    fi
  fi
  local ns
  for ns in "$srv" "$cli"; do
    if namespace_exists "$ns"; then
      ip netns delete "$ns" || echo "netns-fixture: could not delete namespace $ns" >&2
    fi
  done
  rm -rf "$state"
}

# launch NS NAME COMMAND...: runs COMMAND in namespace NS in the background, its output in
# STATE_DIR/log/NAME.log, and records its PID. Each daemon gets a session of its own: smbd
# signals its whole process group as it ends, which would otherwise be the group of whoever ran
# this script (ctest). A background job of a script is no group leader, so `setsid` needs no
# fork; it, `ip netns exec`, `unshare` (without --fork) and `sh -c 'exec ...'` all replace
# themselves, so the PID is the daemon's own.
launch() {
  local ns=$1 name=$2
  shift 2
  setsid ip netns exec "$ns" "$@" </dev/null >>"$state/log/$name.log" 2>&1 &
  echo "$!" >>"$state/pids"
}

# wait_for SECONDS WHAT COMMAND...: runs COMMAND until it succeeds, at most SECONDS.
wait_for() {
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "netns-fixture: timed out waiting for $what; logs:" >&2
      tail -n 20 "$state"/log/*.log >&2 2>/dev/null || true
      return 1
    fi
    sleep 0.2
  done
}

write_bus_conf() { # ROLE
  cat >"$state/$1/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$state/$1/bus.socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
}

write_avahi_conf() { # ROLE HOST_NAME
  cat >"$state/$1/avahi-daemon.conf" <<EOF
[server]
host-name=$2
use-ipv4=yes
use-ipv6=no
allow-interfaces=$IFACE
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-addresses=yes
publish-hinfo=no
publish-workstation=no
publish-aaaa-on-ipv4=no
publish-a-on-ipv6=no
EOF
}

bus_has_avahi() { # on the bus DBUS_SYSTEM_BUS_ADDRESS names
  local reply
  reply=$(timeout 10 dbus-send --system --print-reply --dest=org.freedesktop.Avahi / \
    org.freedesktop.Avahi.Server.GetState 2>/dev/null) || return 1
  [[ $reply == *'int32 2'* ]]
}

start_bus_and_avahi() { # NS ROLE HOST_NAME
  local ns=$1 role=$2
  mkdir -p "$state/$role/services"
  write_bus_conf "$role"
  write_avahi_conf "$role" "$3"
  launch "$ns" "$role-dbus" dbus-daemon --config-file="$state/$role/bus.conf" --nofork \
    --nopidfile
  wait_for 60 "the $role bus" test -S "$state/$role/bus.socket"
  # shellcheck disable=SC2016 # expanded by the inner shell
  launch "$ns" "$role-avahi" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$state/$role/bus.socket" \
    unshare --mount --propagation private sh -c \
    'mount -t tmpfs tmpfs /run && mount --bind "$1" /etc/avahi/services &&
     exec avahi-daemon --no-chroot --no-rlimits --no-drop-root -f "$2"' \
    sh "$state/$role/services" "$state/$role/avahi-daemon.conf"
}

write_smb_conf() {
  mkdir -p "$state/smb/pub" "$state/smb/private" "$state/smb/state" "$state/smb/lock" \
    "$state/smb/cache" "$state/smb/run" "$state/smb/ncalrpc" "$state/smb/log" \
    "$state/smb/log-default" "$state/smb/client"
  chmod 700 "$state/smb/private"
  printf 'hello from the server namespace\n' >"$state/smb/pub/hello.txt"
  chmod -R u=rwX,go=rX "$state/smb/pub"
  cat >"$state/smb/smb.conf" <<EOF
# Generated by tests/discovery/netns-fixture.sh; rewritten on every start.
[global]
    server role = standalone server
    workgroup = QUARROWNET
    netbios name = DNSSDHOST
    interfaces = $SRV_ADDR
    bind interfaces only = yes
    smb ports = 445
    disable netbios = yes
    server min protocol = SMB2_02
    map to guest = Bad User
    guest account = nobody
    restrict anonymous = 0
    passdb backend = tdbsam:$state/smb/private/passdb.tdb
    private dir = $state/smb/private
    state directory = $state/smb/state
    lock directory = $state/smb/lock
    cache directory = $state/smb/cache
    pid directory = $state/smb/run
    ncalrpc dir = $state/smb/ncalrpc
    usershare path =
    registry shares = no
    load printers = no
    printcap name = /dev/null
    disable spoolss = yes
    log level = 1

[pub]
    path = $state/smb/pub
    guest ok = yes
    read only = yes
EOF
  cat >"$state/smb/client.conf" <<EOF
[global]
    client min protocol = SMB2_02
    disable netbios = yes
    name resolve order = host
    lock directory = $state/smb/client
    state directory = $state/smb/client
    cache directory = $state/smb/client
    private dir = $state/smb/client
    ncalrpc dir = $state/smb/client
EOF
}

smb_lists_pub() { # NS
  local listing
  listing=$(ip netns exec "$1" timeout 10 smbclient -s "$state/smb/client.conf" -N \
    -L "//$SRV_ADDR" 2>/dev/null) || return 1
  grep -qw pub <<<"$listing"
}

udp_bound() { # NS PORT
  [[ -n $(ip netns exec "$1" ss -Hlun "sport = :$2") ]]
}

start_all() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "not root: network namespaces cannot be made" >"$state/unavailable"
    return 0
  fi
  if ! ip netns list >/dev/null 2>&1; then
    echo "'ip netns' is not available" >"$state/unavailable"
    return 0
  fi
  local tool
  for tool in avahi-daemon dbus-daemon dbus-send wsdd smbd smbclient unshare ss; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
  done

  stop_all
  mkdir -p "$state/log" "$state/srv/services" "$state/cli/services"
  : >"$state/pids"
  local srv=qrw-srv-$$ cli=qrw-cli-$$
  # Recorded before they exist, so that a start that fails half-way is cleaned up by stop.
  echo "$srv $cli" >"$state/namespaces"
  set -E
  trap 'echo "netns-fixture: start failed, cleaning up" >&2; stop_all; exit 1' ERR

  ip netns add "$srv"
  ip netns add "$cli"
  # Made inside the server namespace with its peer sent straight to the client one: the
  # host's namespace never holds either end.
  ip -n "$srv" link add "$IFACE" type veth peer name "$IFACE" netns "$cli"
  local ns addr
  for ns in "$srv" "$cli"; do
    addr=$CLI_ADDR
    [[ $ns != "$srv" ]] || addr=$SRV_ADDR
    ip -n "$ns" link set lo up
    ip -n "$ns" addr add "$addr/24" dev "$IFACE"
    ip -n "$ns" link set "$IFACE" up multicast on
    ip -n "$ns" route add 224.0.0.0/4 dev "$IFACE"
  done

  write_smb_conf
  # shellcheck disable=SC2016 # expanded by the inner shell
  launch "$srv" smbd unshare --mount --propagation private sh -c \
    'if [ -d /var/log/samba ]; then mount --bind "$1" /var/log/samba; fi &&
     exec smbd --foreground --no-process-group -s "$2" -l "$3"' \
    sh "$state/smb/log-default" "$state/smb/smb.conf" "$state/smb/log"
  launch "$srv" wsdd wsdd -i "$IFACE" -n WSDHOST -w QUARROWNET -4

  cat >"$state/srv/services/smb.service" <<'EOF'
<?xml version="1.0" standalone='no'?>
<!DOCTYPE service-group SYSTEM "avahi-service.dtd">
<service-group>
  <name>DNSSDHOST</name>
  <service>
    <type>_smb._tcp</type>
    <port>445</port>
  </service>
</service-group>
EOF
  start_bus_and_avahi "$srv" srv qrw-srv
  start_bus_and_avahi "$cli" cli qrw-cli

  # Polling ends as soon as each is up, so the bounds are wide enough for a loaded machine.
  wait_for 60 "smbd on $SRV_ADDR:445" smb_lists_pub "$cli"
  wait_for 60 "wsdd on UDP 3702" udp_bound "$srv" 3702
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$state/srv/bus.socket" \
    wait_for 60 "the server's avahi-daemon" bus_has_avahi
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$state/cli/bus.socket" \
    wait_for 60 "the client's avahi-daemon" bus_has_avahi

  cat >"$state/env" <<EOF
SRV_NS=$srv
CLI_NS=$cli
SRV_ADDR=$SRV_ADDR
CLI_ADDR=$CLI_ADDR
IFACE=$IFACE
SRV_DBUS=unix:path=$state/srv/bus.socket
CLI_DBUS=unix:path=$state/cli/bus.socket
EOF
  trap - ERR
  echo "netns-fixture: $srv ($SRV_ADDR) and $cli ($CLI_ADDR) are up; state in $state"
}

case $command in
  start) start_all ;;
  stop) stop_all ;;
  *) usage ;;
esac
