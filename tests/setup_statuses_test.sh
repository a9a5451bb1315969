#!/usr/bin/env bash
# The setup's exit statuses have one table, packaging/windows/exit-statuses.txt:
# each of its own is 10 or more (NSIS's 1 and 2 stay NSIS's), each number
# once, each name found alone by makensis's !searchparse; the setup's script
# gives no status but from the table, and uses every one; the administrators'
# documentation lists every row as the table words it.
#   setup_statuses_test.sh SOURCE_DIR
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
src=$1
table=$src/packaging/windows/exit-statuses.txt
nsi=$src/packaging/windows/lcg-random.nsi
doc=$src/docs/windows-deployment.md
fail() { echo "FAIL: $*"; exit 1; }

rows=$(grep -E '^[A-Z_]+=' "$table")
[ -n "$rows" ] || fail "no statuses in $table"
numbers=()
while IFS= read -r row; do
  name=${row%%=*} rest=${row#*=}
  number=${rest%% *} meaning=${rest#* }
  [[ $number =~ ^[0-9]+$ ]] && [ "$number" -ge 10 ] && [ "$number" -le 255 ] ||
    fail "$name=$number: not a status of the setup's own (10 to 255)"
  # !searchparse takes the first line that holds NAME=: no other line may.
  [ "$(grep -cF -- "$name=" "$table")" = 1 ] || fail "$name= is found on more than one line of $table"
  grep -qF -- "!insertmacro STATUS $name" "$nsi" || fail "the setup does not read $name"
  grep -qF -- "\${ST_$name}" "$nsi" || fail "the setup never gives $name"
  grep -qxF -- "| $number | $meaning |" "$doc" || fail "$doc has no row '| $number | $meaning |'"
  numbers+=("$number")
done <<<"$rows"
dup=$(printf '%s\n' "${numbers[@]}" | sort | uniq -d)
[ -z "$dup" ] || fail "status $dup is given twice"
# Every status the script sets comes from the table (or is 0, or a status
# passed on from the elevated copy, a variable).
literal=$(grep -nE '(SetErrorLevel|STOP) +[1-9]' "$nsi" || true)
[ -z "$literal" ] || fail "the setup sets a status of its own outside the table: $literal"
for used in $(grep -oE '\$\{ST_[A-Z_]+\}' "$nsi" | sort -u); do
  name=${used#\$\{ST_}
  grep -qE "^${name%\}}=" "$table" || fail "the setup gives $used, which the table lacks"
done
echo "exit statuses: ${#numbers[@]} of the setup's own (${numbers[*]}), one table, read by the setup and listed in the documentation"
