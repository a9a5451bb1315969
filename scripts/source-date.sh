# Sourced by the scripts that make release files: exports SOURCE_DATE_EPOCH,
# the one time that those files record, as Debian's tools expect it: the last
# commit's time unless the caller has set it. Needs $root.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
    echo "$root is not a git clone: set SOURCE_DATE_EPOCH to the source's date (seconds since 1970)" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH
