; Zunpa installer: the program folder as the build lays it out, the registry
; values that the program and its updater read, a Start menu shortcut and,
; optionally, autostart. The uninstaller removes what the installer and the
; program put there and leaves the user's own files (the user picture
; "faceUpload.png", saved pictures) with the folders that hold them.
;
; makensis -INPUTCHARSET UTF8 -DPROGRAM_DIR=<program folder> -DARCH=64|32
;   -DMAIN_VERSION=2.2.0.0.1 -DCHAT_VERSION=1.0.0.0.1 -DGIFT_VERSION=1.0.0.0.1
;   -DOUT_FILE=<setup.exe> [-DICON=<zunpa.ico>] zunpa.nsi
;
; Silent use: setup.exe /S [/NOAUTOSTART] [/D=<folder>], uninstall.exe /S.

Unicode true
!if "${ARCH}" == "64"
  Target amd64-unicode
!endif

!include MUI2.nsh
!include FileFunc.nsh

!define PRODUCT "Zunpa 图聊图礼"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zunpa"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define PROFILE_KEY "Software\RUVO\zunpa"
!define UPDATER_KEY "Software\RUVO\zunpaUpdate"
!define IE_MODE_KEY "Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"

; The file lists come from the program folder itself (makensis runs in this
; script's folder).
!tempfile INSTALL_LIST
!tempfile UNINSTALL_LIST
!system 'sh "./program_files.sh" "${PROGRAM_DIR}" "${INSTALL_LIST}" "${UNINSTALL_LIST}"' = 0

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
!if "${ARCH}" == "64"
  InstallDir "$PROGRAMFILES64\Zunpa"
!else
  InstallDir "$PROGRAMFILES\Zunpa"
!endif
InstallDirRegKey HKCU "Software\RUVO" "zunpaFolder"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
VIProductVersion "${MAIN_VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "ProductVersion" "${MAIN_VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${MAIN_VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "RUVO"
VIAddVersionKey /LANG=2052 "LegalCopyright" "RUVO"

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\zunpa.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "${PRODUCT}" SecProgram
  SectionIn RO
  !include "${INSTALL_LIST}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Where the program and its updater find the program folder and the libraries.
  WriteRegStr HKCU "Software\RUVO" "zunpaFolder" "$INSTDIR\"
  WriteRegStr HKCU "${PROFILE_KEY}\bin\tuliao" "tag" "$INSTDIR\bin\GT\tag.bin"
  WriteRegStr HKCU "${PROFILE_KEY}\bin\tuliao" "tem" "$INSTDIR\bin\GT\tem.bin"
  WriteRegStr HKCU "${PROFILE_KEY}\bin\tuli" "tag" "$INSTDIR\bin\GP\tag.bin"
  WriteRegStr HKCU "${PROFILE_KEY}\bin\tuli" "tem" "$INSTDIR\bin\GP\tem.bin"
  ; The versions installed, as the updater records them after an update: its
  ; own record is machine-wide, where only administrators write.
  WriteRegStr HKCU "${PROFILE_KEY}\config" "version" "${MAIN_VERSION}"
  WriteRegStr HKLM "${UPDATER_KEY}\main" "version" "${MAIN_VERSION}"
  WriteRegStr HKLM "${UPDATER_KEY}\tuliao" "version" "${CHAT_VERSION}"
  WriteRegStr HKLM "${UPDATER_KEY}\tuli" "version" "${GIFT_VERSION}"
  ; The releases installed: the updater never takes a lower one (given by zunpa-publish).
!ifdef MAIN_RELEASE
  WriteRegStr HKLM "${UPDATER_KEY}\main" "release" "${MAIN_RELEASE}"
  WriteRegStr HKLM "${UPDATER_KEY}\tuliao" "release" "${CHAT_RELEASE}"
  WriteRegStr HKLM "${UPDATER_KEY}\tuli" "release" "${GIFT_RELEASE}"
!endif

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${MAIN_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "RUVO"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zunpa.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\Zunpa"
  CreateShortcut "$SMPROGRAMS\Zunpa\${PRODUCT}.lnk" "$INSTDIR\zunpa.exe"
  CreateShortcut "$SMPROGRAMS\Zunpa\卸载 ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"
SectionEnd

Section "开机自动启动" SecAutostart
  ; The value the program's own autostart command writes.
  WriteRegStr HKLM "${RUN_KEY}" "zunpa" '"$INSTDIR\zunpa.exe"'
SectionEnd

LangString DESC_PROGRAM ${LANG_SIMPCHINESE} "程序、图聊和图礼标签库、皮肤和图片。"
LangString DESC_AUTOSTART ${LANG_SIMPCHINESE} "Windows 启动时自动运行 Zunpa。"
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_PROGRAM)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAutostart} $(DESC_AUTOSTART)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
!if "${ARCH}" == "64"
  SetRegView 64
!endif
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/NOAUTOSTART" $R1
  IfErrors +2 0
    SectionSetFlags ${SecAutostart} 0
FunctionEnd

Function un.onInit
!if "${ARCH}" == "64"
  SetRegView 64
!endif
FunctionEnd

Section "Uninstall"
  !include "${UNINSTALL_LIST}"
  ; Files the program and the updater write beside themselves.
  Delete "$INSTDIR\log.txt"
  Delete "$INSTDIR\zunpaUpdate.txt"
  Delete "$INSTDIR\zunpaUpdate.exe.temp"
  Delete "$INSTDIR\update.regs"
  RMDir /r "$INSTDIR\update"

  DeleteRegValue HKLM "${RUN_KEY}" "zunpa"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${IE_MODE_KEY}" "zunpa.exe"
  DeleteRegKey HKCU "${PROFILE_KEY}"
  DeleteRegKey HKCU "${UPDATER_KEY}"
  DeleteRegKey HKLM "${UPDATER_KEY}"
  DeleteRegKey /ifempty HKLM "Software\RUVO"
  DeleteRegValue HKCU "Software\RUVO" "zunpaFolder"
  DeleteRegKey /ifempty HKCU "Software\RUVO"
  RMDir /r "$TEMP\zunpa"

  SetShellVarContext all
  Delete "$SMPROGRAMS\Zunpa\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\Zunpa\卸载 ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\Zunpa"
  ; Last, so that a silent uninstall is over once this file is gone.
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

!delfile "${INSTALL_LIST}"
!delfile "${UNINSTALL_LIST}"
