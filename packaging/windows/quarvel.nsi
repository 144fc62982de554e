; The Windows installer of QUARVEL, made on Linux with NSIS by scripts/windows-package.sh:
;   makensis -DVERSION=2.0.1 -DSTAGE=<folder of the files> -DOUTFILE=<setup.exe> quarvel.nsi
; It installs the window, the command line and the help page for all users, adds a Start menu
; folder and an uninstaller. The settings file then lives in the user's AppData folder, as
; Program Files is not writable for users.
; A 64-bit installer for the 64-bit programs (it also runs where only 64-bit Wine is).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

Name "QUARVEL ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\QUARVEL"
InstallDirRegKey HKLM "Software\QUARVEL" "InstallDir"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QUARVEL"
!define MUI_ICON "${STAGE}\..\quarvel.ico"
!define MUI_UNICON "${STAGE}\..\quarvel.ico"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.8"
VIAddVersionKey "ProductName" "QUARVEL"
VIAddVersionKey "FileDescription" "QUARVEL installer"
VIAddVersionKey "FileVersion" "${VERSION}.8"
VIAddVersionKey "ProductVersion" "${VERSION}.8"
VIAddVersionKey "LegalCopyright" "QUARVEL developers"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "QUARVEL"
  SetOutPath "$INSTDIR"
  File "${STAGE}\quarvel.exe"
  File "${STAGE}\quarvel-cli.exe"
  File "${STAGE}\quarvel.html"
  File "${STAGE}\README.txt"
  File "${STAGE}\runtime-licences.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\QUARVEL"
  CreateShortcut "$SMPROGRAMS\QUARVEL\QUARVEL.lnk" "$INSTDIR\quarvel.exe"
  CreateShortcut "$SMPROGRAMS\QUARVEL\QUARVEL Help.lnk" "$INSTDIR\quarvel.html"
  CreateShortcut "$SMPROGRAMS\QUARVEL\Uninstall QUARVEL.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "Software\QUARVEL" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "QUARVEL ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "QUARVEL developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quarvel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\QUARVEL\QUARVEL.lnk"
  Delete "$SMPROGRAMS\QUARVEL\QUARVEL Help.lnk"
  Delete "$SMPROGRAMS\QUARVEL\Uninstall QUARVEL.lnk"
  RMDir "$SMPROGRAMS\QUARVEL"
  Delete "$INSTDIR\quarvel.exe"
  Delete "$INSTDIR\quarvel-cli.exe"
  Delete "$INSTDIR\quarvel.html"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\runtime-licences.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\QUARVEL"
SectionEnd
