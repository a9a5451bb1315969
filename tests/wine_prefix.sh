# Sourced by scripts/windows and the Wine tests: what a new Wine prefix needs
# before the programs are tested in it.

# make_prefix PREFIX: a new Wine prefix, made without the offers to fetch
# Wine's .NET and HTML engines (dialogs that would wait for an answer on a
# display) and without the menu builder. Its Desktop, Documents and the like
# are links to the host user's home at first: folders of the prefix's own take
# their place, so that nothing a test installs or saves lands in the home
# folder.
make_prefix() {
  local link
  mkdir -p "$1"
  WINEPREFIX=$1 WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree,mshtml=' wineboot -i </dev/null >/dev/null 2>&1
  WINEPREFIX=$1 wineserver -w
  for link in "$1"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
  done
  return 0
}

# map_fonts PREFIX: Wine has no Tahoma, Courier New or Chinese fonts of its
# own: the Windows names are mapped to Debian's fonts, so texts draw in a
# sans-serif face, the results in a fixed-pitch one, Chinese in Simplified
# forms. The same fonts lie in the prefix's Fonts folder, as Windows keeps
# them. Wine's own dialogs (the save
# dialog, the setup's pages) draw in the UI font alone unless it links to a
# font with the Chinese characters.
map_fonts() {
  local fonts=$1/drive_c/windows/Fonts f pair face
  mkdir -p "$fonts"
  for f in /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold,Mono,Mono-Bold}.ttf \
           /usr/share/fonts/opentype/noto/NotoSansCJK-{Regular,Bold}.ttc; do
    ln -sf "$f" "$fonts/"
  done
  _reg() { WINEPREFIX=$1 wine reg add "${@:2}" /f </dev/null >/dev/null 2>&1; }
  for pair in 'Tahoma=DejaVu Sans' 'Courier New=DejaVu Sans Mono' 'SimSun=Noto Sans CJK SC' \
              'Microsoft YaHei=Noto Sans CJK SC' 'Microsoft YaHei UI=Noto Sans CJK SC'; do
    _reg "$1" 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}"
  done
  for face in Tahoma 'DejaVu Sans' 'MS Shell Dlg' 'MS Shell Dlg 2' 'Segoe UI'; do
    _reg "$1" 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK SC'
  done
}
