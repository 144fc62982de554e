; The Windows installer of QUARVEL, made on Linux with NSIS by scripts/windows-package.sh:
;   makensis -DVERSION=2.0.1 -DSTAGE=<folder of the files> -DOUTFILE=<setup.exe> quarvel.nsi
; It installs the window, the command line and the help page for all users, adds a Start menu
; folder and an uninstaller, and offers to add its folder to PATH. The settings file then lives in the user's AppData folder, as
; Program Files is not writable for users.
; A 64-bit installer for the 64-bit programs (it also runs where only 64-bit Wine is).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"

Name "QUARVEL ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\QUARVEL"
InstallDirRegKey HKLM "Software\QUARVEL" "InstallDir"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QUARVEL"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; NSIS holds at most 1024 characters in a string: a longer PATH would be cut, so it is left
; as it is and the user told.
!define LONGEST_PATH 900
!define MUI_ICON "${STAGE}\..\quarvel.ico"
!define MUI_UNICON "${STAGE}\..\quarvel.ico"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Windows wants four numbers; the fourth is 0, so that every place shows the one version.
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "QUARVEL"
VIAddVersionKey "FileDescription" "QUARVEL installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "QUARVEL developers"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "QUARVEL" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\quarvel.exe"
  File "${STAGE}\quarvel-cli.exe"
  File "${STAGE}\quarvel.html"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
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

; So that quarvel-cli runs from any console window opened after the installation.
Section "Add the program's folder to PATH" SectionPath
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $1 $0
  ${If} $1 > ${LONGEST_PATH}
    MessageBox MB_OK|MB_ICONINFORMATION "PATH is too long for the installer to change it \
        safely; add $INSTDIR to PATH yourself to run quarvel-cli from any folder." /SD IDOK
  ${Else}
    ${WordAdd} "$0" ";" "+$INSTDIR" $1
    ${If} $1 != $0
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
      ; The uninstaller takes out only what was put in.
      WriteRegDWORD HKLM "Software\QUARVEL" "AddedToPath" 1
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "The window, quarvel-cli and the help page."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} \
      "Lets quarvel-cli be run from any console window by its name alone."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  Delete "$SMPROGRAMS\QUARVEL\QUARVEL.lnk"
  Delete "$SMPROGRAMS\QUARVEL\QUARVEL Help.lnk"
  Delete "$SMPROGRAMS\QUARVEL\Uninstall QUARVEL.lnk"
  RMDir "$SMPROGRAMS\QUARVEL"
  Delete "$INSTDIR\quarvel.exe"
  Delete "$INSTDIR\quarvel-cli.exe"
  Delete "$INSTDIR\quarvel.html"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\runtime-licences.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; The settings file the window wrote: beside the program when its folder was writable,
  ; otherwise in the AppData folder of the user (the one uninstalling).
  Delete "$INSTDIR\quarvel.ini"
  SetShellVarContext current
  Delete "$APPDATA\quarvel.ini"
  SetShellVarContext all
  ReadRegDWORD $0 HKLM "Software\QUARVEL" "AddedToPath"
  ${If} $0 == 1
    ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${un.WordAdd} "$1" ";" "-$INSTDIR" $1
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
  ; Only when empty: files the user put there stay, and so does the folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\QUARVEL"
SectionEnd
