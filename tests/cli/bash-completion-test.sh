#!/usr/bin/env bash
# Sources quarrow-cli's bash completion and checks what it offers for typed command lines.
# Usage: bash-completion-test.sh COMPLETION-FILE
set -uo pipefail

source "$1"
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/sub dir" "$fixture/other"
touch "$fixture/notes.txt"
cd "$fixture" || exit 1

failures=0
# expect "WANTED|REPLIES|" WORD... : the replies for the last word, sorted, each followed by '|'.
expect() {
    local wanted=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quarrow_cli
    local got
    got=$(printf '%s|' "${COMPREPLY[@]}" | tr '|' '\n' | sort | tr '\n' '|')
    got=${got#|}
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: $* -> '$got', wanted '$wanted'"
        failures=$((failures + 1))
    fi
}

expect "du|find|help|index|ls|resolve|" quarrow-cli ""
expect "find|" quarrow-cli f
expect "du|" quarrow-cli -j 2 d                      # a value is not the command
expect "du|" quarrow-cli --sort = size d             # nor one after '='
expect "--save|--sort|" quarrow-cli find --s
expect "size|" quarrow-cli du --sort s
expect "--allocated|" quarrow-cli du --al
expect "name|size|type|" quarrow-cli du --sort = ""  # --sort=<TAB>
expect "size|" quarrow-cli du --sort = s
expect "other|sub dir|" quarrow-cli ls ""            # folders only, spaces kept
expect "" quarrow-cli ls "sub dir" ""                 # ls takes one ADDRESS
expect "add|" quarrow-cli index a
expect "other|sub dir|" quarrow-cli index add other ""  # any number of PLACEs
expect "" quarrow-cli index list ""
expect "" quarrow-cli find ""                         # the PATTERN
expect "other|sub dir|" quarrow-cli find -ej 3 "*.txt" ""
expect "notes.txt|" quarrow-cli find --save n        # any file for --save
expect "" quarrow-cli find -j ""                      # a number
expect "" quarrow-cli find -- -                       # after --, a pattern with a dash
expect "other|" quarrow-cli find -- -x o

if ((failures > 0)); then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "all completions as expected"
