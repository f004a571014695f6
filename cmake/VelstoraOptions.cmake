# One place for the standard, the warnings, the include root and the instrumentation; every
# target of the project links velstora_options.
#
#   VELSTORA_WERROR    warnings are errors
#   VELSTORA_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer, checked containers
#   VELSTORA_FUZZ      the fuzzing instrumentation of clang (libFuzzer is linked by fuzz/ only)

add_library(velstora_options INTERFACE)
target_compile_features(velstora_options INTERFACE cxx_std_20)
target_compile_options(velstora_options INTERFACE -Wall -Wextra -Wpedantic
                       $<$<BOOL:${VELSTORA_WERROR}>:-Werror>)
# Headers are included by their path from the repository root; the headers the build makes
# (the version) by theirs from generated/ in the build tree.
configure_file(${PROJECT_SOURCE_DIR}/base/version.h.in
               ${PROJECT_BINARY_DIR}/generated/base/version.h @ONLY)
target_include_directories(velstora_options INTERFACE ${PROJECT_SOURCE_DIR}
                           ${PROJECT_BINARY_DIR}/generated)

# The Windows programs carry their C++ runtime (libstdc++, libgcc, winpthread) in themselves, as
# the Qt DLLs do theirs, so that nothing but Qt is beside them. The host's rcc compresses with zstd,
# which the Qt built for Windows cannot read.
if(WIN32)
  target_link_options(velstora_options INTERFACE -static)
  set(CMAKE_AUTORCC_OPTIONS --no-zstd)
endif()

if(VELSTORA_SANITIZE OR VELSTORA_FUZZ)
  # Checked containers too, so that an out-of-range front() or [] stops the run.
  target_compile_options(velstora_options INTERFACE -fsanitize=address,undefined
                         -fno-omit-frame-pointer)
  target_compile_definitions(velstora_options INTERFACE _GLIBCXX_ASSERTIONS)
  target_link_options(velstora_options INTERFACE -fsanitize=address,undefined)
endif()
if(VELSTORA_SANITIZE)
  target_compile_options(velstora_options INTERFACE -fno-sanitize-recover=undefined)
endif()
if(VELSTORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (libFuzzer): configure with the fuzz "
                        "preset or -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
  target_compile_options(velstora_options INTERFACE -g -O1 -fsanitize=fuzzer-no-link
                         -fno-sanitize-recover=all)
endif()

# The Qt layers: Qt Widgets, no implicit conversions between QString and char*. Each Qt target
# calls velstora_qt_target() for its generated code as well.
if(VELSTORA_GUI)
  add_library(velstora_qt_options INTERFACE)
  target_link_libraries(velstora_qt_options INTERFACE velstora_options Qt6::Widgets)
  target_compile_definitions(velstora_qt_options INTERFACE QT_NO_CAST_FROM_ASCII
                             QT_NO_CAST_TO_ASCII)
endif()

function(velstora_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${target} PUBLIC velstora_qt_options)
endfunction()
