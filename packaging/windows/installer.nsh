; The installer's steps beside those CPack's script makes: the folder of
; the last install offered again, an earlier install removed first wherever
; it is, the size and place in Add/Remove Programs, and an uninstall that
; stops, saying why, while the program runs. CPack includes this file at
; the top of its script (CPACK_NSIS_DEFINES); its sections insert the
; macros. The keys are CPack's: the uninstall entry is named after
; CPACK_PACKAGE_INSTALL_REGISTRY_KEY, the folder's key after the vendor too.
!include FileFunc.nsh

!define VADRUN_ENTRY_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vadrun"
!define VADRUN_FOLDER_KEY "Software\The vadrun developers\vadrun"

; No file dates in the installer: the same files give the same bytes.
SetDateSave off

; CPack's script keeps the folder here at every install.
InstallDirRegKey HKLM "${VADRUN_FOLDER_KEY}" ""

; Before the files are copied: an earlier install, in this folder or any
; other, is removed by its own uninstaller, copied out of its folder as
; Add/Remove Programs does, so that it removes that folder too. One that
; cannot be removed (the program runs) stops the install.
!macro VadrunRemoveEarlierInstall
  ReadRegStr $R0 SHCTX "${VADRUN_FOLDER_KEY}" ""
  StrCmp $R0 "" vadrunNoEarlier
  IfFileExists "$R0\Uninstall.exe" 0 vadrunNoEarlier
  InitPluginsDir
  CopyFiles /SILENT "$R0\Uninstall.exe" "$PLUGINSDIR\earlier-uninstall.exe"
  ClearErrors
  ExecWait '"$PLUGINSDIR\earlier-uninstall.exe" /S _?=$R0' $R1
  IfErrors vadrunEarlierStays
  StrCmp $R1 "0" vadrunNoEarlier
  vadrunEarlierStays:
    MessageBox MB_OK|MB_ICONSTOP "The earlier Vadrun in $R0 could not be removed. Close Vadrun, then run this installer again." /SD IDOK
    SetErrorLevel 2
    Quit
  vadrunNoEarlier:
!macroend

; After the files: where they are and how much room they take, for
; Add/Remove Programs.
!macro VadrunRegisterInstall
  WriteRegStr SHCTX "${VADRUN_ENTRY_KEY}" "InstallLocation" "$INSTDIR"
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  IntFmt $R0 "0x%08X" $R0
  WriteRegDWORD SHCTX "${VADRUN_ENTRY_KEY}" "EstimatedSize" "$R0"
!macroend

; Windows refuses to write to a running program's file, and to remove it:
; if either build runs, the uninstall stops before it removes anything.
!macro VadrunStopIfRunning
  StrCpy $R9 ""
  !insertmacro VadrunCheckNotRunning "$INSTDIR\vadrun.exe"
  !insertmacro VadrunCheckNotRunning "$INSTDIR\vadrun.com"
  StrCmp $R9 "" vadrunNotRunning
    MessageBox MB_OK|MB_ICONSTOP "Vadrun is running from $INSTDIR. Close it, then uninstall again." /SD IDOK
    SetErrorLevel 2
    Quit
  vadrunNotRunning:
!macroend

; Sets $R9 if the file is there and cannot be opened for writing.
!macro VadrunCheckNotRunning FILE
  IfFileExists "${FILE}" 0 +7
    ClearErrors
    FileOpen $R8 "${FILE}" a
    IfErrors 0 +3
      StrCpy $R9 "running"
      Goto +2
    FileClose $R8
!macroend
