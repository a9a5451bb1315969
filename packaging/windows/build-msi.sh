#!/usr/bin/env bash
# Builds the MSI from lcg-random.wxs with wixl, then gives it its Chinese
# texts. wixl writes a database without a code page, where Windows Installer
# cannot hold Chinese, and ignores the .wxs's Codepage: the code page (936,
# Simplified Chinese; Windows Installer has no UTF-8 databases) is set first
# by importing msitools' _ForceCodepage table, and only then are the strings
# written, which msibuild stores in that code page.
# The same inputs give the same bytes: the product code follows from the
# version (a new version is a major upgrade and needs a new one), the package
# code from every input's bytes, and the summary's times are
# SOURCE_DATE_EPOCH's (wixl takes them from the clock, so it runs under
# faketime; the cabinet takes the files' times, in UTC).
#   build-msi.sh VERSION OUTPUT.msi   (run in a folder holding lcg-random.wxs,
#                                      the programs, the texts and the icon)
set -euo pipefail
version=$1 out=$2
product=线性同余随机数生成器
upgrade_code=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' lcg-random.wxs)
[ -n "$upgrade_code" ] || { echo "lcg-random.wxs names no upgrade code" >&2; exit 1; }
# uuid_of TEXT: a name-based UUID (the SHA-1 layout of RFC 4122's version 5).
uuid_of() {
  local h
  h=$(printf '%s' "$1" | sha1sum | cut -c1-32)
  printf '%s-%s-5%s-%x%s-%s\n' "${h:0:8}" "${h:8:4}" "${h:13:3}" $((0x${h:16:1} & 3 | 8)) "${h:17:3}" "${h:20:12}" |
    tr a-f A-F
}
product_code=$(uuid_of "$upgrade_code product $version")
inputs=$(cat "$0" lcg-random.wxs lcg-random.ico lcg_app.exe lcg_random.exe LICENSE.txt THIRD-PARTY-NOTICES.txt |
         sha256sum | cut -c1-64)
package_code=$(uuid_of "$upgrade_code package $version $inputs")
when=$(TZ=UTC date -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" '+%Y-%m-%d %H:%M:%S')
rm -f "$out"
# faketime's clock stands still at that time (an absolute time, read in TZ).
TZ=UTC faketime -f "$when" wixl -a x64 -D Version="$version" -D ProductCode="$product_code" \
  -o "$out" lcg-random.wxs
[ -s "$out" ] || { echo "wixl made no installer" >&2; exit 1; }
msibuild "$out" -s "LCG Random $version" "LCG random project" "x64;1033" "{$package_code}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An .idt table file: column names, column types, then the code page and the
# table's name on the third line.
printf '\r\n\r\n936\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
msibuild "$out" -i "$work/_ForceCodepage.idt"
msibuild "$out" \
  -q "UPDATE Property SET Value = '$product' WHERE Property = 'ProductName'" \
  -q "UPDATE Shortcut SET Name = 'LCGRAN~1|$product', Description = '$product LCG' WHERE Shortcut = 'WindowShortcut'" \
  -q "UPDATE LaunchCondition SET Description = '本机已用安装程序（setup）安装了$product。请先在“设置 → 应用”中卸载它，再安装此 MSI。' WHERE Condition = 'Installed OR NOT (SETUPMACHINE OR SETUPUSER)'" \
  -q "UPDATE LaunchCondition SET Description = '本机已安装更新版本的$product，不能用旧版本替换。' WHERE Condition = 'NOT WIX_DOWNGRADE_DETECTED'"
