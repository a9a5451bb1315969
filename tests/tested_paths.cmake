# Run by CTest after the tests (CTestCustom.cmake): prints the hot loops'
# paths that the test programs ran on, from the files they left in DIR, one
# line for each set of paths, e.g.
#   tested paths: avx512 avx2 portable (cli_test, format_test, lcg_test)
# Each program itself fails when the processor can run a path that it skipped.
file(GLOB files "${DIR}/*.txt")
set(lines "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" line LIMIT_COUNT 1)
  get_filename_component(program "${file}" NAME_WE)
  string(MAKE_C_IDENTIFIER "${line}" key)
  if(NOT DEFINED programs_${key})
    list(APPEND lines "${line}")
  endif()
  list(APPEND programs_${key} "${program}")
endforeach()
foreach(line IN LISTS lines)
  string(MAKE_C_IDENTIFIER "${line}" key)
  list(JOIN programs_${key} ", " names)
  message("${line} (${names})")
endforeach()
