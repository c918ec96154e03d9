#!/usr/bin/env bash
# A private Samba server for the network tests, bound to 127.0.0.1 only.
#
# Usage: tests/samba/smbd-fixture.sh start STATE_DIR
#        tests/samba/smbd-fixture.sh stop  STATE_DIR
#
# `start` builds everything in STATE_DIR (configuration, passdb, state, lock, cache, pid,
# private and ncalrpc folders, the shared trees, the logs STATE_DIR/log/log.*); nothing under
# /etc/samba or /var/lib/samba is read or changed. It stops a server left running from the same
# STATE_DIR first, picks a free port, starts smbd and waits until it answers. Then it writes:
#   STATE_DIR/port         the TCP port on 127.0.0.1
#   STATE_DIR/credentials  the user of the private share, in smbclient's -A format
#                          (username=, password=, domain=); mode 600, password new per start
#   STATE_DIR/client.conf  a minimal client configuration, so that smbclient (-s) never reads
#                          the machine's smb.conf
#   STATE_DIR/client-home  a HOME for libsmbclient clients: its .smb/smb.conf is client.conf,
#                          which the library then reads instead of the machine's smb.conf
# `stop` ends that server (and its helpers) and removes port and credentials; it is harmless
# when nothing runs. Needs root (to start smbd and to create the Unix account once).
#
# Shares (all read-only but live):
#   public   guest access, comment "Quarrow public test share":
#     readme.txt                                 21 bytes    2020-01-02 03:04:05 UTC
#     .hidden.txt                                 7 bytes    2020-01-02 03:04:05 UTC
#     big-sparse.bin                     5368709120 bytes    2021-06-15 12:00:00 UTC (sparse)
#     Dossier été/naïve file.txt               1000 bytes    2019-07-14 10:30:00 UTC
#     Dossier été/level 2/level 3/deep.txt     4096 bytes    2018-12-31 23:59:59 UTC
#     docs/notes.md                               0 bytes    2022-02-22 22:22:22 UTC
#     empty/                                  (no entries)
#     every folder                                           2023-05-06 07:08:09 UTC
#   private  user quarrowtest only, comment "Quarrow private test share":
#     top-secret.txt (42 bytes), reports/q1.txt (11 bytes)
#   hidden$  guest access, not browseable by name, comment "Quarrow hidden test share":
#     only.txt (5 bytes)
#     wide/dA..dL/eA..eF/  72 folders, each with two files of distinct sizes (parallel walks)
#   printq   a printer share (prints to nowhere), comment "Quarrow test printer"
#   live     guest access, writable (as the fixture's user), not browseable (no listing of
#            the server shows it), empty at the start, comment "Quarrow live test share":
#            tests that change a share work in a folder of their own there
#   IPC$     as always
set -euo pipefail

readonly FIXTURE_USER=quarrowtest
readonly WORKGROUP=QUARROWTEST

# shellcheck source=../support/fixture-arguments.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fixture-arguments.sh" "$@"

# Processes that run with this STATE_DIR's configuration: smbd, its per-client children,
# samba-dcerpcd (started on demand, in a session of its own) and its rpcd_* workers.
fixture_pids() {
  ps -e -o pid= -o args= | awk -v conf="$state/smb.conf" -v self=$$ '
    {
      args = " " $0 " "
      sub(/^ *[0-9]+ /, "", args)
      if ($1 != self && (index(args, " " conf " ") || index(args, " --configfile=" conf " ")))
        print $1
    }'
}

# wait_gone SECONDS: true once no fixture process is left, false after SECONDS.
wait_gone() {
  local deadline=$((SECONDS + $1))
  while [[ -n $(fixture_pids) ]]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

stop_server() {
  local pid_file pid pids
  # The daemons first (they end their own children), then whatever is left.
  for pid_file in "$state/run/smbd.pid" "$state/run/samba-dcerpcd.pid"; do
    [[ -s $pid_file ]] || continue
    pid=$(tr -dc '0-9' <"$pid_file")
    if [[ -n $pid && $'\n'$(fixture_pids)$'\n' == *$'\n'"$pid"$'\n'* ]]; then
      kill -TERM "$pid" 2>/dev/null || true
    fi
  done
  if ! wait_gone 10; then
    pids=$(fixture_pids)
    if [[ -n $pids ]]; then
      echo "smbd-fixture: terminating leftover processes: ${pids//$'\n'/ }" >&2
      # shellcheck disable=SC2086
      kill -TERM $pids 2>/dev/null || true
    fi
    if ! wait_gone 5; then
      pids=$(fixture_pids)
      echo "smbd-fixture: killing processes that ignore SIGTERM: ${pids//$'\n'/ }" >&2
      # shellcheck disable=SC2086
      [[ -z $pids ]] || kill -KILL $pids 2>/dev/null || true
      wait_gone 5 || die "fixture processes survive SIGKILL: $(fixture_pids | tr '\n' ' ')"
    fi
  fi
  rm -f "$state/run/smbd.pid" "$state/run/samba-dcerpcd.pid" "$state/port" "$state/credentials"
}

port_in_use() {
  [[ -n $(ss -Hltn "sport = :$1" 2>/dev/null) ]]
}

pick_port() {
  local port
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 40000))
    if ! port_in_use "$port"; then
      echo "$port"
      return 0
    fi
  done
  die "no free TCP port found"
}

# make_file PATH SIZE 'DATE UTC'
make_file() {
  head -c "$2" /dev/zero | tr '\0' 'q' >"$1"
  touch -d "$3" "$1"
}

build_trees() {
  local shares=$state/shares
  rm -rf "$shares"
  mkdir -p "$shares/public" "$shares/private" "$shares/hidden" "$shares/spool" "$shares/live"

  local pub=$shares/public
  mkdir -p "$pub/Dossier été/level 2/level 3" "$pub/docs" "$pub/empty"
  printf 'Quarrow public share\n' >"$pub/readme.txt"
  touch -d '2020-01-02 03:04:05 UTC' "$pub/readme.txt"
  printf 'secret\n' >"$pub/.hidden.txt"
  touch -d '2020-01-02 03:04:05 UTC' "$pub/.hidden.txt"
  truncate -s 5G "$pub/big-sparse.bin"
  touch -d '2021-06-15 12:00:00 UTC' "$pub/big-sparse.bin"
  make_file "$pub/Dossier été/naïve file.txt" 1000 '2019-07-14 10:30:00 UTC'
  make_file "$pub/Dossier été/level 2/level 3/deep.txt" 4096 '2018-12-31 23:59:59 UTC'
  make_file "$pub/docs/notes.md" 0 '2022-02-22 22:22:22 UTC'
  # Folder times last, deepest first, so that creating entries does not change them again.
  find "$pub" -depth -type d -exec touch -d '2023-05-06 07:08:09 UTC' {} +

  local priv=$shares/private
  mkdir -p "$priv/reports"
  make_file "$priv/top-secret.txt" 42 '2020-10-10 10:10:10 UTC'
  make_file "$priv/reports/q1.txt" 11 '2020-04-01 09:00:00 UTC'
  chown -R "$FIXTURE_USER:" "$priv"

  make_file "$shares/hidden/only.txt" 5 '2020-01-01 00:00:00 UTC'
  local d e size=1
  for d in A B C D E F G H I J K L; do
    for e in A B C D E F; do
      mkdir -p "$shares/hidden/wide/d$d/e$e"
      head -c "$size" /dev/zero >"$shares/hidden/wide/d$d/e$e/one.bin"
      head -c $((size * 3)) /dev/zero >"$shares/hidden/wide/d$d/e$e/three.txt"
      size=$((size + 1))
    done
  done

  chmod -R u=rwX,go=rX "$pub" "$priv" "$shares/hidden"
  chmod 1777 "$shares/spool"
  chown "$FIXTURE_USER:" "$shares/live"
}

write_server_conf() {
  local port=$1
  cat >"$state/smb.conf" <<EOF
# Generated by tests/samba/smbd-fixture.sh; rewritten on every start.
[global]
    server role = standalone server
    workgroup = $WORKGROUP
    netbios name = QUARROWFIX
    server string = Quarrow test server
    interfaces = 127.0.0.1
    bind interfaces only = yes
    smb ports = $port
    disable netbios = yes
    server min protocol = SMB2_02

    security = user
    map to guest = Bad User
    guest account = nobody
    restrict anonymous = 0
    passdb backend = tdbsam:$state/private/passdb.tdb
    obey pam restrictions = no
    unix password sync = no

    private dir = $state/private
    state directory = $state/state
    lock directory = $state/lock
    cache directory = $state/cache
    pid directory = $state/run
    ncalrpc dir = $state/ncalrpc
    binddns dir = $state/bind-dns
    usershare path =
    registry shares = no
    config backend = file

    log level = 1
    max log size = 0

    load printers = no
    printcap name = /dev/null
    printing = bsd
    disable spoolss = yes

[public]
    comment = Quarrow public test share
    path = $state/shares/public
    guest ok = yes
    read only = yes

[private]
    comment = Quarrow private test share
    path = $state/shares/private
    guest ok = no
    valid users = $FIXTURE_USER
    read only = yes

[hidden\$]
    comment = Quarrow hidden test share
    path = $state/shares/hidden
    guest ok = yes
    read only = yes

[live]
    comment = Quarrow live test share
    path = $state/shares/live
    guest ok = yes
    read only = no
    browseable = no
    force user = $FIXTURE_USER

[printq]
    comment = Quarrow test printer
    path = $state/shares/spool
    printable = yes
    print command = /bin/true
    lpq command = /bin/true
    lprm command = /bin/true
    guest ok = yes
EOF
}

write_client_conf() {
  mkdir -p "$state/client"
  cat >"$state/client.conf" <<EOF
# Generated by tests/samba/smbd-fixture.sh: a client configuration that keeps smbclient and
# libsmbclient away from the machine's smb.conf and state.
[global]
    workgroup = $WORKGROUP
    client min protocol = SMB2_02
    disable netbios = yes
    name resolve order = host
    lock directory = $state/client
    state directory = $state/client
    cache directory = $state/client
    private dir = $state/client
    ncalrpc dir = $state/client
    log level = 0
EOF
  # libsmbclient reads $HOME/.smb/smb.conf in place of the machine's smb.conf when it exists,
  # and smbc_setConfiguration only adds to what was read then: tests run it with this HOME.
  mkdir -p "$state/client-home/.smb"
  cp "$state/client.conf" "$state/client-home/.smb/smb.conf"
}

ensure_user() {
  if ! getent passwd "$FIXTURE_USER" >/dev/null; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$FIXTURE_USER"
  fi
}

# smbd -D daemonizes (a session of its own) and leaves STATE_DIR/run/smbd.pid. -l sets the log
# folder before smb.conf is read, and smbd hands it on to samba-dcerpcd and its rpcd_* workers
# (started on demand for share listings). Only the rpcd_* interface queries still create empty
# log files under /var/log/samba; where a private mount namespace is allowed, a folder of
# STATE_DIR is mounted over /var/log/samba for the server's processes, so those land there too.
launch_smbd() {
  local logs=$state/log
  mkdir -p "$logs" "$state/log-default"
  if [[ -d /var/log/samba ]] && unshare --mount --propagation private true 2>/dev/null; then
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --mount --propagation private sh -c \
      'mount --bind "$1" /var/log/samba && exec smbd -D -s "$2" -l "$3"' \
      sh "$state/log-default" "$state/smb.conf" "$logs" </dev/null >>"$logs/smbd.out" 2>&1
  else
    smbd -D -s "$state/smb.conf" -l "$logs" </dev/null >>"$logs/smbd.out" 2>&1
  fi
}

start_server() {
  [[ $(id -u) -eq 0 ]] || die "start needs root"
  stop_server

  rm -rf "$state/private" "$state/state" "$state/lock" "$state/cache" "$state/run" \
    "$state/ncalrpc" "$state/bind-dns" "$state/client" "$state/client-home" "$state/log" \
    "$state/log-default"
  mkdir -p "$state/state" "$state/lock" "$state/cache" "$state/run" "$state/ncalrpc" \
    "$state/bind-dns"
  install -d -m 700 "$state/private"

  ensure_user
  build_trees

  local port
  port=$(pick_port)
  write_server_conf "$port"
  write_client_conf

  local password
  # About 120 letters and digits come out of 512 random bytes; 24 of them are kept.
  password=$(head -c 512 /dev/urandom | tr -dc 'A-Za-z0-9')
  password=${password:0:24}
  [[ ${#password} -eq 24 ]] || die "could not generate a password"
  printf '%s\n%s\n' "$password" "$password" |
    smbpasswd -c "$state/smb.conf" -D 0 -s -a "$FIXTURE_USER" >/dev/null

  (
    umask 077
    printf 'username=%s\npassword=%s\ndomain=%s\n' "$FIXTURE_USER" "$password" "$WORKGROUP" \
      >"$state/credentials.new"
  )

  launch_smbd ||
    die "smbd did not start; log tail:$(echo; tail -n 30 "$state/log/smbd.out" "$state/log/log.smbd" 2>/dev/null)"

  # Bounded wait until the server lists its shares to a guest: polling ends as soon as it does,
  # so the bound (60 s, each try at most 10 s more) is wide enough for a loaded machine.
  local ready=0 deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    if [[ -s $state/run/smbd.pid ]] &&
      timeout 10 smbclient -s "$state/client.conf" -L //127.0.0.1 -p "$port" -N \
        >/dev/null 2>&1; then
      ready=1
      break
    fi
    sleep 0.5
  done
  if [[ $ready -ne 1 ]]; then
    echo "smbd-fixture: smbd does not answer on 127.0.0.1:$port; log tail:" >&2
    tail -n 30 "$state/log/smbd.out" "$state/log/log.smbd" >&2 2>/dev/null || true
    stop_server
    rm -f "$state/credentials.new"
    exit 1
  fi

  mv -f "$state/credentials.new" "$state/credentials"
  echo "$port" >"$state/port"
  echo "smbd-fixture: smbd (pid $(cat "$state/run/smbd.pid")) serves 127.0.0.1:$port from $state"
}

case $command in
  start) start_server ;;
  stop) stop_server ;;
  *) usage ;;
esac
