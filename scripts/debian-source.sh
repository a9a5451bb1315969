# Sourced by the build scripts: fetch_source PACKAGE VERSION DEST fetches a
# Debian source package into DEST (unpacked as DEST/src) through a private
# source list made from this machine's own apt archives, so the system's apt
# set-up stays as it is. It takes VERSION from the first archive that serves
# its files (an archive may list a source package it does not hold). Only
# when LCG_SOURCE_NEAREST=1 asks for it does a missing VERSION give way to the
# nearest older one, said aloud: a release never takes another source
# silently. Prints the version fetched.
fetch_source() {
  local package=$1 version=$2 dest=$3
  local apt_dir=$dest/apt codename fetched= line v versions
  rm -rf "$dest" && mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dest/files"
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    awk -v c="$codename" '$2 == c || index($2, c "-") == 1 { print "deb-src " $1 " " $2 " " $3 }' |
    sort -u >"$apt_dir/sources.list"
  local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
                  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -q >&2
  versions=$version
  if [ "${LCG_SOURCE_NEAREST:-}" = 1 ]; then
    versions=$( (echo "$version"; apt-cache "${apt_opts[@]}" showsrc "$package" | awk '/^Version:/ { print $2 }' |
                sort -rVu | awk -v want="$version" 'system("dpkg --compare-versions " $0 " le " want) == 0') |
                awk '!seen[$0]++')
  fi
  while read -r line && [ -z "$fetched" ]; do
    echo "$line" >"$apt_dir/one.list"
    for v in $versions; do
      rm -rf "$dest/files" && mkdir -p "$dest/files"
      if (cd "$dest/files" && apt-get "${apt_opts[@]}" -o "Dir::Etc::SourceList=$apt_dir/one.list" \
            source -q --download-only "$package=$v" >/dev/null 2>&1); then
        fetched=$v
        break
      fi
    done
  done <"$apt_dir/sources.list"
  if [ -z "$fetched" ]; then
    echo "cannot fetch the source of $package $version from the configured archives" >&2
    [ "${LCG_SOURCE_NEAREST:-}" = 1 ] ||
      echo "(LCG_SOURCE_NEAREST=1 would accept the nearest older version, which a release must say it used)" >&2
    return 1
  fi
  [ "$fetched" = "$version" ] || echo "warning: $package $version is not served; took $fetched instead" >&2
  # Checked here: a failure inside the caller's $(...) would pass unseen.
  # With the real clock: under libfaketime (the release check's later clock)
  # dpkg-source cannot set the unpacked files' times (EINVAL). Their times
  # reach no built file.
  if ! (cd "$dest/files" && env -u LD_PRELOAD dpkg-source -x --no-check ./*.dsc "$dest/src" >/dev/null); then
    echo "dpkg-source could not unpack $package $fetched in $dest/files" >&2
    return 1
  fi
  echo "$fetched"
}
