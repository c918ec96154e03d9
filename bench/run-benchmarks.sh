#!/usr/bin/env bash
# Whole-program comparisons on the large tree (bench/make-tree.py), side by side in one run:
# wall time (hyperfine, warm cache) and peak memory (GNU time) of quarrow-cli against GNU find,
# bfs, fd, du, gdu and ncdu, a chain of 5,000 nested folders, and a search in the window; and network searches on the private Samba
# server of the tests behind a delaying proxy (section network, needs root).
# The catalog (section catalog): answers from it against plocate over a database of the same
# tree, and building it against the same walk without it (also taking turns, bench/alternate.py).
# Usage: bench/run-benchmarks.sh [find|du|window|network|catalog|all]
# With BEFORE=/path/to/an/earlier/quarrow-cli, building the catalog taking turns times that
# program too, in the same rounds, so that a change is measured against what it changed.
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
case $what in
  find | du | window | network | catalog | all) ;;
  *)
    echo "usage: $0 [find|du|window|network|catalog|all]" >&2
    exit 2
    ;;
esac
scripts/install-deps.sh --bench
cmake --preset release -DQUARROW_BUILD_BENCH=ON >/dev/null
targets=(quarrow-cli)
[[ $what == window || $what == all ]] && targets+=(window_bench)
[[ $what == catalog || $what == all ]] && targets+=(quick_search_bench)
cmake --build --preset release --target "${targets[@]}" >/dev/null
q=build/release/src/quarrow-cli
if [[ $what != network ]]; then
  tree=bench/data/tree
  python3 bench/make-tree.py "$tree"
  files=$(find "$tree" -type f | wc -l)
  entries=$(find "$tree" | wc -l)
  echo "Tree: $tree, $files files, $entries entries"
fi

run() { # name, then hyperfine commands
  local name=$1
  shift
  echo
  echo "## $name"
  hyperfine --warmup 1 --runs 5 --style basic --ignore-failure "$@" 2>&1 | grep -E '^(Benchmark|  Time|Summary|  .* ran$|  .*times faster|    )' || true
}

ratio_run() { # title, then hyperfine arguments; prints the ratio of each mean to the first
  local title=$1 json
  json=$(mktemp)
  shift
  echo
  echo "## $title"
  hyperfine --warmup 1 --runs 5 --style basic --ignore-failure --export-json "$json" "$@" 2>&1 |
    grep -E '^(Benchmark|  Time|Summary|  .* ran$|  .*times faster|    )' || true
  if [[ -s $json ]]; then
    python3 - "$json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
for other in results[1:]:
    print(f"  mean time ratio: {other['command']} / {results[0]['command']} = "
          f"{other['mean'] / results[0]['mean']:.2f}")
PY
  fi
  rm -f "$json"
}

peak() { # command...: prints the peak resident memory and the bytes per entry
  local kb
  # A search that finds nothing ends with status 1: its memory counts all the same.
  kb=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1) || true
  printf '  peak %8d KiB  %6.1f bytes/entry  %s\n' "$kb" "$(echo "$kb * 1024 / $entries" | bc -l)" "$*"
}

if [[ $what == find || $what == all ]]; then
  ratio_run "find, one start node, every file: -j 1 against -j 2 (all workers share it)" \
    -n "quarrow-cli -j 1" "$q find -j 1 '*' $tree" \
    -n "quarrow-cli -j 2" "$q find -j 2 '*' $tree"
  # The same in alternating rounds, with the CPU time each took: on a shared machine the wall
  # time follows the other work, and the CPU time tells what the second worker costs.
  echo
  echo "## the same, -j 1 and -j 2 in alternating rounds"
  python3 bench/alternate.py --rounds 9 \
    "quarrow-cli -j 1" "$q find -j 1 '*' $tree" \
    "quarrow-cli -j 2" "$q find -j 2 '*' $tree"
  ratio_run "find -j 1 against bfs, no match" \
    -n "bfs" "bfs $tree -name zzqqxxnomatch" \
    -n "quarrow-cli -j 1" "$q find -j 1 zzqqxxnomatch $tree"
  ratio_run "find -j 1 against bfs, every file printed" \
    -n "bfs" "bfs $tree ! -type d" \
    -n "quarrow-cli -j 1" "$q find -j 1 '*' $tree"
  for j in 1 2; do
    run "find, no match, -j $j" \
      "$q find -j $j zzqqxxnomatch $tree" \
      "fdfind -u -t f -j $j '^zzqqxxnomatch\$' $tree" \
      "find $tree -name zzqqxxnomatch"
    run "find, every file, -j $j" \
      "$q find -j $j '*' $tree" \
      "fdfind -u -t f -j $j '' $tree" \
      "find $tree -type f"
  done
  run "find, regular expression, -j 1" \
    "$q find -j 1 -e 'lib.*\\.so' $tree" \
    "fdfind -u -t f -j 1 'lib.*\\.so' $tree"

  # A chain of 5,000 nested folders with one file at the bottom: the cost of depth alone.
  chain=bench/data/chain
  if [[ ! -f $chain/.complete ]]; then
    rm -rf "$chain"
    python3 - "$chain" <<'PY'
import os, sys
root = sys.argv[1]
os.makedirs(root)
fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
for _ in range(5000):
    os.mkdir("d", dir_fd=fd)
    below = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = below
os.close(os.open("bottom.txt", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
os.close(fd)
open(os.path.join(root, ".complete"), "w").close()
PY
  fi
  ratio_run "a chain of 5,000 nested folders" \
    -n "GNU find" "find $chain -name bottom.txt" \
    -n "quarrow-cli -j 1" "$q find -j 1 bottom.txt $chain"
fi

if [[ $what == window || $what == all ]]; then
  echo
  echo "## window search (every file of copy0 a result)"
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) build/release/bench/window_bench "$PWD/$tree/copy0" '*'
  echo "### the same with \"Expand result when found\""
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) build/release/bench/window_bench "$PWD/$tree/copy0" '*' --expand-when-found
  echo "### every file of the whole tree (about 470,000 results), then Expand All and sorts"
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) build/release/bench/window_bench "$PWD/$tree" '*'
  echo "### the same with Expand All and the sorts in one go on the window's thread (the baseline)"
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) build/release/bench/window_bench "$PWD/$tree" '*' --in-one-go
  echo "### disk usage of the whole tree in the window, then its treemap"
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) build/release/bench/window_bench --treemap "$PWD/$tree"
  hyperfine --runs 3 --style basic "$q find -j 5 '*' $PWD/$tree/copy0" 2>&1 | grep -E '^(Benchmark|  Time)'
  /usr/bin/time -f '  quarrow-cli find --tree, same search: peak memory %M KiB' \
    "$q" find --tree -j 5 '*' "$PWD/$tree/copy0" >/dev/null
fi

if [[ $what == du || $what == all ]]; then
  ratio_run "disk usage against ncdu" \
    -n "ncdu" "ncdu -0 -o /dev/null $tree" \
    -n "quarrow-cli du -j 1" "$q du -j 1 $tree" \
    -n "quarrow-cli du" "$q du $tree"
  run "disk usage" \
    "$q du $tree" \
    "du -s $tree" \
    "gdu -n $tree" \
    "$q find --tree '*' $tree"
  echo
  echo "## peak memory"
  peak "$q" du "$tree"
  peak "$q" find --tree '*' "$tree"
  peak "$q" find '*' "$tree"
  peak gdu -n "$tree"
  peak ncdu -o /dev/null "$tree"
  peak du -s "$tree"
fi

# Network searches on the private Samba server of the tests, started with a state folder of its
# own (bench/data/smb-bench). The fixture rebuilds its share folders at every start; the bench
# tree (a and b, 200 folders of 10 empty files each) is then added to the public share's folder,
# which smbd serves as it is on disk. Clients reach the server through bench/delay-proxy.py with
# a 2 ms round trip; bench/silent-server.py stands for a server that never answers.
# Only 127.0.0.1 is used.
if [[ $what == catalog || $what == all ]]; then
  # The catalog lives in a cache folder of its own, made afresh; plocate's database beside it.
  cache=$(mktemp -d)
  db=$cache/plocate.db
  export XDG_CACHE_HOME=$cache
  abs=$(realpath "$tree")
  ratio_run "building: a disk-usage walk, then the same walk keeping the catalog" \
    -n "du walk" "$q du -j 1 --depth 0 $tree" \
    -n "index add" --prepare "rm -rf $cache/quarrow" "$q index add -j 1 $tree"
  # The same two taking turns, so that both meet the same load on a shared machine; the walk
  # without the catalog runs with a cache folder of its own, where no catalog lies.
  echo
  echo "## building, the two in turn: medians of wall and CPU time (user and system)"
  nocache=$(mktemp -d)
  before=()
  [[ -n ${BEFORE:-} ]] && before=("+index add, $BEFORE" "$BEFORE index add -j 1 $tree")
  bench/alternate.py --rounds 7 --prepare "rm -rf $cache/quarrow" \
    "du walk" "XDG_CACHE_HOME=$nocache $q du -j 1 --depth 0 $tree" \
    "+index add" "$q index add -j 1 $tree" "${before[@]}"
  rm -rf "$nocache"
  [[ -s $cache/quarrow/catalog.sqlite ]] || $q index add -j 1 "$tree" >/dev/null
  updatedb -U "$abs" -o "$db" -l 0
  echo "  catalog file $(stat -c %s "$cache/quarrow/catalog.sqlite") bytes, plocate database $(stat -c %s "$db") bytes"
  # The first find makes the name table; the answers below read it in a fresh process each.
  $q find -j 1 --catalog zzqqxxnomatch "$tree" >/dev/null 2>&1 || true
  echo "  name table $(stat -c %s "$cache/quarrow/catalog.sqlite-names") bytes"
  ratio_run "making the name table afresh (each run after a change of the catalog)" \
    -n "plocate, no match" "plocate -d $db -b zzqqxxnomatch" \
    -n "quarrow-cli, table made" --prepare "rm -f $cache/quarrow/catalog.sqlite-names" \
    "$q find -j 1 --catalog zzqqxxnomatch $tree"
  # Each of quarrow's patterns beside plocate's for the same names ('*.c;*.h' is quarrow's
  # "*.[ch]"; plocate reads brackets in its own way).
  for pair in '*.c|*.c' 'Makefile|Makefile' '*.[ch]|*.c;*.h' 'zzqqxxnomatch|zzqqxxnomatch'; do
    ratio_run "answers, '${pair#*|}': plocate against the catalog" \
      -n "plocate" "plocate -d $db -b '${pair%%|*}'" \
      -n "quarrow-cli --catalog" "$q find -j 1 --catalog '${pair#*|}' $tree"
  done
  ratio_run "answers, regular expression '\\.[ch]\$': plocate against the catalog" \
    -n "plocate" "plocate -d $db -b -r '\\.[ch]\$'" \
    -n "quarrow-cli --catalog" "$q find -j 1 --catalog -e '\\.[ch]\$' $tree"
  # On a busy machine the wall time above follows the other work; the CPU time each answer
  # takes does not as much.
  if command -v perf >/dev/null; then
    echo
    echo "## CPU time of the same answers (perf stat, 10 runs; plocate from a copy without setgid)"
    cp "$(command -v plocate)" "$cache/plocate"
    set -f # the patterns go to the programs as they are
    for pair in '*.c|*.c' 'Makefile|Makefile' '*.[ch]|*.c;*.h' 'zzqqxxnomatch|zzqqxxnomatch'; do
      for command in "$cache/plocate -d $db -b ${pair%%|*}" \
        "$q find -j 1 --catalog ${pair#*|} $tree"; do
        # shellcheck disable=SC2086 # the words of the command
        printf '  %8s ms  %s\n' "$(perf stat -r 10 -x, -e task-clock $command 2>&1 >/dev/null |
          cut -d, -f1 | tail -n 1)" "$command"
      done
    done
    # The regular expression, and what starting the program costs before it answers anything.
    for command in "$cache/plocate -d $db -b -r \\.[ch]\$" "$q find -j 1 --catalog -e \\.[ch]\$ $tree" \
      "$q --version"; do
      # shellcheck disable=SC2086 # the words of the command
      printf '  %8s ms  %s\n' "$(perf stat -r 10 -x, -e task-clock $command 2>&1 >/dev/null |
        cut -d, -f1 | tail -n 1)" "$command"
    done
    set +f
  fi
  echo
  echo "## the desktop's search field: from each keystroke to its answer"
  build/release/bench/quick_search_bench
  echo
  echo "## memory while answering from the catalog"
  for pattern in zzqqxxnomatch Makefile '*.c' '*'; do
    peak "$q" find -j 1 --catalog "$pattern" "$tree"
  done
  peak "$q" find -j 1 --catalog -e '\.[ch]$' "$tree"
  unset XDG_CACHE_HOME
  rm -rf "$cache"
fi

if [[ $what == network || $what == all ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo
    echo "## network: skipped, the Samba server of the tests needs root"
  else
    net_state=$PWD/bench/data/smb-bench
    net_tmp=$(mktemp -d)
    net_pids=()
    net_cleanup() {
      local pid
      for pid in "${net_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
      done
      for pid in "${net_pids[@]}"; do
        for _ in $(seq 50); do
          kill -0 "$pid" 2>/dev/null || break
          sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
      done
      timeout 60 tests/samba/smbd-fixture.sh stop "$net_state" || true
      rm -rf "$net_tmp"
    }
    trap net_cleanup EXIT
    trap 'exit 130' INT TERM

    # start_listener NAME COMMAND...: runs COMMAND in the background and sets listener_port to
    # the port it prints ("listening on HOST:PORT"), waiting at most 10 s.
    start_listener() {
      local out=$net_tmp/$1.out
      shift
      "$@" >"$out" &
      net_pids+=($!)
      listener_port=
      for _ in $(seq 100); do
        listener_port=$(sed -n 's/^listening on .*://p' "$out")
        [[ -z $listener_port ]] || return 0
        sleep 0.1
      done
      echo "no port from: $*" >&2
      return 1
    }

    timeout 120 tests/samba/smbd-fixture.sh start "$net_state"
    smb_port=$(cat "$net_state/port")
    share=$net_state/shares/public
    for top in a b; do
      for d in $(seq -w 1 200); do
        mkdir -p "$share/$top/d$d"
        for f in $(seq 1 10); do
          : >"$share/$top/d$d/f$f.txt"
        done
      done
    done
    start_listener proxy python3 bench/delay-proxy.py --listen 127.0.0.1:0 \
      --target "127.0.0.1:$smb_port" --delay-ms 1 --pidfile "$net_tmp/proxy.pid"
    proxy_port=$listener_port
    start_listener silent python3 bench/silent-server.py --listen 127.0.0.1:0 \
      --pidfile "$net_tmp/silent.pid"
    silent_port=$listener_port

    # The client reads the fixture's client configuration through HOME; every run is bounded.
    # These strings are command lines for hyperfine, split into words where run directly.
    nq="env HOME=$net_state/client-home timeout 120 $q"
    nfind="$nq find --port $proxy_port --timeout 5"
    ab="//127.0.0.1/public/a //127.0.0.1/public/b"
    smbls="timeout 120 smbclient //127.0.0.1/public -p $proxy_port -N -s $net_state/client.conf"
    # shellcheck disable=SC2086 # word splitting wanted
    found=$($nfind -j 2 '*' $ab | wc -l) || true
    echo
    echo "Network: smbd on 127.0.0.1:$smb_port, delay proxy on 127.0.0.1:$proxy_port" \
      "(2 ms round trip), silent server on 127.0.0.1:$silent_port;" \
      "quarrow-cli finds $found of $(find "$share/a" "$share/b" -type f | wc -l) files in a and b"

    ratio_run "network find, a and b through the proxy, -j 1 against -j 2" \
      -n "quarrow-cli -j 1" "$nfind -j 1 '*' $ab" \
      -n "quarrow-cli -j 2" "$nfind -j 2 '*' $ab"
    ratio_run "network listing of a through the proxy, smbclient against quarrow-cli -j 8" \
      -n "smbclient recurse ls" "$smbls -D a -c 'recurse; ls'" \
      -n "quarrow-cli -j 8" "$nfind -j 8 '*' //127.0.0.1/public/a"
    # The same side by side, in turns: a load that comes and goes weighs on both alike.
    echo
    echo "## network listing of a, smbclient and quarrow-cli -j 8 in turns (medians)"
    python3 bench/alternate.py --rounds 9 \
      "smbclient recurse ls" "$smbls -D a -c 'recurse; ls'" \
      "quarrow-cli -j 8" "$nfind -j 8 '*' //127.0.0.1/public/a"

    echo
    echo "## three start nodes on the silent server, --timeout 2 (expected: about 2 s)"
    hyperfine --runs 3 --style basic --ignore-failure \
      -n "quarrow-cli -j 3 on a silent server" \
      "$nq find -j 3 --port $silent_port --timeout 2 '*' //127.0.0.1/a //127.0.0.1/b //127.0.0.1/c" \
      2>&1 | grep -E '^(Benchmark|  Time|  Range)' || true

    # GNU time's %M is the peak of one process (the largest of quarrow-cli and the processes it
    # waited for); the sampler adds up the quarrow processes that run at the same time.
    echo
    echo "## peak memory of a network find (a and b, -j 8, through the proxy)"
    # shellcheck disable=SC2086 # word splitting wanted
    HOME=$net_state/client-home /usr/bin/time -f %M -o "$net_tmp/time" \
      timeout 120 "$q" find -j 8 --port "$proxy_port" --timeout 5 '*' $ab >/dev/null 2>&1 &
    time_pid=$!
    tree_peak=$(python3 bench/sample-tree-rss.py "$time_pid")
    wait "$time_pid" || true
    echo "  GNU time: peak $(tail -n 1 "$net_tmp/time") KiB (one process)"
    echo "  $tree_peak"
    # shellcheck disable=SC2086 # word splitting wanted
    /usr/bin/time -f %M -o "$net_tmp/time" $smbls -D a -c 'recurse; ls' >/dev/null 2>&1 || true
    echo "  smbclient recurse ls of a, GNU time: peak $(tail -n 1 "$net_tmp/time") KiB"
  fi
fi
