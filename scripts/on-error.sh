# Sourced first by every script of the project: a failing command never ends a
# script silently. It names the command, its status, the script and the line
# (and the calling lines), in functions and subshells too.
set -eEuo pipefail
shopt -s inherit_errexit  # a failure inside $(...) fails the command too
on_error() {
  local status=$1 command=$2 i
  echo "error: '$command' failed with status $status at ${BASH_SOURCE[1]}:${BASH_LINENO[0]}" >&2
  for ((i = 1; i < ${#FUNCNAME[@]} - 1; i++)); do
    echo "  called from ${FUNCNAME[$i]} at ${BASH_SOURCE[$i + 1]}:${BASH_LINENO[$i]}" >&2
  done
}
trap 'on_error $? "$BASH_COMMAND"' ERR
