# The application manifest is in the program, as Windows reads it: per-monitor DPI awareness,
# long paths, the supported systems and no elevation.
#   cmake -DPROGRAM=path/to/program.exe -P manifest.cmake
file(STRINGS ${PROGRAM} manifest REGEX "dpiAwareness|longPathAware|supportedOS|requestedExecutionLevel")
foreach(wanted "PerMonitorV2" "<longPathAware[^>]*>true</longPathAware>"
               "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a" "level=\"asInvoker\"")
  if(NOT manifest MATCHES "${wanted}")
    message(SEND_ERROR "${PROGRAM}: the manifest lacks ${wanted}")
  endif()
endforeach()
