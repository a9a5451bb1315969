# Sourced by the set-up scripts: install_packages NAME... installs with
# apt-get those of the packages that are not installed yet. Another package
# manager at work (a desktop's update notifier, an unattended upgrade, a second
# set-up) holds apt's locks for a while: apt-get is then retried until they are
# free, for at most LCG_APT_WAIT seconds (default 600), saying so once.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # LC_ALL=C: apt's messages in English, whose lock message is recognised
  # below, whatever the machine's locale (a Chinese one prints 无法获得锁).
  local apt=(env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -q -o "DPkg::Lock::Timeout=${LCG_APT_WAIT:-600}")
  [ "$(id -u)" -eq 0 ] || apt=(sudo "${apt[@]}")
  echo "installing: ${missing[*]}"
  local deadline=$((SECONDS + ${LCG_APT_WAIT:-600}))
  _apt_waiting "$deadline" "${apt[@]}" update &&
    _apt_waiting "$deadline" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# _apt_waiting DEADLINE COMMAND...: runs COMMAND again while it fails on a
# lock that another process holds and SECONDS is before DEADLINE.
_apt_waiting() {
  local deadline=$1 err status told=
  shift
  err=$(mktemp)
  while :; do
    status=0
    "$@" 2>"$err" || status=$?
    if [ $status -ne 0 ] && grep -q 'Could not get lock\|Unable to lock\|Unable to acquire' "$err" &&
       [ $SECONDS -lt "$deadline" ]; then
      if [ -z "$told" ]; then
        echo "waiting for another package manager to finish (up to $((deadline - SECONDS)) s):" >&2
        grep -m1 'Could not get lock' "$err" >&2 || true
        told=1
      fi
      sleep 3
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    return $status
  done
}
