# The Windows program directory and its installer.
#
# Beside the programs the build lays out in ${ZEV_BIN_DIR} what they load:
# the MinGW runtime, zlib and libzip, and with the windows Qt's libraries,
# the platform and style plugins and, where the build machine has them
# (ZEV_QT_ES), Qt's own texts in Spanish. Each file that lands there is
# listed in instalador/archivos.nsh, which scripts/windows/instalador.nsi
# installs and removes (archivos.txt, the same list for scripts); the target
# zev_instalador builds ZEV-<version>-instalador.exe with NSIS.

set(ZEV_PROGRAMA_ARCHIVOS "")  # paths below ${ZEV_BIN_DIR}, "/" separated
set(ZEV_PROGRAMA_COPIAS "")

# Copies `origen` (a path, generator expressions allowed) to `destino` below
# the program directory.
macro(zev_al_programa origen destino)
  add_custom_command(
    OUTPUT ${ZEV_BIN_DIR}/${destino}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${origen} ${ZEV_BIN_DIR}/${destino}
    DEPENDS ${origen}
    VERBATIM)
  list(APPEND ZEV_PROGRAMA_COPIAS ${ZEV_BIN_DIR}/${destino})
  list(APPEND ZEV_PROGRAMA_ARCHIVOS ${destino})
endmacro()

# The MinGW runtime and zlib, where the cross compiler finds them.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE ruta
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${ruta}" OR NOT EXISTS "${ruta}")
    message(FATAL_ERROR "${dll}: the cross compiler does not find it (libz-mingw-w64-dev for zlib1.dll)")
  endif()
  zev_al_programa(${ruta} ${dll})
endforeach()

find_file(ZEV_LIBZIP_DLL libzip.dll HINTS ${LIBZIP_PREFIX}/bin NO_DEFAULT_PATH)
if(NOT ZEV_LIBZIP_DLL)
  message(FATAL_ERROR "libzip.dll is not in ${LIBZIP_PREFIX}/bin")
endif()
zev_al_programa(${ZEV_LIBZIP_DLL} libzip.dll)

if(ZEV_APP)
  foreach(modulo Core Gui Widgets)
    zev_al_programa($<TARGET_FILE:Qt6::${modulo}> Qt6${modulo}.dll)
  endforeach()
  zev_al_programa($<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> platforms/qwindows.dll)
  zev_al_programa($<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> styles/qwindowsvistastyle.dll)

  # Qt's Spanish texts (package qt6-translations-l10n), ZEV_QT_ES empty for
  # none; the program loads them from translations/ beside it. Without them
  # the message boxes keep the Spanish captions the program gives their
  # buttons.
  if(NOT DEFINED ZEV_QT_ES)
    find_file(ZEV_QT_ES qtbase_es.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  endif()
  if(ZEV_QT_ES)
    zev_al_programa(${ZEV_QT_ES} translations/qtbase_es.qm)
  else()
    message(STATUS "qtbase_es.qm not found: Qt's own texts stay in English")
  endif()
endif()

add_custom_target(zev_programa_windows ALL DEPENDS ${ZEV_PROGRAMA_COPIAS})

# What the build itself writes there.
set(ZEV_PROGRAMA_PROPIOS $<TARGET_FILE_NAME:zev-lote> $<TARGET_FILE_NAME:dqvexe> $<TARGET_FILE_NAME:rovelink>
                         informe.schema.json Prmtrs.zip NANDINA.zip)
if(ZEV_APP)
  list(APPEND ZEV_PROGRAMA_PROPIOS $<TARGET_FILE_NAME:zev> GuiaZEV.html)
endif()
# The enciphered sets packparams writes: the archives ParametrosZEV.txt names.
file(STRINGS ${CMAKE_SOURCE_DIR}/params/ParametrosZEV.txt lineas)
foreach(linea IN LISTS lineas)
  if(linea MATCHES "^[0-9][0-9][0-9]\\|[^|]+\\|([^|\r]+)")
    list(APPEND ZEV_PROGRAMA_PROPIOS ${CMAKE_MATCH_1})
  endif()
endforeach()
list(APPEND ZEV_PROGRAMA_ARCHIVOS ${ZEV_PROGRAMA_PROPIOS})

# The installer's list: "File" lines below its macros' folder (install) and
# "Delete" lines (uninstall), backslash separated.
set(nsh "")
foreach(archivo IN LISTS ZEV_PROGRAMA_ARCHIVOS)
  string(REPLACE "/" "\\" nativo "${archivo}")
  get_filename_component(carpeta "${archivo}" DIRECTORY)
  string(REPLACE "/" "\\" carpeta "${carpeta}")
  string(APPEND nsh "!insertmacro ZEV_ARCHIVO \"${carpeta}\" \"${nativo}\"\n")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/instalador/archivos.nsh CONTENT "${nsh}")
# The same list, one path a line, for scripts (scripts/windows/build.sh).
list(JOIN ZEV_PROGRAMA_ARCHIVOS "\n" lista)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/instalador/archivos.txt CONTENT "${lista}\n")

set(ZEV_PROGRAMA_OBJETIVOS zev_programa_windows zev-lote dqvexe rovelink zev_params zev_lote_esquema)
if(ZEV_APP)
  list(APPEND ZEV_PROGRAMA_OBJETIVOS zev zev_guia)
endif()
find_program(ZEV_MAKENSIS makensis)
if(ZEV_MAKENSIS)
  set(ZEV_INSTALADOR ${CMAKE_BINARY_DIR}/ZEV-${PROJECT_VERSION}-instalador.exe)
  add_custom_command(
    OUTPUT ${ZEV_INSTALADOR}
    COMMAND ${ZEV_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DPROGRAMA=${ZEV_BIN_DIR}
            -DARCHIVOS=${CMAKE_BINARY_DIR}/instalador/archivos.nsh -DSALIDA=${ZEV_INSTALADOR}
            ${CMAKE_SOURCE_DIR}/scripts/windows/instalador.nsi
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/windows/instalador.nsi ${CMAKE_BINARY_DIR}/instalador/archivos.nsh
            ${ZEV_PROGRAMA_COPIAS} ${ZEV_PROGRAMA_OBJETIVOS}
    COMMENT "Building the installer ${ZEV_INSTALADOR}"
    VERBATIM)
  add_custom_target(zev_instalador DEPENDS ${ZEV_INSTALADOR})
endif()
