# Sourced by the scripts that build and test the Debian packages in clean
# roots of each Debian release (suite):
#   suite_sources SUITE        apt's source lines for SUITE, from this machine's own archives
#   root_tarball SUITE PKG...  a cached root of SUITE with PKG... installed (a tarball)
#   build_root_packages        the packages of a root that builds the package
#   unpack_root TARBALL DIR    a fresh root from the tarball
#   in_root DIR COMMAND...     COMMAND run inside the root, with /dev, /proc and
#                              the apt download cache mounted while it runs
# Roots are made by mmdebstrap and kept in ${XDG_CACHE_HOME:-$HOME/.cache}/lcg-random/debian,
# keyed by suite, package list and sources (never by date): a later run
# unpacks them in seconds. What apt downloads inside a root is kept there too,
# per suite.

lcg_debian_cache=${XDG_CACHE_HOME:-$HOME/.cache}/lcg-random/debian

# suite_sources SUITE: "deb URI SUITE main" lines for the archive that serves
# this machine's own release, and for its -updates and -security companions
# where this machine has them (testing has neither). In byte order whatever
# the locale (the release check builds under another), so that the roots'
# cache key is the same.
suite_sources() {
  local suite=$1 codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' | LC_ALL=C sort -u |
    awk -v c="$codename" -v s="$suite" -v testing="$(suite_field "$suite" 4)" '
      $2 == c { print "deb " $1 " " s " main" }
      testing != "testing" && $2 == c "-updates" { print "deb " $1 " " s "-updates main" }
      testing != "testing" && $2 == c "-security" { print "deb " $1 " " s "-security main" }'
}

# suite_field SUITE N: the Nth field of SUITE's line in packaging/debian-suites.
suite_field() {
  awk -v s="$1" -v n="$2" '$1 == s { print $n }' "$(dirname "${BASH_SOURCE[0]}")/../packaging/debian-suites"
}

# suite_apt_options SUITE: mmdebstrap's --aptopt for SUITE. Testing's Release
# file is renewed weekly; where the machine's archive serves an expired one
# (an archive frozen in time, a clock ahead), testing is read all the same:
# its signature is still checked, only its freshness is not. The stable
# releases keep apt's check.
suite_apt_options() {
  if [ "$(suite_field "$1" 4)" = testing ]; then
    echo '--aptopt=Acquire::Check-Valid-Until "false"'
  fi
}

# root_tarball SUITE PKG...: the path of a tarball of a SUITE root (mmdebstrap's
# apt variant) with PKG... installed, made once and then taken from the cache.
root_tarball() {
  local suite=$1 sources key tar
  shift
  sources=$(suite_sources "$suite")
  [ -n "$sources" ] || { echo "no archive in this machine's apt sources to take $suite from" >&2; return 1; }
  key=$( { echo "$suite"; echo "$sources"; printf '%s\n' "$@" | LC_ALL=C sort -u; suite_apt_options "$suite"; } |
         sha256sum | cut -c1-16)
  tar=$lcg_debian_cache/roots/$suite-$key.tar
  mkdir -p "$lcg_debian_cache/roots"
  # One maker of a root at a time (CI makes them ahead, beside the tests):
  # another run waits for it and takes its tarball.
  local lock
  exec {lock}>"$tar.lock"
  flock "$lock"
  if [ ! -f "$tar" ]; then
    local include
    include=$(IFS=,; echo "$*")
    echo "making a $suite root (${include:-apt only}) into $tar" >&2
    # (mmdebstrap writes a tarball for a name ending in .tar, a folder otherwise.)
    local opts=() partial=${tar%.tar}.partial.tar
    [ -z "$(suite_apt_options "$suite")" ] || opts+=("$(suite_apt_options "$suite")")
    env -u LD_PRELOAD mmdebstrap --mode=root --variant=apt --quiet ${include:+--include="$include"} "${opts[@]}" \
      "$suite" "$partial" - <<<"$sources" >&2 || { rm -f "$partial"; exec {lock}>&-; return 1; }
    mv "$partial" "$tar"
  fi
  exec {lock}>&-
  echo "$tar"
}

# build_root_packages: what a build root holds: the build dependencies of
# debian/control (their first choice, as the build daemons take it), the
# compilers, and the package checks' tools.
build_root_packages() {
  local control
  control=$(dirname "${BASH_SOURCE[0]}")/../debian/control
  echo build-essential lintian appstream desktop-file-utils groff-base
  sed -n '/^Build-Depends:/,/^[A-Z]/p' "$control" | sed '$d' | sed 's/^Build-Depends://' |
    tr ',' '\n' | sed 's/|.*//; s/([^)]*)//g; s/<[^>]*>//g; s/\[[^]]*\]//g; s/[[:space:]]//g' | grep -v '^$' |
    sed 's/^debhelper-compat$/debhelper/'
}

# unpack_root TARBALL DIR: DIR (new or emptied) holds a fresh root from TARBALL.
unpack_root() {
  rm -rf "$2" && mkdir -p "$2"
  tar -C "$2" -xf "$1"
  # Services are never started inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$2/usr/sbin/policy-rc.d"
  chmod 0755 "$2/usr/sbin/policy-rc.d"
  cp /etc/resolv.conf "$2/etc/resolv.conf" 2>/dev/null || true
}

# in_root DIR SUITE COMMAND...: COMMAND as root inside DIR, in a mount namespace
# of its own (the mounts end with it): the host's /dev, a /proc of its own
# PID namespace, and SUITE's apt download cache. The host's LD_PRELOAD (the
# release check's libfaketime) does not reach the root's programs, which lack
# the library.
in_root() {
  local dir=$1 suite=$2
  shift 2
  mkdir -p "$lcg_debian_cache/archives/$suite"
  env -u LD_PRELOAD unshare --mount --pid --fork --propagation private bash -c '
    dir=$1 archives=$2
    shift 2
    mount --rbind /dev "$dir/dev"
    mount -t proc proc "$dir/proc"
    mount --bind "$archives" "$dir/var/cache/apt/archives"
    exec chroot "$dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
  ' _ "$dir" "$lcg_debian_cache/archives/$suite" "$@"
}
