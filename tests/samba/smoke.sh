#!/usr/bin/env bash
# Checks with smbclient that the fixture server in STATE_DIR serves what the network tests
# rely on. Usage: tests/samba/smoke.sh STATE_DIR
set -euo pipefail

state=${1:?usage: $0 STATE_DIR}
port=$(<"$state/port")
creds=$state/credentials
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# smb ARGS...: smbclient against the fixture with its own client configuration, times in UTC.
smb() {
  TZ=UTC timeout 20 smbclient -s "$state/client.conf" -p "$port" "$@" 2>&1
}

# expect_lines WHAT OUTPUT PATTERN...: each extended regex matches some line of OUTPUT.
expect_lines() {
  local what=$1 output=$2 pattern
  shift 2
  for pattern in "$@"; do
    grep -qE -- "$pattern" <<<"$output" || fail "$what: no line matches '$pattern'"$'\n'"$output"
  done
}

# The server listens on loopback only (other tests may hold the port on other loopback addresses
# meanwhile: only smbd's own sockets count).
listeners=$(ss -Hltnp "sport = :$port" | grep -F '"smbd"' | awk '{ print $4 }' | sort -u)
[[ $listeners == "127.0.0.1:$port" ]] || fail "listening sockets for port $port: $listeners"

# The credentials file is private to its owner.
[[ $(stat -c %a "$creds") == 600 ]] || fail "credentials mode is $(stat -c %a "$creds")"

# A guest share listing shows every share with its type and comment, so a client can keep
# the disk shares only.
listing=$(smb -L //127.0.0.1 -N) || fail "guest share listing failed"$'\n'"$listing"
expect_lines "guest -L" "$listing" \
  '^\s+public\s+Disk\s+Quarrow public test share$' \
  '^\s+private\s+Disk\s+Quarrow private test share$' \
  '^\s+hidden\$\s+Disk\s+Quarrow hidden test share$' \
  '^\s+printq\s+Printer\s+Quarrow test printer$' \
  '^\s+IPC\$\s+IPC\s'

# A guest sees the public tree: sizes (one above 4 GiB), times, attributes, non-ASCII names
# and names with spaces, three levels down.
tree=$(smb //127.0.0.1/public -N -c 'ls; ls "Dossier été\*"; ls "Dossier été\level 2\level 3\*"') ||
  fail "guest ls of public failed"$'\n'"$tree"
expect_lines "guest ls public" "$tree" \
  '^\s+readme\.txt\s+N\s+21\s+Thu Jan  2 03:04:05 2020$' \
  '^\s+big-sparse\.bin\s+N\s+5368709120\s+Tue Jun 15 12:00:00 2021$' \
  '^\s+\.hidden\.txt\s+H\s+7\s' \
  '^\s+Dossier été\s+D\s+0\s+Sat May  6 07:08:09 2023$' \
  '^\s+naïve file\.txt\s+N\s+1000\s+Sun Jul 14 10:30:00 2019$' \
  '^\s+deep\.txt\s+N\s+4096\s+Mon Dec 31 23:59:59 2018$'

# The hidden share is reachable by its name.
hidden=$(smb '//127.0.0.1/hidden$' -N -c ls) || fail "guest ls of hidden\$ failed"$'\n'"$hidden"
expect_lines "guest ls hidden\$" "$hidden" '^\s+only\.txt\s+N\s+5\s'

# Guests, and the user with a wrong password, are refused on the private share; the
# credentials file opens it.
if out=$(smb //127.0.0.1/private -N -c ls); then
  fail "guest could list private"$'\n'"$out"
else
  expect_lines "guest on private" "$out" 'NT_STATUS_ACCESS_DENIED'
fi
user=$(sed -n 's/^username=//p' "$creds")
if out=$(smb //127.0.0.1/private -U "$user%not-the-password" -c ls); then
  fail "a wrong password listed private"$'\n'"$out"
else
  expect_lines "wrong password on private" "$out" 'NT_STATUS_LOGON_FAILURE'
fi
private=$(smb //127.0.0.1/private -A "$creds" -c 'ls; ls reports\*') ||
  fail "ls of private with the credentials file failed"$'\n'"$private"
expect_lines "user ls private" "$private" \
  '^\s+top-secret\.txt\s+N\s+42\s' \
  '^\s+reports\s+D\s' \
  '^\s+q1\.txt\s+N\s+11\s'

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "samba fixture on 127.0.0.1:$port: all checks passed"
