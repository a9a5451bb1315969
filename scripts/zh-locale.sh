# Sourced by the scripts that run under Simplified Chinese: zh_locale DIR
# compiles zh_CN.UTF-8 from Debian's locale sources into DIR (for LOCPATH)
# unless it is there, so the system's locales stay as they are.
zh_locale() {
  [ -d "$1/zh_CN.UTF-8" ] && return 0
  mkdir -p "$1"
  localedef -i zh_CN -f UTF-8 "$1/zh_CN.UTF-8"
}
