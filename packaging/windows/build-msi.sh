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
#                                      the programs, the texts, the icon,
#                                      product.env, product.sh, on-error.sh,
#                                      sign-windows.sh)
. "$PWD/on-error.sh"
. "$PWD/product.sh"
. "$PWD/sign-windows.sh"
version=$1 out=$2
product() { product_field "$1" product.env; }
name=$(product PRODUCT_NAME)
publisher=$(product PRODUCT_PUBLISHER)
upgrade_code=$(product PRODUCT_UPGRADE_CODE)
uninstall_key=$(product PRODUCT_UNINSTALL_KEY)
folder=$(product PRODUCT_FOLDER)
# uuid_of TEXT: a name-based UUID (the SHA-1 layout of RFC 4122's version 5).
uuid_of() {
  local h
  h=$(printf '%s' "$1" | sha1sum | cut -c1-32)
  printf '%s-%s-5%s-%x%s-%s\n' "${h:0:8}" "${h:8:4}" "${h:13:3}" $((0x${h:16:1} & 3 | 8)) "${h:17:3}" "${h:20:12}" |
    tr a-f A-F
}
product_code=$(uuid_of "$upgrade_code product $version")
inputs=$(cat "$0" product.env lcg-random.wxs lcg-random.ico lcg_app.exe lcg_random.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt |
         sha256sum | cut -c1-64)
package_code=$(uuid_of "$upgrade_code package $version $inputs")
when=$(TZ=UTC date -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" '+%Y-%m-%d %H:%M:%S')
rm -f "$out"
# faketime's clock stands still at that time (an absolute time, read in TZ).
TZ=UTC faketime -f "$when" wixl -a x64 -D Version="$version" -D ProductCode="$product_code" \
  -D UpgradeCode="$upgrade_code" -D UninstallKey="$uninstall_key" -D Folder="$folder" \
  -o "$out" lcg-random.wxs
[ -s "$out" ] || { echo "wixl made no installer" >&2; exit 1; }
# The summary: the package's platform and language (Simplified Chinese, as
# the product's).
msibuild "$out" -s "LCG Random $version" "LCG Random" "x64;2052" "{$package_code}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An .idt table file: column names, column types, then the code page and the
# table's name on the third line.
printf '\r\n\r\n936\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
msibuild "$out" -i "$work/_ForceCodepage.idt"
setup_condition='Installed OR NOT (SETUPMACHINE OR SETUPUSER)'
setup_text="本机已用安装程序（setup）安装了$name。请先在“设置 → 应用”中卸载它，再安装此 MSI。"
downgrade_condition='NOT WIX_DOWNGRADE_DETECTED'
downgrade_text="本机已安装更新版本的$name，不能用旧版本替换。"
windows_condition='Installed OR WINDOWSBUILD >= 10240'
windows_text="$name需要 Windows 10 或更高版本（64 位）。"
msibuild "$out" \
  -q "UPDATE Property SET Value = '$name' WHERE Property = 'ProductName'" \
  -q "UPDATE Property SET Value = '$publisher' WHERE Property = 'Manufacturer'" \
  -q "UPDATE Shortcut SET Name = 'LCGRAN~1|$name', Description = '$name' WHERE Shortcut = 'WindowShortcut'" \
  -q "UPDATE LaunchCondition SET Description = '$setup_text' WHERE Condition = '$setup_condition'" \
  -q "UPDATE LaunchCondition SET Description = '$downgrade_text' WHERE Condition = '$downgrade_condition'" \
  -q "UPDATE LaunchCondition SET Description = '$windows_text' WHERE Condition = '$windows_condition'"

# msibuild reports no count of rows changed: an UPDATE that matched nothing
# (a condition or key renamed in the .wxs) would leave an English or empty
# text. Every row is read back.
# row TABLE KEY COLUMN: the text of that row's column (msiinfo gives UTF-8).
row() {
  msiinfo export "$out" "$1" | tr -d '\r' |
    awk -F '\t' -v k="$2" -v c="$3" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == c) col = i } NR > 3 && $1 == k { print $col }'
}
check() {
  local got
  got=$(row "$1" "$2" "$3") || { echo "cannot read the MSI's $1 table" >&2; exit 1; }
  [ "$got" = "$4" ] || { echo "the MSI's $1 row '$2' has $3 '$got', not '$4'" >&2; exit 1; }
}
check Property ProductName Value "$name"
check Property Manufacturer Value "$publisher"
check Shortcut WindowShortcut Name "LCGRAN~1|$name"
check LaunchCondition "$setup_condition" Description "$setup_text"
check LaunchCondition "$downgrade_condition" Description "$downgrade_text"
check LaunchCondition "$windows_condition" Description "$windows_text"
# Signed last, when a certificate is given: nothing may change it after.
if windows_signing; then sign_file "$out" stamp; fi
