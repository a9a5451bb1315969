# lcg_windows_manifest(TARGET NAME [WINDOW]): gives a Windows program its
# application manifest (cmake/windows.manifest.in) as resource 1 of type 24.
# WINDOW adds what a Qt window declares: per-monitor DPI awareness (v2), the
# awareness Qt 6 sets itself, so the two agree and it holds from the first
# instruction; and version 6 of the common controls for Windows' own dialogs.
function(lcg_windows_manifest target name)
  set(LCG_MANIFEST_NAME ${name})
  set(LCG_MANIFEST_COMMENT "")
  set(LCG_MANIFEST_SETTINGS "")
  set(LCG_MANIFEST_DEPENDENCY "")
  if("WINDOW" IN_LIST ARGN)
    set(LCG_MANIFEST_COMMENT "\n     It is DPI-aware per monitor, as Qt 6 makes it, and uses version 6 of the\n     common controls.")
    set(LCG_MANIFEST_SETTINGS "
      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>
      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>")
    set(LCG_MANIFEST_DEPENDENCY "
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"
                        processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>
    </dependentAssembly>
  </dependency>")
  endif()
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows.manifest.in ${manifest} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_manifest.rc)
  file(WRITE ${rc} "1 24 \"${manifest}\"\n")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
endfunction()
