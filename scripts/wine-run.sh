#!/bin/sh
# Runs a Windows program of ours under wine64 with the project's Wine settings:
# the test emulator of the win64 build. The locale is the users' (zh_CN,
# code page 936) unless ZUNPA_WINE_LANG names another.
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/win64/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG="${ZUNPA_WINE_LANG:-zh_CN.UTF-8}" LC_ALL="${ZUNPA_WINE_LANG:-zh_CN.UTF-8}"
exec /usr/lib/wine/wine64 "$@"
