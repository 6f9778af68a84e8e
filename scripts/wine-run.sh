#!/bin/sh
# Runs a Windows program of ours under wine64 with the project's Wine settings:
# the test emulator of the win64 build. The locale is the users' (zh_CN,
# code page 936) unless ZUNPA_WINE_LANG names another.
#
# The program writes into files, not into our own output: Wine starts helper
# processes (the desktop process on the first window) that inherit the
# starter's output and outlive it for as long as any other Wine program runs.
# Had they our output, whoever reads it (ctest) would wait for them too. The
# files are followed while the program runs and end with it.
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/win64/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG="${ZUNPA_WINE_LANG:-zh_CN.UTF-8}" LC_ALL="${ZUNPA_WINE_LANG:-zh_CN.UTF-8}"

out=$(mktemp) err=$(mktemp)
/usr/lib/wine/wine64 "$@" >"$out" 2>"$err" &
pid=$!
trap 'kill $pid 2>/dev/null' INT TERM
tail -s 0.1 -n +1 -f --pid=$pid "$err" >&2 &
tail -s 0.1 -n +1 -f --pid=$pid "$out" &
wait $pid
status=$?
wait
rm -f "$out" "$err"
exit $status
