#!/usr/bin/env bash
# The captions test program (captions_wine.cpp) under Wine, on an X server of its own, at 96 and
# at 192 dpi, in the locale WINE_LOCALE names: every caption of the two windows drawn whole.
set -euo pipefail
exe=${1:?usage: captions_wine.sh path/to/windows_captions_test.exe}
# shellcheck source=tests/windows/lib.sh
source "$(dirname "$0")/lib.sh"
wine_init
e2e_start_xvfb
wine_prefix

for dpi in 96 192; do
  # Where winecfg keeps the density, and where Windows itself does.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    e2e_fail "reg add LogPixels"
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || e2e_fail "reg add LogPixels"
  wineserver -w
  rc=0
  CAPTIONS_DPI=$dpi wine "$exe" >"$E2E_TMP/captions-$dpi.log" 2>&1 || rc=$?
  tr -d '\r' <"$E2E_TMP/captions-$dpi.log" | grep -E '^\[  (FAILED|PASSED) |Failure|cut|Expected|Which|actual' |
    sed "s/^/$dpi dpi: /" >&2 || true
  [ "$rc" = 0 ] || e2e_fail "captions at $dpi dpi (locale ${WINE_LOCALE:-C}): exit $rc"
done
e2e_log "passed"
