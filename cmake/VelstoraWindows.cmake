# What the Windows build adds to the programs, and their two packages. The compiler's runtime is
# linked into each program; Qt is its DLLs beside velstora.exe, with the windows platform plugin
# and the native style in platforms/ and styles/ where Qt looks for them, and its Japanese texts
# in translations/, where the compiled-in qt.conf points it. The window program has no console;
# both have version information, velstora.exe the icon. Included by the top-level file once every
# target exists.
#
# The packages are made by CPack from the installed tree (scripts/windows.sh):
#   cpack -G ZIP    velstora-<version>-win64.zip, one folder that runs wherever it is unpacked
#   cpack -G NSIS   velstora-<version>-win64-setup.exe, the installer (packaging/windows/
#                   NSIS.template.in)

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
add_custom_target(velstora_icon ALL DEPENDS ${VELSTORA_ICON})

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
# The player's texts, with Windows line ends.
set(texts ${PROJECT_BINARY_DIR}/packaging)
configure_file(${windows}/README.txt.in ${texts}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${texts}/README.txt DESTINATION .)
# The MinGW-w64 runtime is in every program.
configure_file(/usr/share/doc/mingw-w64-common/copyright ${texts}/mingw-w64.txt COPYONLY)
install(FILES ${texts}/mingw-w64.txt DESTINATION licenses)

if(VELSTORA_GUI)
  set_target_properties(velstora PROPERTIES WIN32_EXECUTABLE ON)
  velstora_windows_resource(velstora velstora.exe "velstora" ICON)
  velstora_windows_manifest(velstora velstora.exe)
  target_sources(velstora PRIVATE ${windows}/qtconf.qrc)

  # Qt as scripts/windows-qt.sh built it: the Debian source it came from, and its licences.
  file(STRINGS ${VELSTORA_QT_PREFIX}/velstora-recipe.txt qt_source REGEX "^qt6-base " LIMIT_COUNT 1)
  string(REPLACE "qt6-base " "" VELSTORA_QT_SOURCE "${qt_source}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${VELSTORA_QT_PREFIX}/velstora-recipe.txt)
  configure_file(${windows}/LICENSE.txt.in ${texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${texts}/LICENSE.txt DESTINATION .)
  install(DIRECTORY ${VELSTORA_QT_PREFIX}/licenses/ DESTINATION licenses)

  # The DLLs and plugins the program loads, without their symbols (half their size), beside it
  # in the build tree too, so that it runs from there as it does from a package.
  set(qt_beside)
  foreach(qt_file IN ITEMS Qt6::Core|. Qt6::Gui|. Qt6::Widgets|.
                           Qt6::QWindowsIntegrationPlugin|platforms
                           Qt6::QWindowsVistaStylePlugin|styles)
    string(REPLACE "|" ";" qt_file ${qt_file})
    list(GET qt_file 0 qt_target)
    list(GET qt_file 1 folder)
    get_target_property(dll ${qt_target} IMPORTED_LOCATION_RELEASE)
    get_filename_component(dll_name ${dll} NAME)
    set(beside ${PROJECT_BINARY_DIR}/${folder}/${dll_name})
    add_custom_command(OUTPUT ${beside}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/${folder}
      COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${beside} ${dll}
      DEPENDS ${dll}
      COMMENT "${folder}/${dll_name} beside velstora.exe" VERBATIM)
    install(FILES ${beside} DESTINATION ${folder})
    list(APPEND qt_beside ${beside})
  endforeach()
  add_custom_target(velstora_qt_beside ALL DEPENDS ${qt_beside})

  # The Japanese texts of Qt's standard dialogs, as Debian ships them for the same Qt.
  set(VELSTORA_QT_JA /usr/share/qt6/translations/qtbase_ja.qm CACHE FILEPATH
      "Qt's Japanese translation (qt6-translations-l10n)")
  configure_file(${VELSTORA_QT_JA} ${PROJECT_BINARY_DIR}/translations/qtbase_ja.qm COPYONLY)
  install(FILES ${PROJECT_BINARY_DIR}/translations/qtbase_ja.qm DESTINATION translations)
endif()

# One time on every installed file, the commit's as scripts/windows.sh gives it, so that two
# builds of one commit pack the same files. Last of the install rules.
install(CODE [[
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" -exec touch -h
                            -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
]])

# The packages, of the build with the windows only: the core's alone (scripts/windows-core.sh)
# is for its tests under Wine and has no licence page to show. The ZIP's top folder and the
# installer's name come from the generator (packaging/windows/cpackoptions.cmake).
if(NOT VELSTORA_GUI)
  return()
endif()
set(CPACK_PACKAGE_NAME velstora)
set(CPACK_PACKAGE_VENDOR "ZEB")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME velstora-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY velstora)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PROJECT_CONFIG_FILE ${windows}/cpackoptions.cmake)
# The licence page names Qt's: only the build with the window has it (the core's makes no package).
if(VELSTORA_GUI)
  set(CPACK_RESOURCE_FILE_LICENSE ${texts}/LICENSE.txt)
endif()
set(CPACK_NSIS_MUI_ICON ${VELSTORA_ICON})
set(CPACK_NSIS_MUI_UNIICON ${VELSTORA_ICON})
# Our installer in place of CPack's: CPack looks for NSIS.template.in in the module path.
list(PREPEND CMAKE_MODULE_PATH ${windows})
include(CPack)
