# The Debian package: `cpack -G DEB` in a configured tree (scripts/package.sh uses the package
# preset, whose prefix is /usr) writes velstora_<version>_amd64.deb.

set(VELSTORA_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/velstora)

# What Debian expects of every package: the copyright file, and the changelog and the manual
# page compressed with gzip at its best, without a time stamp. Compressed when configuring, so
# that installing needs no build step of its own.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(gzipped ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${gzipped})
foreach(name changelog velstora.1 velstora-cli.1)
  execute_process(COMMAND ${GZIP_PROGRAM} -9n -c ${packaging}/${name}
                  OUTPUT_FILE ${gzipped}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/${name})
endforeach()

install(FILES ${packaging}/copyright ${gzipped}/changelog.gz DESTINATION ${VELSTORA_DOCDIR})
install(FILES ${gzipped}/velstora.1.gz ${gzipped}/velstora-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME velstora)
set(CPACK_PACKAGE_VENDOR "ZEB")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZEB <velstora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the character records of KOUKAI2.DAT")
file(READ ${packaging}/description CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Japanese texts for the standard buttons and the file dialog, and a Japanese face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-ipafont-gothic | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
