#!/usr/bin/env bash
# Checks the user documents against the programs and the release:
# - every long option that `lcg_random --help` lists is named in both READMEs
#   and in both manual pages of lcg_random;
# - every wizard page a README names is a page title of the setup's script;
# - no wording that docs/glossary.md rules out stands in the Chinese README or
#   the Chinese manual pages;
# - the Chinese manual pages, rendered, have no space beside full-width
#   punctuation;
# - with DIST_DIR (a release folder: what scripts/release leaves), every file
#   name that a README gives in backquotes is in that folder, in its zip or
#   in its Debian package.
#   docs_check.sh SOURCE_DIR LCG_RANDOM [DIST_DIR]
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
root=$(cd "$1" && pwd) cli=$2 dist=${3:-}
fail=0
bad() { echo "FAIL: $*"; fail=1; }
readmes=("$root/README.md" "$root/README.zh-CN.md")

# render PAGE [WIDTH]: the manual page as text, one long line a paragraph by
# default (no line breaks inside an option's name).
render() { preconv "$1" | groff -man -Tutf8 -rLL="${2:-400}n" -rHY=0 2>/dev/null | col -bx; }

# Options: the help's option lines, "  -n, --count=COUNT  ..." or "      --numbered ...".
options=$("$cli" --help | sed -n 's/^  \(-., \|    \)\(--[a-z-]*\).*/\2/p')
[ "$(echo "$options" | wc -l)" -ge 5 ] || bad "cannot read the options of $cli --help: $options"
for doc in "${readmes[@]}"; do
  for o in $options; do grep -qF -- "\`$o" "$doc" || bad "$(basename "$doc") does not name $o"; done
done
for page in "$root/man/lcg_random.1" "$root/man/zh_CN/lcg_random.1"; do
  text=$(render "$page")
  for o in $options; do grep -qF -- "$o" <<<"$text" || bad "${page#"$root"/} does not name $o"; done
done

# Wizard pages: the titles that the script gives its pages.
nsi=$root/packaging/windows/lcg-random.nsi
titles=$(grep -E '^\s*!define MUI_(WELCOMEPAGE_TITLE|PAGE_HEADER_TEXT|FINISHPAGE_TITLE)|MUI_HEADER_TEXT' "$nsi")
# page_names FILE: the page names that a README lists (one a line): after
# "The wizard's pages:" up to the full stop in English, the quoted names after
# "安装向导依次显示" in Chinese.
page_names() {
  tr '\n' ' ' <"$1" | sed -n "s/.*The wizard's pages: \([^.]*\)\..*/\1/p" | tr ',' '\n' | sed 's/^ *//; s/ *$//'
  tr '\n' ' ' <"$1" | sed -n 's/.*安装向导依次显示\(\(“[^”]*” *\)*\).*/\1/p' | { grep -o '“[^”]*”' || true; } | sed 's/[“”]//g'
}
for doc in "${readmes[@]}"; do
  names=$(page_names "$doc")
  [ -n "$names" ] || bad "$(basename "$doc") lists no wizard pages"
  while IFS= read -r name; do
    [ -z "$name" ] && continue
    grep -qF -- "\"$name" <<<"$titles" || grep -qF -- "$name\"" <<<"$titles" || grep -qF -- " $name" <<<"$titles" ||
      bad "$(basename "$doc") names a wizard page '$name' that lcg-random.nsi does not title"
  done <<<"$names"
done

# Wordings the glossary rules out: its table's last column.
avoided=$(awk -F '|' '/^\| / && NF >= 7 && $2 !~ /术语|---/ { gsub(/^ +| +$/, "", $(NF - 1)); if ($(NF - 1) != "") print $(NF - 1) }' \
            "$root/docs/glossary.md" | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v '^$')
[ -n "$avoided" ] || bad "docs/glossary.md rules out no wording"
for doc in "$root/README.zh-CN.md" "$root/man/zh_CN/"*.1; do
  while IFS= read -r word; do
    grep -qF -- "$word" "$doc" && bad "${doc#"$root"/} uses '$word' (docs/glossary.md)"
  done <<<"$avoided"
done

# Full-width punctuation: no space beside it, at usual terminal widths.
for page in "$root/man/zh_CN/"*.1; do
  for width in 60 80 100 132; do
    spaced=$(render "$page" "$width" | grep -P ' [（），。：；、]|[（），。：；、] ' || true)
    [ -z "$spaced" ] || bad "${page#"$root"/} at $width columns: a space beside full-width punctuation: $spaced"
  done
done

# File names against a release folder.
if [ -n "$dist" ]; then
  dist=$(cd "$dist" && pwd)
  shipped=$(
    ls "$dist"
    for z in "$dist"/*.zip; do unzip -Z1 "$z" | sed 's|.*/||'; done
    for d in "$dist"/*.deb; do dpkg-deb -c "$d" | awk '{ print $NF }' | sed 's|^\./|/|'; done
  )
  # A Debian package of another suite than the one built here: the same name
  # but for the suite's number (…~deb12u1… against …~deb13u1…).
  suite_free() { sed 's/~deb[0-9]*u/~debNNu/'; }
  for doc in "${readmes[@]}"; do
    # Downloads and the files in them: a name with a download's extension
    # wherever it stands (not within a path on the user's disk, after a
    # backslash), text files and SHA256SUMS in backquotes.
    names=$( (perl -ne 'print "$1\n" while /(?<![\\\w.~+-])([\w.~+-]+\.(?:exe|msi|zip|deb))(?![\w.])/g' "$doc"
              grep -oE '`[A-Za-z0-9_.~+-]+\.txt`|`SHA256SUMS`' "$doc" | tr -d '`') | sort -u)
    for f in $names; do
      grep -qxF -- "$f" <<<"$shipped" && continue
      if [[ $f == *.deb ]] && grep -qxF -- "$(suite_free <<<"$f")" <(grep '\.deb$' <<<"$shipped" | suite_free); then continue; fi
      bad "$(basename "$doc") names $f, which the release in $dist does not hold"
    done
    # Absolute paths into the Debian package.
    for f in $(grep -oE '`/usr/[^` ]+`' "$doc" | tr -d '`' | sort -u); do
      grep -qxF -- "$f" <<<"$shipped" || bad "$(basename "$doc") names $f, which no package in $dist installs"
    done
  done
fi

[ $fail = 0 ] || exit 1
echo "docs ok: $(echo $options | wc -w) options in both READMEs and manual pages; wizard pages; glossary; full-width punctuation${dist:+; file names against $dist}"
