; The Windows setup: a wizard in Simplified Chinese that installs the window
; and the command line for the current user (the default: no administrator
; rights and no elevation prompt, as school and office computers often
; withhold them) or for all users, with a Start menu shortcut, optionally the
; command line on PATH and a desktop shortcut, and an Apps and Features entry.
; A newer version replaces an older one in its folder; an older one never
; replaces a newer one. The uninstaller removes every file, shortcut, key and
; PATH entry that the setup made, and nothing else.
;   makensis -INPUTCHARSET UTF8 "-XTarget amd64-unicode" -DVERSION=X.Y.Z \
;            -DSTAGE=DIR -DICON=FILE -DPLUGINS=DIR -DPRODUCT_FILE=FILE \
;            -DSTATUS_FILE=FILE -DOUTFILE=FILE lcg-random.nsi
; STAGE holds lcg_app.exe, lcg_random.exe, README.txt, LICENSE.txt and
; THIRD-PARTY-NOTICES.txt; PLUGINS holds lcgsetup.dll; PRODUCT_FILE is
; packaging/product.env; STATUS_FILE is exit-statuses.txt. Silent use: /S, /AllUsers or /CurrentUser,
; /AddToPath, /DesktopShortcut, /D=FOLDER (last, unquoted).
;
; Exit statuses: STATUS_FILE (exit-statuses.txt) is their one table, for the
; setup, the uninstaller, the tests and the documentation; each is ST_<name>
; here. NSIS's own 1 (cancelled) and 2 (stopped half-way) mean only that.

Unicode true
SetCompressor /SOLID lzma
ManifestDPIAware true
; The default per-user install asks for no elevation; all users, when chosen,
; needs an elevated setup (see SelectMode).
RequestExecutionLevel user
; A file that cannot be written ends the install rather than leave a mix of
; versions.
AllowSkipFiles off

!searchparse /file "${PRODUCT_FILE}" "PRODUCT_NAME=" PRODUCT
!searchparse /file "${PRODUCT_FILE}" "PRODUCT_PUBLISHER=" PUBLISHER
!searchparse /file "${PRODUCT_FILE}" "PRODUCT_FORMER_NAME=" FORMER
!searchparse /file "${PRODUCT_FILE}" "PRODUCT_FOLDER=" FOLDER
!searchparse /file "${PRODUCT_FILE}" "PRODUCT_UNINSTALL_KEY=" UNINSTALL_KEY_NAME
!searchparse /file "${PRODUCT_FILE}" "PRODUCT_UPGRADE_CODE=" UPGRADE_CODE
!macro STATUS NAME
  !searchparse /file "${STATUS_FILE}" "${NAME}=" ST_${NAME} " "
!macroend
!insertmacro STATUS REFUSED_COPY
!insertmacro STATUS PATH_UNCHANGED
!insertmacro STATUS IN_USE
!insertmacro STATUS REFUSED_FOLDER
!insertmacro STATUS NEEDS_ADMIN
!insertmacro STATUS OLD_WINDOWS
!insertmacro STATUS RIGHTS_FAILED
!insertmacro STATUS WRONG_MODE
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${UNINSTALL_KEY_NAME}"
; The MSI's upgrade code: the two installers never leave two copies.
!define MSI_UPGRADE_CODE "{${UPGRADE_CODE}}"
!addplugindir /amd64-unicode "${PLUGINS}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; With SIGN (the signing command, when a certificate is given): the
; uninstaller is signed before it is packed into the setup, then the setup.
!ifdef SIGN
  !uninstfinalize '${SIGN} "%1"'
  !finalize '${SIGN} "%1" stamp'
!endif
BrandingText "${PRODUCT} ${VERSION}"
; The folder's name is appended to a folder chosen with 浏览…, so that the
; files never spill into a folder of other programs.
InstallDir "$PROGRAMFILES64\${FOLDER}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT 许可证"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"

!include MUI2.nsh
!include LogicLib.nsh
!include WordFunc.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include WinVer.nsh
!include nsDialogs.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

Var Mode        ; CurrentUser or AllUsers
Var PathRoot    ; HKCU or HKLM: the PATH that matches the mode
Var Installed   ; the folder of the copy installed in this mode, or ""
Var Options     ; the command line's options, passed on to an elevated setup
Var ModeDialog
Var ModeAll
Var ModeUser

; Every page's title is written here, so that the READMEs' names of the
; pages can be checked against this file.
!define MUI_WELCOMEPAGE_TITLE "欢迎使用${PRODUCT} 安装程序"
!insertmacro MUI_PAGE_WELCOME
Page custom ModePage ModePageLeave
!define MUI_PAGE_HEADER_TEXT "选择组件"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "选择安装位置"
!define MUI_PAGE_CUSTOMFUNCTION_PRE DirectoryPre
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "正在安装"
!define MUI_PAGE_CUSTOMFUNCTION_PRE InstFilesPre
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} 安装完成"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "立即运行${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunWindow
; The README and the third-party notices open only when the user ticks the box.
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "查看自述文件和第三方声明"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION ShowReadme
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

; Stops the setup with STATUS after MESSAGE (shown unless silent).
!macro STOP STATUS MESSAGE
  MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}" /SD IDOK
  SetErrorLevel ${STATUS}
  Quit
!macroend

; Whether this process runs with administrator rights (elevated).
!macro IS_ADMIN OUT
  System::Call 'shell32::IsUserAnAdmin() i .s'
  Pop ${OUT}
!macroend

!include "${__FILEDIR__}/elevate.nsh"
!insertmacro RUN_ELEVATED ""
!insertmacro RUN_ELEVATED "un."

; NSIS has no rollback: a file that cannot be written stops the install
; half-way (NSIS's status 2). The uninstaller and the entry come first, so
; that what was written by then is a registered copy: the next run of the
; setup replaces it in place, and the uninstaller removes it.
Section "主程序" SecMain
  SectionIn RO
  ${If} $Mode == "AllUsers"
    Call SecureFolder
  ${EndIf}
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lcg_app.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$Mode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$Mode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  File "${STAGE}\lcg_app.exe"
  File "${STAGE}\lcg_random.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  ${If} $Mode == "AllUsers"
    Call SecureFolder
  ${EndIf}
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\lcg_app.exe"
  ; 1.0.0 named its shortcuts ${FORMER}: an upgrade leaves none of them.
  ${If} $Installed != ""
    Delete "$SMPROGRAMS\${FORMER}.lnk"
    ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "DesktopShortcut"
    ${IfThen} $0 == 1 ${|} Delete "$DESKTOP\${FORMER}.lnk" ${|}
  ${EndIf}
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

; The PATH value of the mode, of any length, through the plug-in, which
; records the text appended in the uninstall entry (whole, whatever its
; length), so that the uninstaller restores the value exactly.
Function AddToPath
  lcgsetup::path_add $PathRoot "$INSTDIR" "${UNINSTALL_KEY}"
  Pop $0
  ${If} $0 == "added"
  ${OrIf} $0 == "created"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    DetailPrint "已把 $INSTDIR 加入 PATH"
  ${ElseIf} $0 == "present"
    DetailPrint "PATH 已包含 $INSTDIR"
  ${Else}
    ${If} $0 == "toolong"
      StrCpy $2 "加入安装文件夹后 PATH 会超过 Windows 允许的 32767 个字符"
    ${Else}
      StrCpy $2 "无法修改 PATH"
    ${EndIf}
    DetailPrint "$2，PATH 未修改"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$2，安装程序没有修改它。如需在命令提示符中使用 lcg_random，请手动把以下文件夹加入 PATH：$\r$\n$INSTDIR" /SD IDOK
    SetErrorLevel ${ST_PATH_UNCHANGED}
  ${EndIf}
FunctionEnd

; An all-users folder outside Program Files gets Program Files' rights, the
; files already in it too, so that no other user can replace the programs
; that every account starts (see lcgsetup::secure_folder). Called before the
; files are written (the folder is created with the rights set) and after
; (every file the same rights, whatever Windows gave the new ones).
Function SecureFolder
  lcgsetup::secure_folder "$INSTDIR" "$PROGRAMFILES64"
  Pop $0
  ${If} $0 == "reparse"
    !insertmacro STOP ${ST_RIGHTS_FAILED} "安装文件夹 $INSTDIR 本身、其上级或其中的某项是链接（联接点或符号链接），为所有用户安装不能经由它进行，安装已停止。请改用默认文件夹。"
  ${ElseIf} $0 != "ok"
    !insertmacro STOP ${ST_RIGHTS_FAILED} "无法为安装文件夹 $INSTDIR 设置与 Program Files 相同的权限，安装已停止。请改用默认文件夹。"
  ${EndIf}
FunctionEnd

; SelectMode MODE: the install mode, its shell folders, PATH and default
; folder; $Installed is the folder of this mode's installed copy.
Function SelectMode
  Pop $Mode
  ${If} $Mode == "AllUsers"
    SetShellVarContext all
    StrCpy $PathRoot HKLM
  ${Else}
    SetShellVarContext current
    StrCpy $PathRoot HKCU
  ${EndIf}
  ReadRegStr $Installed SHCTX "${UNINSTALL_KEY}" "InstallLocation"
FunctionEnd

!macro SELECT_MODE MODE
  Push "${MODE}"
  Call SelectMode
!macroend

; The default folder of the mode: the installed copy's, else the usual one.
Function DefaultFolder
  ${If} $Installed != ""
    StrCpy $INSTDIR $Installed
  ${ElseIf} $Mode == "AllUsers"
    StrCpy $INSTDIR "$PROGRAMFILES64\${FOLDER}"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${FOLDER}"
  ${EndIf}
FunctionEnd

; Another copy of this program in the other install mode would make two: the
; user is told which to remove first.
Function CheckOtherMode
  ${If} $Mode == "AllUsers"
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $1 "只为当前用户"
  ${Else}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $1 "为所有用户"
  ${EndIf}
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "本机已$1安装了${PRODUCT}（$0）。请先在“设置 → 应用”中卸载它，或选择与它相同的安装方式。" /SD IDOK
    Push 1
  ${Else}
    Push 0
  ${EndIf}
FunctionEnd

; Whether $INSTDIR may take the files: the installed copy's own folder, a
; folder that is empty or not there yet, or, for the current user alone, a
; folder that holds a copy of this program. Pushes 1 or 0 after telling why.
Function CheckFolder
  ${If} $Installed != ""
    ${If} $INSTDIR != $Installed
      MessageBox MB_OK|MB_ICONSTOP "${PRODUCT}已安装在 $Installed，升级时只能装到同一个文件夹。如要换文件夹，请先卸载它。" /SD IDOK
      Push 0
      Return
    ${EndIf}
    Push 1
    Return
  ${EndIf}
  ; A folder with this program's window in it holds a copy: one whose install
  ; stopped before its entry was written, or the portable zip's. Its files
  ; are this program's, which the setup replaces and the uninstaller removes.
  ; Never for all users: the files of such a folder belong to whoever put
  ; them there, who could replace a program that every account starts.
  ${If} $Mode == "CurrentUser"
  ${AndIf} ${FileExists} "$INSTDIR\lcg_app.exe"
    Push 1
    Return
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR"
  ${AndIfNot} ${FileExists} "$INSTDIR\*.*"
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR 是一个文件，不能作为安装文件夹。" /SD IDOK
    Push 0
    Return
  ${EndIf}
  StrCpy $2 0
  FindFirst $0 $1 "$INSTDIR\*.*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
      StrCpy $2 1
      ${Break}
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  ${If} $2 == 1
    ${If} $Mode == "AllUsers"
      MessageBox MB_OK|MB_ICONSTOP "文件夹 $INSTDIR 不是空的。为所有用户安装只能装到新的或空的文件夹（或为所有用户安装的副本所在的文件夹），以免其中他人的文件被所有用户运行。请选择一个新的或空的文件夹。" /SD IDOK
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP "文件夹 $INSTDIR 不是空的，其中没有已安装的${PRODUCT}。为免覆盖或日后删除其他程序的文件，请选择一个新的或空的文件夹。" /SD IDOK
    ${EndIf}
    Push 0
    Return
  ${EndIf}
  Push 1
FunctionEnd

; A running program of the installed copy cannot be replaced: the user closes
; it and retries, or cancels; a silent run ends with ${ST_IN_USE}, nothing changed.
!macro CHECK_IN_USE
  ${Do}
    StrCpy $3 ""
    ${ForEach} $4 1 2 + 1
      ${If} $4 == 1
        StrCpy $5 "lcg_app.exe"
      ${Else}
        StrCpy $5 "lcg_random.exe"
      ${EndIf}
      lcgsetup::in_use "$INSTDIR\$5"
      Pop $6
      ${If} $6 == 1
        StrCpy $3 "$3$\r$\n$INSTDIR\$5"
      ${EndIf}
    ${Next}
    ${If} $3 == ""
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "以下程序正在运行：$3$\r$\n$\r$\n请关闭它，然后点“重试”；点“取消”则不做任何更改。" /SD IDCANCEL IDRETRY`
      SetErrorLevel ${ST_IN_USE}
      Quit
    ${EndIf}
  ${Loop}
!macroend

Function .onInit
  ${IfNot} ${AtLeastWin10}
    !insertmacro STOP ${ST_OLD_WINDOWS} "${PRODUCT}需要 Windows 10 或更高版本（64 位）。"
  ${EndIf}
  ; A folder given with /D= (NSIS has put it into $INSTDIR in place of
  ; InstallDir's).
  StrCpy $R9 ""
  ${If} $INSTDIR != "$PROGRAMFILES64\${FOLDER}"
    StrCpy $R9 $INSTDIR
  ${EndIf}

  System::Call 'msi::MsiEnumRelatedProductsW(w "${MSI_UPGRADE_CODE}", i 0, i 0, w .r1) i .r0'
  ${If} $0 == 0
    !insertmacro STOP ${ST_REFUSED_COPY} "本机已用 MSI 安装包安装了${PRODUCT}（产品代码 $1）。请先在“设置 → 应用”中卸载它，再运行本安装程序。"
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
        !insertmacro STOP ${ST_REFUSED_COPY} "本机已安装更新的版本 $0 的${PRODUCT}，本安装程序（版本 ${VERSION}）不会用旧版本替换它。如确需旧版本，请先卸载新版本。"
      ${EndIf}
    ${EndIf}
  ${Next}

  ; The mode: from the command line, else that of the installed copy, else
  ; the current user.
  ${GetParameters} $Options
  StrCpy $0 "CurrentUser"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 == ""
  ${AndIf} $2 != ""
    StrCpy $0 "AllUsers"
  ${EndIf}
  ClearErrors
  ${GetOptions} $Options "/AllUsers" $1
  ${IfNot} ${Errors}
    StrCpy $0 "AllUsers"
  ${EndIf}
  ClearErrors
  ${GetOptions} $Options "/CurrentUser" $1
  ${IfNot} ${Errors}
    StrCpy $0 "CurrentUser"
  ${EndIf}
  !insertmacro SELECT_MODE $0
  ${If} $Mode == "AllUsers"
    !insertmacro IS_ADMIN $0
    ${If} $0 == 0
    ${AndIf} ${Silent}
      ; Nobody would see an elevation prompt or a message box.
      SetErrorLevel ${ST_NEEDS_ADMIN}
      Quit
    ${EndIf}
  ${EndIf}
  Call CheckOtherMode
  Pop $0
  ${If} $0 == 1
    SetErrorLevel ${ST_REFUSED_COPY}
    Quit
  ${EndIf}
  Call DefaultFolder
  ${If} $R9 != ""
    StrCpy $INSTDIR $R9
  ${EndIf}

  ; Options from the command line, or those of the copy being replaced.
  ClearErrors
  ${GetOptions} $Options "/AddToPath" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
  ClearErrors
  ${GetOptions} $Options "/DesktopShortcut" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
  ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "PathEntry"
  ${IfThen} $1 != "" ${|} !insertmacro SelectSection ${SecPath} ${|}
  ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "DesktopShortcut"
  ${IfThen} $1 == 1 ${|} !insertmacro SelectSection ${SecDesktop} ${|}

  ${If} ${Silent}
    Call CheckFolder
    Pop $0
    ${If} $0 == 0
      SetErrorLevel ${ST_REFUSED_FOLDER}
      Quit
    ${EndIf}
    !insertmacro CHECK_IN_USE
  ${EndIf}
FunctionEnd

; The install mode page: for me alone (the default) or for all users. All
; users without administrator rights starts this setup again elevated, with
; the same options, and ends this one.
Function ModePage
  !insertmacro MUI_HEADER_TEXT "选择用户" "选择为哪些用户安装${PRODUCT}。"
  nsDialogs::Create 1018
  Pop $ModeDialog
  ${NSD_CreateLabel} 0 2u 100% 30u "选择只为自己安装${PRODUCT}，还是为本机的所有用户安装（需要管理员权限，Windows 会请求确认）。点“下一步”继续。"
  Pop $0
  ${NSD_CreateRadioButton} 15u 40u -15u 12u "只为我自己安装(&M)"
  Pop $ModeUser
  ${NSD_CreateRadioButton} 15u 56u -15u 12u "为本机所有用户安装(&A)"
  Pop $ModeAll
  ${If} $Mode == "AllUsers"
    ${NSD_Check} $ModeAll
  ${Else}
    ${NSD_Check} $ModeUser
  ${EndIf}
  ; An installed copy fixes the mode.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} "$0$1" != ""
    EnableWindow $ModeUser 0
    EnableWindow $ModeAll 0
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAll $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $0 "AllUsers"
  ${Else}
    StrCpy $0 "CurrentUser"
  ${EndIf}
  ${If} $0 == "AllUsers"
    !insertmacro IS_ADMIN $1
    ${If} $1 == 0
      ; The elevated setup goes on from here, in all-users mode whatever this
      ; one was started with; this one ends with its status.
      !insertmacro ALL_USERS_OPTIONS $1 $Options
      Push $1
      Call RunElevated
      Pop $1
      ${If} $1 == ""
        MessageBox MB_OK|MB_ICONEXCLAMATION "为所有用户安装需要管理员权限，而 Windows 没有给予。请以管理员身份运行本安装程序，或选择只为自己安装。"
        Abort
      ${EndIf}
      SetErrorLevel $1
      Quit
    ${EndIf}
  ${EndIf}
  ${If} $0 != $Mode
    !insertmacro SELECT_MODE $0
    Call CheckOtherMode
    Pop $1
    ${If} $1 == 1
      Abort
    ${EndIf}
    Call DefaultFolder
  ${EndIf}
FunctionEnd

; An upgrade keeps the installed copy's folder: the folder page is skipped.
Function DirectoryPre
  ${If} $Installed != ""
    StrCpy $INSTDIR $Installed
    Abort
  ${EndIf}
FunctionEnd

Function DirectoryLeave
  Call CheckFolder
  Pop $0
  ${If} $0 == 0
    Abort
  ${EndIf}
FunctionEnd

; Opened as the signed-in user, as the window is (see RunWindow).
Function ShowReadme
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\README.txt"'
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\THIRD-PARTY-NOTICES.txt"'
FunctionEnd

Function InstFilesPre
  !insertmacro CHECK_IN_USE
FunctionEnd

; The finish page's window runs as the signed-in user: directly for a
; per-user install (the setup is not elevated), through the shell for an
; all-users one (the elevated setup's rights stay with the setup).
Function RunWindow
  ${If} $Mode == "AllUsers"
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\lcg_app.exe"'
  ${Else}
    Exec '"$INSTDIR\lcg_app.exe"'
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Files first: while any remains, the entry in Apps and Features stays, so
  ; that the copy can still be uninstalled.
  Delete "$INSTDIR\lcg_app.exe"
  Delete "$INSTDIR\lcg_random.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  StrCpy $0 ""
  ${ForEach} $1 1 5 + 1
    ${Select} $1
      ${Case} 1
        StrCpy $2 "lcg_app.exe"
      ${Case} 2
        StrCpy $2 "lcg_random.exe"
      ${Case} 3
        StrCpy $2 "LICENSE.txt"
      ${Case} 4
        StrCpy $2 "THIRD-PARTY-NOTICES.txt"
      ${Case} 5
        StrCpy $2 "README.txt"
    ${EndSelect}
    ${If} ${FileExists} "$INSTDIR\$2"
      StrCpy $0 "$0 $2"
    ${EndIf}
  ${Next}
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "无法删除$0，卸载未完成。请关闭使用这些文件的程序后再次卸载。" /SD IDOK
    SetErrorLevel ${ST_IN_USE}
    Quit
  ${EndIf}

  ; The plug-in reads the record itself (a value the user may have changed is
  ; checked, never trusted).
  lcgsetup::path_remove $PathRoot "${UNINSTALL_KEY}"
  Pop $0
  ${If} $0 == "error"
    MessageBox MB_OK|MB_ICONEXCLAMATION "无法按记录修改 PATH。如 PATH 中仍有 $INSTDIR，请手动删除它。" /SD IDOK
  ${ElseIf} $0 != "absent"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "DesktopShortcut"
  ${IfThen} $0 == 1 ${|} Delete "$DESKTOP\${PRODUCT}.lnk" ${|}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

; The uninstaller's mode: /AllUsers or /CurrentUser as given (the entry's
; UninstallString gives it), else that of the entry naming this folder. A
; mode whose entry does not name this folder while the other mode's does is
; refused: removing the files alone would leave the other mode's entry,
; shortcuts and PATH entry behind.
Function un.onInit
  ${GetParameters} $Options
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCpy $Mode ""
  ClearErrors
  ${un.GetOptions} $Options "/AllUsers" $0
  ${IfNot} ${Errors}
    StrCpy $Mode "AllUsers"
  ${EndIf}
  ClearErrors
  ${un.GetOptions} $Options "/CurrentUser" $0
  ${IfNot} ${Errors}
    StrCpy $Mode "CurrentUser"
  ${EndIf}
  ${If} $Mode == ""
    ${If} $1 == $INSTDIR
    ${AndIf} $2 != $INSTDIR
      StrCpy $Mode "AllUsers"
    ${Else}
      StrCpy $Mode "CurrentUser"
    ${EndIf}
  ${ElseIf} $Mode == "AllUsers"
  ${AndIf} $1 != $INSTDIR
  ${AndIf} $2 == $INSTDIR
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR 中的${PRODUCT}是只为当前用户安装的，不能按“所有用户”卸载。请在“设置 → 应用”中卸载它，或去掉 /AllUsers。" /SD IDOK
    SetErrorLevel ${ST_WRONG_MODE}
    Quit
  ${ElseIf} $Mode == "CurrentUser"
  ${AndIf} $2 != $INSTDIR
  ${AndIf} $1 == $INSTDIR
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR 中的${PRODUCT}是为所有用户安装的，不能按“当前用户”卸载。请在“设置 → 应用”中卸载它，或改用 /AllUsers。" /SD IDOK
    SetErrorLevel ${ST_WRONG_MODE}
    Quit
  ${EndIf}
  ${If} $Mode == "AllUsers"
    SetShellVarContext all
    StrCpy $PathRoot HKLM
    !insertmacro IS_ADMIN $0
    ${If} $0 == 0
      ${If} ${Silent}
        SetErrorLevel ${ST_NEEDS_ADMIN}
        Quit
      ${EndIf}
      Push "/AllUsers _?=$INSTDIR"
      Call un.RunElevated
      Pop $0
      ${If} $0 == ""
        MessageBox MB_OK|MB_ICONSTOP "卸载为所有用户安装的${PRODUCT}需要管理员权限。"
        StrCpy $0 ${ST_NEEDS_ADMIN}
      ${EndIf}
      SetErrorLevel $0
      Quit
    ${EndIf}
  ${Else}
    SetShellVarContext current
    StrCpy $PathRoot HKCU
  ${EndIf}
  !insertmacro CHECK_IN_USE
FunctionEnd
