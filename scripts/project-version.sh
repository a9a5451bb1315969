# Sourced by the scripts that name files with the version: project_version
# BUILD_DIR prints the version that CMake configured there.
project_version() {
  local v
  v=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt" 2>/dev/null) || true
  [ -n "$v" ] || { echo "no project version in $1/CMakeCache.txt" >&2; return 1; }
  echo "$v"
}
