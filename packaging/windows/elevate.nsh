; Included by lcg-random.nsi (and by the test of it under Wine): RUN_ELEVATED
; defines RunElevated, or un.RunElevated with "un."; ALL_USERS_OPTIONS the
; options passed on. Needs LogicLib and WordFunc.

; ALL_USERS_OPTIONS OUT OPTIONS: OPTIONS for the elevated setup: /AllUsers,
; then the rest without the first process's mode switches (/CurrentUser
; passed on would install into the administrator's own profile).
!macro ALL_USERS_OPTIONS OUT OPTIONS
  ${WordReplace} "${OPTIONS}" "/CurrentUser" "" "+" ${OUT}
  ${WordReplace} "${OUT}" "/AllUsers" "" "+" ${OUT}
  StrCpy ${OUT} "/AllUsers ${OUT}"
!macroend

; RunElevated PARAMETERS: this program again with PARAMETERS, elevated (the
; "runas" verb: Windows asks for consent), and waits for its end, with the
; wizard hidden meanwhile. Pushes its exit status, or "" when Windows did not
; start it (consent refused). A caller that ended at once would tell a script
; "installed" before anything was.
!macro RUN_ELEVATED UN
Function ${UN}RunElevated
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  StrCpy $R3 ""
  ; SHELLEXECUTEINFOW (64-bit, 112 bytes): SEE_MASK_NOCLOSEPROCESS |
  ; SEE_MASK_NOASYNC, so that hProcess (its last field) is filled in.
  System::Call '*(i 112, i 0x140, p $HWNDPARENT, w "runas", w "$EXEPATH", w R0, p 0, i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .R1'
  HideWindow
  System::Call 'shell32::ShellExecuteExW(p R1) i .R2'
  ${If} $R2 != 0
    System::Call '*$R1(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .R2)'
    ${If} $R2 != 0
      System::Call 'kernel32::WaitForSingleObject(p R2, i -1)'
      System::Call 'kernel32::GetExitCodeProcess(p R2, *i .R3)'
      System::Call 'kernel32::CloseHandle(p R2)'
    ${EndIf}
  ${EndIf}
  System::Free $R1
  ${If} $R3 == ""
    BringToFront
  ${EndIf}
  StrCpy $R0 $R3
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd
!macroend
