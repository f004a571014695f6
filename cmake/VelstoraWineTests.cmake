# The Windows build's tests run under wine64 (CMAKE_CROSSCOMPILING_EMULATOR) in a Wine prefix of
# their own: made afresh by the first test of each run and shared by the others, so that the
# registry and the temporary folder they use are nobody else's, and the 10-20 s of making a
# prefix are paid once per run. Each runs twice: in Wine's default locale, and as in a Japanese
# Windows (code page 932, tests/windows/locale.sh) in a second prefix, named <test>_ja.

set(VELSTORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
find_program(VELSTORA_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR OR NOT VELSTORA_WINESERVER)
  message(FATAL_ERROR "The Windows tests need wine64 and wineserver (Debian's wine64 package) "
                      "and the toolchain file cmake/mingw-w64-x86_64.cmake")
endif()
# Qt's DLLs stand beside the programs, not beside the test programs: Wine finds them on its PATH.
set(VELSTORA_WINE_QT_ENV WINEPATH=Z:${PROJECT_BINARY_DIR})
# No Mono or Gecko install dialogs; none of Wine's own messages in the tests' output.
set(VELSTORA_WINE_ENV WINEPREFIX=${VELSTORA_WINEPREFIX} WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" ${VELSTORA_WINE_QT_ENV})

add_test(NAME windows_wineprefix_create
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/wineprefix.sh create
                 ${CMAKE_CROSSCOMPILING_EMULATOR} ${VELSTORA_WINESERVER})
add_test(NAME windows_wineprefix_stop
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/wineprefix.sh stop
                 ${CMAKE_CROSSCOMPILING_EMULATOR} ${VELSTORA_WINESERVER})
set_tests_properties(windows_wineprefix_create PROPERTIES FIXTURES_SETUP velstora_wine
                     LABELS windows ENVIRONMENT "${VELSTORA_WINE_ENV}" TIMEOUT 300)
set_tests_properties(windows_wineprefix_stop PROPERTIES FIXTURES_CLEANUP velstora_wine
                     LABELS windows ENVIRONMENT "${VELSTORA_WINE_ENV}" TIMEOUT 60)

set(VELSTORA_WINEPREFIX_JA ${CMAKE_BINARY_DIR}/wineprefix-ja)
set(VELSTORA_WINE_ENV_JA WINEPREFIX=${VELSTORA_WINEPREFIX_JA} WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" ${VELSTORA_WINE_QT_ENV} WINE_LOCALE=ja
    WINE_LOCPATH=${VELSTORA_WINEPREFIX_JA}-locale LOCPATH=${VELSTORA_WINEPREFIX_JA}-locale
    LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8)
add_test(NAME windows_wineprefix_ja_create
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/wineprefix.sh create
                 ${CMAKE_CROSSCOMPILING_EMULATOR} ${VELSTORA_WINESERVER})
add_test(NAME windows_wineprefix_ja_stop
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/wineprefix.sh stop
                 ${CMAKE_CROSSCOMPILING_EMULATOR} ${VELSTORA_WINESERVER})
set_tests_properties(windows_wineprefix_ja_create PROPERTIES FIXTURES_SETUP velstora_wine_ja
                     LABELS windows ENVIRONMENT "${VELSTORA_WINE_ENV_JA}" TIMEOUT 300)
set_tests_properties(windows_wineprefix_ja_stop PROPERTIES FIXTURES_CLEANUP velstora_wine_ja
                     LABELS windows ENVIRONMENT "${VELSTORA_WINE_ENV_JA}" TIMEOUT 60)

# Runs the registered test under Wine in the run's prefix, labelled windows; with JA, in the
# Japanese one.
function(velstora_under_wine test)
  cmake_parse_arguments(W "JA" "" "" ${ARGN})
  get_test_property(${test} ENVIRONMENT env)
  if(NOT env)
    set(env)
  endif()
  if(W_JA)
    set_tests_properties(${test} PROPERTIES LABELS windows FIXTURES_REQUIRED velstora_wine_ja
                         ENVIRONMENT "${env};${VELSTORA_WINE_ENV_JA}")
  else()
    set_tests_properties(${test} PROPERTIES LABELS windows FIXTURES_REQUIRED velstora_wine
                         ENVIRONMENT "${env};${VELSTORA_WINE_ENV}")
  endif()
endfunction()
