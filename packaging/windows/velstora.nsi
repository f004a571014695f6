; The velstora installer: per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\velstora, with a Start-menu entry and an uninstaller listed under the
; user's programs. scripts/windows.sh builds it:
;   makensis -DVERSION=1.0.0 -DFILES=<files.nsh> -DICON=<velstora.ico> -DSIZE_KB=<n> -DOUTFILE=<exe>
; FILES holds the install and uninstall lines of the staged files (FILES_INSTALL and
; FILES_UNINSTALL macros), so that the uninstaller removes exactly what was installed.

; A 64-bit installer for 64-bit programs (it runs where they run, and under a 64-bit Wine).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\velstora"

Name "velstora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\velstora"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "velstora ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "velstora"
VIAddVersionKey /LANG=1041 "CompanyName" "ZEB"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright 2026 ZEB"
VIAddVersionKey /LANG=1041 "FileDescription" "velstora ${VERSION} installer"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\velstora.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

; A running velstora holds its files open: replacing or removing them then would leave half an
; install. It marks itself with the named mutex "AppMutex" while it runs. Asked again until it is
; closed; a silent run gives up at once.
!macro WAIT_FOR_VELSTORA
  retry:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "AppMutex") p .r0'
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "velstora が起動しています。終了してから「再試行」を押して下さい。" /SD IDCANCEL IDRETRY retry
      Abort
    ${EndIf}
!macroend

Function .onInit
  !insertmacro WAIT_FOR_VELSTORA
FunctionEnd

Function un.onInit
  !insertmacro WAIT_FOR_VELSTORA
FunctionEnd

Section "velstora"
  SetOutPath "$INSTDIR"
  !insertmacro FILES_INSTALL
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\velstora.lnk" "$INSTDIR\velstora.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "velstora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "ZEB"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velstora.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer put there: the player's settings (HKCU\Software\ZEB) and any save or
; other file in the folder stay, and so does the folder then.
Section "Uninstall"
  !insertmacro FILES_UNINSTALL
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\velstora.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
