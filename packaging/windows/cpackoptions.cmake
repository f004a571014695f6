# Read by CPack for each generator: the installer is named as a setup program, the ZIP keeps
# the package's name for its file and its one top folder.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
