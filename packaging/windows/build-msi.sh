#!/usr/bin/env bash
# Builds the MSI from lcg-random.wxs with wixl, then gives it its Chinese
# texts. wixl writes a database without a code page, where Windows Installer
# cannot hold Chinese, and ignores the .wxs's Codepage: the code page (936,
# Simplified Chinese; Windows Installer has no UTF-8 databases) is set first
# by importing msitools' _ForceCodepage table, and only then are the strings
# written, which msibuild stores in that code page.
#   build-msi.sh VERSION OUTPUT.msi   (run in a folder holding lcg-random.wxs,
#                                      the programs, the texts and the icon)
set -euo pipefail
version=$1 out=$2
product=线性同余随机数生成器
rm -f "$out"
wixl -a x64 -D Version="$version" -o "$out" lcg-random.wxs
[ -s "$out" ] || { echo "wixl made no installer" >&2; exit 1; }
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
