# What the Windows build adds to the programs: no DLL beside them (the runtime of the compiler
# and the threads linked in, Qt static with its windows platform plugin and native style), the
# window program without a console, version information and the icon, and Qt's Japanese texts
# beside the program, where the compiled-in qt.conf points Qt. Included by the top-level file
# once every target exists.

set(windows ${PROJECT_SOURCE_DIR}/packaging/windows)
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The icon, from the same pictures as the Linux icons.
set(VELSTORA_ICON ${PROJECT_BINARY_DIR}/packaging/velstora.ico)
add_custom_command(OUTPUT ${VELSTORA_ICON}
  COMMAND Python3::Interpreter ${windows}/png2ico.py ${VELSTORA_ICON}
          ${PROJECT_SOURCE_DIR}/app/icons/velstora-32.png
          ${PROJECT_SOURCE_DIR}/app/icons/velstora-128.png
  DEPENDS ${windows}/png2ico.py ${PROJECT_SOURCE_DIR}/app/icons/velstora-32.png
          ${PROJECT_SOURCE_DIR}/app/icons/velstora-128.png
  COMMENT "The program's icon")
add_custom_target(velstora_icon DEPENDS ${VELSTORA_ICON})

# velstora_windows_resource(TARGET FILE DESCRIPTION): the version block, and the icon for the
# window program.
function(velstora_windows_resource target file description)
  set(VELSTORA_RC_FILE ${file})
  set(VELSTORA_RC_NAME ${target})
  set(VELSTORA_RC_DESCRIPTION ${description})
  set(VELSTORA_RC_ICON "")
  if(ARGN)
    set(VELSTORA_RC_ICON "1 ICON \"${VELSTORA_ICON}\"")
  endif()
  set(rc ${PROJECT_BINARY_DIR}/packaging/${target}.rc)
  configure_file(${windows}/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(ARGN)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VELSTORA_ICON})
    add_dependencies(${target} velstora_icon)
  endif()
endfunction()

velstora_windows_resource(velstora-cli velstora-cli.exe "velstora command line")

# velstora_windows_manifest(TARGET FILE): the application manifest (app/windows.manifest.in),
# as the resource Windows reads it from (type 24, number 1).
function(velstora_windows_manifest target file)
  set(VELSTORA_MANIFEST_FILE ${file})
  set(VELSTORA_MANIFEST_NAME ${target})
  set(manifest ${PROJECT_BINARY_DIR}/packaging/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/app/windows.manifest.in ${manifest} @ONLY)
  set(rc ${PROJECT_BINARY_DIR}/packaging/${target}-manifest.rc)
  file(WRITE ${rc} "1 24 \"${manifest}\"\n")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
endfunction()
velstora_windows_manifest(velstora-cli velstora-cli.exe)

if(VELSTORA_GUI)
  set_target_properties(velstora PROPERTIES WIN32_EXECUTABLE ON)
  velstora_windows_resource(velstora velstora.exe "velstora" ICON)
  velstora_windows_manifest(velstora velstora.exe)
  target_sources(velstora PRIVATE ${windows}/qtconf.qrc)
  # Only the plugins the program uses, linked in.
  qt_import_plugins(velstora
    INCLUDE_BY_TYPE platforms Qt6::QWindowsIntegrationPlugin styles Qt6::QWindowsVistaStylePlugin
    EXCLUDE_BY_TYPE imageformats)
  # The Japanese texts of Qt's standard dialogs, as Debian ships them for the same Qt.
  set(VELSTORA_QT_JA /usr/share/qt6/translations/qtbase_ja.qm CACHE FILEPATH
      "Qt's Japanese translation (qt6-translations-l10n)")
  configure_file(${VELSTORA_QT_JA} ${PROJECT_BINARY_DIR}/translations/qtbase_ja.qm COPYONLY)
endif()
