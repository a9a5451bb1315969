# Sourced by scripts/build-windows and the Wine tests: what a new Wine prefix needs
# before the programs are tested in it, made so that it holds on a cold
# machine: Wine's own set-up of the prefix runs to its end first; then one
# wineserver, kept running, serves every step of ours (a client that starts
# while the last one's server is still ending can fail); the registry is
# changed by one import and read back. Every failing step names itself and
# shows the tail of Wine's output.

# wine_log: where Wine's output goes (WINE_LOG, or the prefix's own file).
wine_log() { echo "${WINE_LOG:-${WINEPREFIX:-/tmp}/wine-steps.log}"; }

# wine_step COMMAND...: runs COMMAND with its output in Wine's log; on failure
# prints the command, its status and the log's tail, and fails.
wine_step() {
  local status=0 log
  log=$(wine_log)
  "$@" </dev/null >>"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    echo "Wine step failed with status $status: $*" >&2
    echo "  (WINEPREFIX=${WINEPREFIX:-unset}; the last lines of $log:)" >&2
    tail -n 20 "$log" | sed 's/^/  | /' >&2
    return $status
  fi
}

# wine_start: a new wineserver for $WINEPREFIX (ending one left running,
# say by a run that was killed: it would refuse to start another), then
# Wine's start of the prefix under it. Right after a prefix was made, on a
# loaded machine, the start failed once in many runs (wine could not load
# wineboot.exe and said "ShellExecuteEx failed"; the prefix was whole, and
# the same start then passed again and again): it is tried once more, with
# the server started anew, and the first failure stays in the output.
wine_start() {
  local try
  for try in 1 2; do
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wine_step wineserver -p && wine_step wineboot && return 0
    [ $try -eq 2 ] || echo "Wine's start failed; trying once more with a new wineserver" >&2
  done
  echo "Wine's start of $WINEPREFIX failed twice" >&2
  return 1
}

# utf16_hex TEXT [ENDS]: TEXT as UTF-16LE bytes in a .reg file's hex form,
# with ENDS null characters after it (default 2, as a REG_MULTI_SZ needs).
utf16_hex() {
  { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE; head -c $((${2:-2} * 2)) /dev/zero; } | od -An -tx1 -v |
    tr -s ' \n' ',' | sed 's/^,//; s/,$//'
}

# make_prefix PREFIX [fonts]: a new Wine prefix that says it is Windows 10 (as
# Qt 6 needs; Debian's Wine 8 makes Windows 7 prefixes), made without the
# offers to fetch Wine's .NET and HTML engines (dialogs that would wait for an
# answer on a display) and without the menu builder. Its Desktop, Documents
# and the like are links to the host user's home at first: folders of the
# prefix's own take their place, so that nothing a test installs or saves
# lands in the home folder. With fonts, Windows' font names are mapped to
# Debian's (map_fonts).
make_prefix() {
  local prefix=$1 link
  mkdir -p "$prefix"
  # Every step's failure ends the subshell (set -e holds in it: it is no
  # part of an "||" or "&&" list), and then the caller, after the message.
  (
    export WINEPREFIX=$prefix
    trap 'status=$?; wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true
          [ $status -eq 0 ] || echo "cannot make the Wine prefix $WINEPREFIX" >&2' EXIT
    WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree,mshtml=' wine_step wineboot -i
    # Wine's prefix update runs on in processes of its own: wait for them all.
    wine_step wineserver -w
    wine_step wineserver -p
    wine_step wine winecfg /v win10
    reg_import "$prefix" "${2:-}"
  )
  for link in "$prefix"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm "$link"
      mkdir "$link"
    fi
  done
}

# The fonts: Wine has no Tahoma, Courier New or Chinese fonts of its own. The
# Windows names map to Debian's fonts, so texts draw in a sans-serif face, the
# results in a fixed-pitch one, Chinese in Simplified forms; the fonts lie in
# the prefix's Fonts folder, as Windows keeps them. Wine's own dialogs (the
# save dialog, the setup's pages) draw in the UI font alone unless it links to
# a font with the Chinese characters.
font_replacements=('Tahoma=DejaVu Sans' 'Courier New=DejaVu Sans Mono' 'SimSun=Noto Sans CJK SC'
                   'Microsoft YaHei=Noto Sans CJK SC' 'Microsoft YaHei UI=Noto Sans CJK SC')
font_links=(Tahoma 'DejaVu Sans' 'MS Shell Dlg' 'MS Shell Dlg 2' 'Segoe UI')
font_link='NotoSansCJK-Regular.ttc,Noto Sans CJK SC'

# reg_import PREFIX [fonts]: the settings in one registry import under a
# running wineserver, then each read back (an import that stopped half-way
# fails here, by name).
reg_import() {
  local prefix=$1 reg pair face f replacements links
  [ "${2:-}" = fonts ] || return 0
  mkdir -p "$prefix/drive_c/windows/Fonts"
  for f in /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold,Mono,Mono-Bold}.ttf \
           /usr/share/fonts/opentype/noto/NotoSansCJK-{Regular,Bold}.ttc; do
    ln -sf "$f" "$prefix/drive_c/windows/Fonts/"
  done
  reg=$prefix/drive_c/windows/temp/lcg-settings.reg
  mkdir -p "$(dirname "$reg")"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for pair in "${font_replacements[@]}"; do printf '"%s"="%s"\r\n' "${pair%%=*}" "${pair#*=}"; done
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
    for face in "${font_links[@]}"; do printf '"%s"=hex(7):%s\r\n' "$face" "$(utf16_hex "$font_link")"; done
  } | iconv -f UTF-8 -t UTF-16 >"$reg"
  WINEPREFIX=$prefix wine_step wine regedit /S 'C:\windows\temp\lcg-settings.reg'
  rm -f "$reg"
  replacements=$(reg_key "$prefix" 'HKCU\Software\Wine\Fonts\Replacements')
  links=$(reg_key "$prefix" 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink')
  for pair in "${font_replacements[@]}"; do
    reg_has "$prefix" 'HKCU\Software\Wine\Fonts\Replacements' "$replacements" "${pair%%=*}" "${pair#*=}"
  done
  for face in "${font_links[@]}"; do
    reg_has "$prefix" 'HKLM\...\FontLink\SystemLink' "$links" "$face" "$font_link"
  done
}

# reg_read PREFIX KEY [query]: the one reader of the registry of a Wine
# prefix. Prints KEY exported as UTF-8 .reg text ("reg query" prints Chinese
# as "?"), or with query its values as "reg query" lists them, and returns 0
# when KEY is there; returns 1, printing nothing, when it is not; 2 when Wine
# could not tell. A Wine client can fail to start on a loaded machine, printing
# nothing: a read is tried three times, each failure said, and KEY counts as
# absent only when its parent key was read (its listing names it or a
# subkey of it) and does not list it.
reg_read() {
  local prefix=$1 key=$2 how=${3:-export} try status out listing parent file log
  log=$(WINEPREFIX=$prefix wine_log)
  file=$prefix/drive_c/windows/temp/lcg-read-$BASHPID.reg
  for try in 1 2 3; do
    status=0
    if [ "$how" = query ]; then
      out=$(WINEPREFIX=$prefix wine reg query "$key" </dev/null 2>>"$log") || status=$?
      out=$(tr -d '\r' <<<"$out")
      if [ $status -eq 0 ] && grep -qiF -- "${key#*\\}" <<<"$out"; then
        printf '%s\n' "$out"
        return 0
      fi
    else
      rm -f "$file"
      WINEPREFIX=$prefix wine reg export "$key" "$(WINEPREFIX=$prefix winepath -w "$file")" /y \
        </dev/null >>"$log" 2>&1 || status=$?
      if [ $status -eq 0 ] && [ -s "$file" ]; then
        iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r'
        rm -f "$file"
        return 0
      fi
    fi
    status=0
    listing=$(WINEPREFIX=$prefix wine reg query "${key%\\*}" </dev/null 2>>"$log") || status=$?
    listing=$(tr -d '\r' <<<"$listing")
    # (The listing names the parent itself only when it has values; its
    # subkeys always, each by its full name.)
    parent=$(reg_long_name "${key%\\*}")
    if [ $status -eq 0 ] && grep -qiF -- "$parent" <<<"$listing" &&
       ! grep -qixF -- "$(reg_long_name "$key")" <<<"$listing"; then
      return 1
    fi
    echo "reading $key in $prefix failed (try $try, $how)" >&2
  done
  return 2
}

# reg_long_name KEY: KEY with its root spelled out, as "reg query" prints it.
reg_long_name() {
  case $1 in
    HKLM\\*) echo "HKEY_LOCAL_MACHINE\\${1#*\\}" ;;
    HKCU\\*) echo "HKEY_CURRENT_USER\\${1#*\\}" ;;
    HKLM) echo HKEY_LOCAL_MACHINE ;;
    HKCU) echo HKEY_CURRENT_USER ;;
    *) echo "$1" ;;
  esac
}

# reg_key PREFIX KEY: KEY's values as "reg query" lists them; a key that is
# not there fails as a read that failed does (the caller needs it).
reg_key() {
  local status=0
  reg_read "$1" "$2" query || status=$?
  [ $status -ne 1 ] || echo "the Wine prefix $1 has no key $2" >&2
  return $status
}

# reg_has PREFIX KEY KEY_TEXT NAME TEXT: the value NAME in KEY_TEXT (reg_key's
# output for KEY) holds TEXT, or fails saying which value is wrong.
reg_has() {
  local got
  got=$(sed -n "s/^    $4    REG_[A-Z_]*    //p" <<<"$3")
  case $got in
    *"$5"*) return 0 ;;
  esac
  echo "the Wine prefix $1 lacks $2\\$4 = '$5' (it holds '$got')" >&2
  return 1
}

# map_fonts PREFIX: the font mapping above in an existing prefix, whose
# wineserver the caller keeps running (wineserver -p).
map_fonts() {
  (export WINEPREFIX=$1 && reg_import "$1" fonts)
}
