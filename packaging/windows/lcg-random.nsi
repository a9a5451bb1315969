; The Windows setup: a wizard in Simplified Chinese that installs the window
; and the command line for the current user (no administrator rights needed,
; the default: school and office computers often withhold them) or for all
; users, with a Start menu shortcut, optionally the command line on PATH and a
; desktop shortcut, and an Apps and Features entry. A newer version replaces an
; older one in place; an older one never replaces a newer one. The uninstaller
; removes every file, shortcut, key and PATH entry that the setup made.
;   makensis -INPUTCHARSET UTF8 "-XTarget amd64-unicode" -DVERSION=X.Y.Z \
;            -DSTAGE=DIR -DICON=FILE -DOUTFILE=FILE lcg-random.nsi
; STAGE holds lcg_app.exe, lcg_random.exe, LICENSE.txt and
; THIRD-PARTY-NOTICES.txt. Silent use: /S, /AllUsers or /CurrentUser,
; /AddToPath, /DesktopShortcut, /D=FOLDER (last, unquoted).

Unicode true
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "线性同余随机数生成器"
!define PUBLISHER "LCG random project"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\LCGRandom"
; The MSI's upgrade code: the two installers never leave two copies.
!define MSI_UPGRADE_CODE "{6F1C3A52-8E4B-4C1D-9A57-2B9D0E41C7A3}"
!define ENV_USER "Environment"
!define ENV_MACHINE "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT 许可证"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"

; Per user by default; all users when chosen (then elevated). A later setup
; starts in the mode and folder of the installed copy.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "LCG Random"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_TEXT_ADMINREQUIRED "${PRODUCT}的安装需要管理员权限。"
!define MULTIUSER_INIT_TEXT_POWERREQUIRED "${PRODUCT}的安装至少需要 Power Users 权限。"
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "为所有用户安装需要管理员权限。请以管理员身份运行，或改为只为自己安装（/CurrentUser）。"
!define MULTIUSER_PAGE_CUSTOMFUNCTION_LEAVE CheckOtherMode

!include MUI2.nsh
!include MultiUser.nsh
!include LogicLib.nsh
!include WordFunc.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\lcg_app.exe"
!define MUI_FINISHPAGE_RUN_TEXT "立即运行${PRODUCT}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Var PathRoot   ; HKCU or HKLM: the PATH that matches the install mode
Var PathKey

Section "主程序" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\lcg_app.exe"
  File "${STAGE}\lcg_random.exe"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\lcg_app.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lcg_app.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "命令行加入 PATH" SecPath
  Call AddToPath
SectionEnd

Section /o "桌面快捷方式" SecDesktop
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\lcg_app.exe"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "DesktopShortcut" 1
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "窗口程序 lcg_app.exe 与命令行程序 lcg_random.exe，以及开始菜单快捷方式。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "把安装文件夹加入 PATH（按安装方式加入用户或系统的 PATH），以便在命令提示符中直接输入 lcg_random。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "在桌面上创建窗口程序的快捷方式。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The PATH value of the install mode: the user's, or the system's.
!macro SELECT_PATH
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $PathRoot HKLM
    StrCpy $PathKey "${ENV_MACHINE}"
  ${Else}
    StrCpy $PathRoot HKCU
    StrCpy $PathKey "${ENV_USER}"
  ${EndIf}
!macroend

; Reads PATH into $0: $1 is "missing" when there is none, "long" when it is
; longer than this installer's strings hold (it must then be left as it is),
; otherwise "".
!macro READ_PATH
  StrCpy $1 ""
  ClearErrors
  ${If} $PathRoot == HKLM
    ReadRegStr $0 HKLM "$PathKey" "Path"
  ${Else}
    ReadRegStr $0 HKCU "$PathKey" "Path"
  ${EndIf}
  ${If} ${Errors}
    ; Missing, or too long to read: only the names tell them apart.
    StrCpy $1 "missing"
    StrCpy $2 0
    ${Do}
      ClearErrors
      ${If} $PathRoot == HKLM
        EnumRegValue $3 HKLM "$PathKey" $2
      ${Else}
        EnumRegValue $3 HKCU "$PathKey" $2
      ${EndIf}
      ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
      ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
      ${IfThen} $3 == "Path" ${|} StrCpy $1 "long" ${|}
      IntOp $2 $2 + 1
    ${Loop}
  ${EndIf}
!macroend

!macro WRITE_PATH VALUE
  ${If} $PathRoot == HKLM
    WriteRegExpandStr HKLM "$PathKey" "Path" "${VALUE}"
  ${Else}
    WriteRegExpandStr HKCU "$PathKey" "Path" "${VALUE}"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

Function AddToPath
  !insertmacro SELECT_PATH
  !insertmacro READ_PATH
  ${If} $1 == "long"
    DetailPrint "PATH 超过 ${NSIS_MAX_STRLEN} 个字符，未修改"
    MessageBox MB_OK|MB_ICONEXCLAMATION "PATH 太长（超过 ${NSIS_MAX_STRLEN} 个字符），安装程序没有修改它。如需在命令提示符中使用 lcg_random，请手动把以下文件夹加入 PATH：$\r$\n$INSTDIR" /SD IDOK
    Return
  ${EndIf}
  ${If} $1 == "missing"
    StrCpy $0 ""
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "PathCreated" 1
  ${EndIf}
  ${WordAdd} "$0" ";" "+$INSTDIR" $2
  ${If} $2 == $0
    DetailPrint "PATH 已包含 $INSTDIR"
    Return
  ${EndIf}
  StrLen $3 $2
  ${If} $3 >= ${NSIS_MAX_STRLEN}
    MessageBox MB_OK|MB_ICONEXCLAMATION "加入安装文件夹后 PATH 会超过 ${NSIS_MAX_STRLEN} 个字符，安装程序没有修改它。请手动把以下文件夹加入 PATH：$\r$\n$INSTDIR" /SD IDOK
    DeleteRegValue SHCTX "${UNINSTALL_KEY}" "PathCreated"
    Return
  ${EndIf}
  !insertmacro WRITE_PATH "$2"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
  DetailPrint "已把 $INSTDIR 加入 PATH"
FunctionEnd

; Another copy of this program in the other install mode, or from the MSI,
; would make two: the user is told which to remove first.
Function CheckOtherMode
  ${If} $MultiUser.InstallMode == "AllUsers"
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $1 "只为当前用户"
  ${Else}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $1 "为所有用户"
  ${EndIf}
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "本机已$1安装了${PRODUCT}（$0）。请先在“设置 → 应用”中卸载它，或选择与它相同的安装方式。" /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Function .onInit
  ; MultiUser sets the default folder: a folder given with /D= is kept.
  StrCpy $R9 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${IfThen} $R9 != "" ${|} StrCpy $INSTDIR $R9 ${|}

  System::Call 'msi::MsiEnumRelatedProductsW(w "${MSI_UPGRADE_CODE}", i 0, i 0, w .r1) i .r0'
  ${If} $0 == 0
    MessageBox MB_OK|MB_ICONSTOP "本机已用 MSI 安装包安装了${PRODUCT}（产品代码 $1）。请先在“设置 → 应用”中卸载它，再运行本安装程序。" /SD IDOK
    Abort
  ${EndIf}

  ; Never an older version over a newer one.
  ${ForEach} $2 1 2 + 1
    ${If} $2 == 1
      ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ${Else}
      ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
    ${EndIf}
    ${If} $0 != ""
      ${VersionCompare} "$0" "${VERSION}" $1
      ${If} $1 == 1
        MessageBox MB_OK|MB_ICONSTOP "本机已安装更新的版本 $0 的${PRODUCT}，本安装程序（版本 ${VERSION}）不会用旧版本替换它。如确需旧版本，请先卸载新版本。" /SD IDOK
        Abort
      ${EndIf}
    ${EndIf}
  ${Next}

  Call CheckOtherMode

  ; Options from the command line, or those of the copy being replaced.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AddToPath" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/DesktopShortcut" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
  ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "PathEntry"
  ${IfThen} $1 != "" ${|} !insertmacro SelectSection ${SecPath} ${|}
  ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "DesktopShortcut"
  ${IfThen} $1 == 1 ${|} !insertmacro SelectSection ${SecDesktop} ${|}
FunctionEnd

Section "Uninstall"
  !insertmacro SELECT_PATH
  ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "PathEntry"
  ReadRegDWORD $R1 SHCTX "${UNINSTALL_KEY}" "PathCreated"
  ${If} $R0 != ""
    !insertmacro READ_PATH
    ${If} $1 == "long"
      MessageBox MB_OK|MB_ICONEXCLAMATION "PATH 太长（超过 ${NSIS_MAX_STRLEN} 个字符），卸载程序没有修改它。请手动从 PATH 中删除：$\r$\n$R0" /SD IDOK
    ${ElseIf} $1 == ""
      ${un.WordAdd} "$0" ";" "-$R0" $2
      ${If} $2 == ""
      ${AndIf} $R1 == 1
        ${If} $PathRoot == HKLM
          DeleteRegValue HKLM "$PathKey" "Path"
        ${Else}
          DeleteRegValue HKCU "$PathKey" "Path"
        ${EndIf}
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
      ${ElseIf} $2 != $0
        !insertmacro WRITE_PATH "$2"
      ${EndIf}
    ${EndIf}
  ${EndIf}

  Delete "$INSTDIR\lcg_app.exe"
  Delete "$INSTDIR\lcg_random.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "DesktopShortcut"
  ${IfThen} $0 == 1 ${|} Delete "$DESKTOP\${PRODUCT}.lnk" ${|}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd
