# Run by CPack after it has made the Debian package; packs it again from its
# own unpacked tree with dpkg-deb, so that
# - the Built-Using field names the Debian source packages whose code the
#   programs link in statically (CPack has no setting for it);
# - the same source gives the same package: modes are the usual ones whatever
#   the builder's umask (scripts/pack-modes.sh), owners are root, and with SOURCE_DATE_EPOCH set (as
#   scripts/release sets it) dpkg-deb uses it for the archive's time and as
#   the latest time of any file; dpkg-deb sorts the members by name.
# Files and md5sums stay as CPack made them.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  if(NOT CPACK_LCG_BUILT_USING STREQUAL "")
    file(READ "${tree}/DEBIAN/control" control)
    string(REPLACE "\nDescription:" "\nBuilt-Using: ${CPACK_LCG_BUILT_USING}\nDescription:" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
  endif()
  # The modes every package of this project has (the times: dpkg-deb's own
  # clamp to SOURCE_DATE_EPOCH).
  execute_process(COMMAND bash "${CPACK_LCG_SOURCE_DIR}/scripts/pack-modes.sh" "${tree}"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
