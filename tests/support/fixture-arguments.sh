# The start of the test fixture scripts, sourced with their arguments: "start|stop STATE_DIR".
# Sets command and state (STATE_DIR, created and made absolute) and defines die and usage.
# A stop of a STATE_DIR that does not exist ends the script at once: nothing was started.

die() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}

usage() {
  echo "usage: $0 start|stop STATE_DIR" >&2
  exit 2
}

[[ $# -eq 2 ]] || usage
command=$1
if [[ $command == stop && ! -d $2 ]]; then
  exit 0
fi
mkdir -p "$2"
state=$(cd "$2" && pwd -P)
