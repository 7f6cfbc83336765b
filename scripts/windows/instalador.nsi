; The ZEV installer, built by the build (target zev_instalador):
;   makensis -DVERSION=<x.y.z> -DPROGRAMA=<program directory> -DARCHIVOS=<archivos.nsh> -DSALIDA=<installer>
; The program directory is the user's own, %LOCALAPPDATA%\Programs\ZEV: the
; program writes its scratch files and reports beside itself, which a folder
; under Program Files does not allow, and no administrator is asked for. A
; Start-menu entry and an uninstaller registered for the user. /S installs,
; and uninstalls, without a window.
; ARCHIVOS lists the program's files as "!insertmacro ZEV_ARCHIVO <folder>
; <file>" lines, paths below the program directory.

; A 64-bit installer: only 64-bit Wine is needed to run it, as for the program.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define CLAVE "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEV"
!define DESINSTALADOR "Desinstalar.exe"

Name "ZEV ${VERSION}"
OutFile "${SALIDA}"
InstallDir "$LOCALAPPDATA\Programs\ZEV"
InstallDirRegKey HKCU "${CLAVE}" "InstallLocation"

!include "MUI2.nsh"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\zev.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "ZEV"
  !macro ZEV_ARCHIVO carpeta archivo
    !if "${carpeta}" == ""
      SetOutPath "$INSTDIR"
    !else
      SetOutPath "$INSTDIR\${carpeta}"
    !endif
    File "${PROGRAMA}/${archivo}"
  !macroend
  !include "${ARCHIVOS}"
  !macroundef ZEV_ARCHIVO
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\${DESINSTALADOR}"
  CreateShortCut "$SMPROGRAMS\ZEV.lnk" "$INSTDIR\zev.exe" "" "$INSTDIR\zev.exe" 0 SW_SHOWNORMAL "" "ZEV ${VERSION}"

  WriteRegStr HKCU "${CLAVE}" "DisplayName" "ZEV"
  WriteRegStr HKCU "${CLAVE}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLAVE}" "DisplayIcon" "$INSTDIR\zev.exe"
  WriteRegStr HKCU "${CLAVE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLAVE}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr HKCU "${CLAVE}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
  WriteRegDWORD HKCU "${CLAVE}" "NoModify" 1
  WriteRegDWORD HKCU "${CLAVE}" "NoRepair" 1
SectionEnd

; Only what the installer put there and what the program writes in its
; directory are removed; a file of anyone else's keeps the folder.
Section "Uninstall"
  !macro ZEV_ARCHIVO carpeta archivo
    Delete "$INSTDIR\${archivo}"
    !if "${carpeta}" != ""
      RMDir "$INSTDIR\${carpeta}"
    !endif
  !macroend
  !include "${ARCHIVOS}"

  ; The reports and the scratch files of the evaluations.
  RMDir /r "$INSTDIR\Errores Encontrados"
  RMDir /r "$INSTDIR\Resumen Archivos"
  Delete "$INSTDIR\tp.zip"
  Delete "$INSTDIR\RelacionEstruct.txt"
  Delete "$INSTDIR\RelacionModelos.txt"
  Delete "$INSTDIR\DuplicadoIR.txt"
  Delete "$INSTDIR\NANDINA.txt"
  Delete "$INSTDIR\kmxpadre.db"
  Delete "$INSTDIR\kmxhijo.db"
  Delete "$INSTDIR\kmxhijo2.db"
  Delete "$INSTDIR\testdb.db"
  Delete "$INSTDIR\testdb.out"
  Delete "$INSTDIR\__db.*"
  Delete "$INSTDIR\.zev-*.tmp"

  Delete "$INSTDIR\${DESINSTALADOR}"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\ZEV.lnk"
  DeleteRegKey HKCU "${CLAVE}"
SectionEnd
