# Cross build for 64-bit Windows with Debian's MinGW-w64, the posix-thread flavour (Qt's threads
# and std::thread need it). Used by scripts/windows-qt.sh for Qt and by the windows and
# windows-core presets.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)
set(CMAKE_AR ${mingw}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${mingw}-gcc-ranlib-posix CACHE FILEPATH "Archive indexer")

# Headers and libraries from the target's world only; programs (moc, rcc, uic) from the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Packages built for Windows outside that folder (Qt from scripts/windows-qt.sh) are found
# through CMAKE_PREFIX_PATH.
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH ${prefix})
endforeach()

# The programs built here run under wine64, the tests through CTest's emulator. Debian keeps
# wine64 out of PATH.
find_program(VELSTORA_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VELSTORA_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELSTORA_WINE64})
endif()
