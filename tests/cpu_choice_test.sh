#!/usr/bin/env bash
# The run-time choice of the hot loops' path, on processors this machine is
# not: qemu-user runs lcg_random as a Nehalem (SSE4.2, no AVX2), which must
# take the portable path, and as a Haswell (AVX2, no AVX-512), which must take
# the AVX2 path unless told otherwise. Every batch equals this machine's own.
#   cpu_choice_test.sh LCG_RANDOM
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
cli=$1
fail() { echo "FAIL: $*"; exit 1; }
[ "$(uname -m)" = x86_64 ] || { echo "not an x86-64 machine: nothing to test"; exit 0; }
command -v qemu-x86_64 >/dev/null || fail "qemu-x86_64 is missing (Debian's qemu-user, which scripts/dev installs)"

shapes=("-n 50000" "-n 50000 -w 0" "-n 50000 --numbered" "-n 30000 -u --max 40000" "-n 50000 --min -5 --max 2147483642"
        "-n 20000 --min -9999999999 --max 9999999999")
check() {  # CPU PATH [ENV...]
  local cpu=$1 want=$2
  shift 2
  local got
  got=$(env "$@" qemu-x86_64 -cpu "$cpu" "$cli" --version 2>/dev/null | sed -n 2p)
  [ "$got" = "路径: $want" ] || fail "as a $cpu ($*): '$got', not the $want path"
  for shape in "${shapes[@]}"; do
    # shellcheck disable=SC2086
    cmp -s <(env "$@" qemu-x86_64 -cpu "$cpu" "$cli" --seed 4242 $shape 2>/dev/null) <("$cli" --seed 4242 $shape) ||
      fail "as a $cpu ($want path): the batch '$shape' differs from this machine's"
  done
  echo "as a $cpu: the $want path, ${#shapes[@]} batches as this machine's"
}
check Nehalem portable
check Haswell avx2
check Haswell portable LCG_RANDOM_ISA=portable
check Nehalem portable LCG_RANDOM_ISA=avx2
