#!/usr/bin/env bash
# The Wine prefix of one test run ($WINEPREFIX):
#   wineprefix.sh create WINE64 WINESERVER   made afresh, nothing of an earlier run kept, and
#                                            copied untouched to $WINEPREFIX.template, which the
#                                            scripts' tests copy for a prefix of their own
#   wineprefix.sh stop WINE64 WINESERVER     its server and programs ended; the prefix stays for
#                                            a look at what the tests left
# With WINE_LOCALE=ja, create makes it a Japanese Windows (tests/windows/locale.sh).
set -euo pipefail
action=$1 wine=$2 wineserver=$3
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
# shellcheck source=tests/windows/locale.sh
source "$(dirname "$0")/locale.sh"
case $action in
  create)
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX" "$WINEPREFIX.template"
    wine_locale_files
    "$wine" wineboot -i
    wine_locale_registry "$wine"
    "$wineserver" -w
    cp -a "$WINEPREFIX" "$WINEPREFIX.template"
    ;;
  stop)
    "$wineserver" -k 2>/dev/null || true
    ;;
  *)
    echo "usage: wineprefix.sh create|stop WINE64 WINESERVER" >&2
    exit 2
    ;;
esac
