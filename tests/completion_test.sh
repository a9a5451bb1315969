#!/usr/bin/env bash
# Drives bash's completion of lcg_random as the shell does on Tab: the
# completion file is sourced, the words of a command line are set, and the
# function that `complete -p lcg_random` names runs. Its options are those
# that lcg_random --help lists; a value due shows what it is.
#   completion_test.sh COMPLETION_FILE LCG_RANDOM
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
completion=$1 cli=$2
fail() { echo "FAIL: $*"; exit 1; }

# complete WORD...: the candidates for the last word, one a line.
complete_words() {
  bash --norc --noprofile -c '
    set -u
    . "$1"; shift
    registered=$(complete -p lcg_random) || exit 3
    function=${registered#*-F }; function=${function%% *}
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    "$function" lcg_random "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
expect() {  # WANT WORD...: the candidates, joined by spaces
  local want=$1 got
  shift
  got=$(complete_words "$@" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "completing '$*': got '$got', want '$want'"
  echo "'$*' + Tab: ${got:-(nothing)}"
}

help=$("$cli" --help)
long=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | grep -vx -- '--[a-z]*-$' | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//')
short=$(grep -oE -- '(^|[ ,])-[a-z]\b' <<<"$help" | tr -d ' ,' | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//')
[ -n "$long" ] && [ -n "$short" ] || fail "no options in the help"
got_long=$(complete_words lcg_random -- | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$got_long" = "$long" ] || fail "long options: completion '$got_long', help '$long'"
echo "'lcg_random --' + Tab: the help's $(wc -w <<<"$long") long options"
got_short=$(complete_words lcg_random - | grep -vx -- '--.*' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$got_short" = "$short" ] || fail "short options: completion '$got_short', help '$short'"

expect '--count' lcg_random --cou
expect '--numbered' lcg_random -u --num
expect '--print-seed' lcg_random --seed 5 --pr
expect '--min --max' lcg_random --m
# A value due: what it is, and nothing once typing has begun.
expect 'COUNT：生成数量，默认 10 （输入一个整数）' lcg_random --count ''
expect 'COUNT：生成数量，默认 10 （输入一个整数）' lcg_random -n ''
expect 'COUNT：生成数量，默认 10 （输入一个整数）' lcg_random --count=
expect 'MIN：区间下界（整数），默认 1 （输入一个整数）' lcg_random --min ''
expect 'MAX：区间上界（整数），默认 99999999 （输入一个整数）' lcg_random --max ''
expect 'SEED：固定种子（整数，可复现）；不给则取自系统熵源 （输入一个整数）' lcg_random --seed ''
expect 'WIDTH：数值右对齐的宽度，默认 8；0 表示不补空格 （输入一个整数）' lcg_random -w ''
expect 'N：先丢弃前 N 次抽取 （输入一个整数）' lcg_random --skip ''
expect '' lcg_random --count 12
expect '' lcg_random --min -5
# After a flag or a value: the options again.
[ "$(complete_words lcg_random -u '' | wc -l)" -eq "$(($(wc -w <<<"$long") + $(wc -w <<<"$short")))" ] ||
  fail "after -u: not every option"
echo "completion ok"
