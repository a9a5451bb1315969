# lcg_windows_manifest(TARGET NAME [WINDOW] DESCRIPTION TEXT): gives a Windows
# program its application manifest (cmake/windows.manifest.in) as resource 1
# of type 24, and its version information: the product's name and publisher
# from packaging/product.env, TEXT as its description.
# WINDOW adds what a Qt window declares: per-monitor DPI awareness (v2), the
# awareness Qt 6 sets itself, so the two agree and it holds from the first
# instruction; and version 6 of the common controls for Windows' own dialogs.
function(lcg_windows_manifest target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "WINDOW" "DESCRIPTION" "")
  set(LCG_MANIFEST_NAME ${name})
  set(LCG_MANIFEST_COMMENT "")
  set(LCG_MANIFEST_SETTINGS "")
  set(LCG_MANIFEST_DEPENDENCY "")
  if(arg_WINDOW)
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
  # UTF-8 text: windres stores the Chinese names as UTF-16.
  file(WRITE ${rc} "#pragma code_page(65001)
#include <winver.h>
1 24 \"${manifest}\"
VS_VERSION_INFO VERSIONINFO
FILEVERSION ${PROJECT_VERSION_MAJOR}, ${PROJECT_VERSION_MINOR}, ${PROJECT_VERSION_PATCH}, 0
PRODUCTVERSION ${PROJECT_VERSION_MAJOR}, ${PROJECT_VERSION_MINOR}, ${PROJECT_VERSION_PATCH}, 0
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE VFT2_UNKNOWN
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"080404b0\"
    BEGIN
      VALUE \"CompanyName\", \"${LCG_PRODUCT_PUBLISHER}\"
      VALUE \"LegalCopyright\", \"Copyright (c) 2026 LCG random project contributors. MIT License.\"
      VALUE \"FileDescription\", \"${arg_DESCRIPTION}\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"${name}\"
      VALUE \"OriginalFilename\", \"${name}.exe\"
      VALUE \"ProductName\", \"${LCG_PRODUCT_NAME}\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x0804, 1200
  END
END
")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
endfunction()
