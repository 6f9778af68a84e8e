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
# A test that shows windows runs on the desktop ctest gave it (the resource
# "desktops" of tests/desktops.json): desktop N > 0 is the Wine prefix
# "<prefix>-N" with its own wineserver on the display ZUNPA_DESKTOP<N>_DISPLAY
# (scripts/wine-env.sh). Two such tests never share a foreground or a clipboard.
desktop=$(printf %s "$CTEST_RESOURCE_GROUP_0_DESKTOPS" | sed -n 's/^id:\([0-9]*\),.*/\1/p')
if [ -n "$desktop" ] && [ "$desktop" != 0 ]; then
  eval "display=\$ZUNPA_DESKTOP${desktop}_DISPLAY"
  if [ -z "$display" ]; then
    echo "wine-run.sh: desktop $desktop is not up (zunpa_wine_up starts it)" >&2
    exit 1
  fi
  export WINEPREFIX="$WINEPREFIX-$desktop" DISPLAY="$display"
fi

# Runs the program once; its exit status in $status, its output followed live.
run_once() {
  : >"$out"
  : >"$err"
  /usr/lib/wine/wine64 "$@" >"$out" 2>"$err" &
  pid=$!
  tail -s 0.1 -n +1 -f --pid=$pid "$err" >&2 &
  tail -s 0.1 -n +1 -f --pid=$pid "$out" &
  wait $pid
  status=$?
  wait
}

out=$(mktemp) err=$(mktemp)
trap 'kill $pid 2>/dev/null' INT TERM
started=$(date +%s)
run_once "$@"
# Now and then, on a busy machine, Wine ends a program at its start with an
# error status before it has run a line of its own (our programs always write
# something). That start is made once more, and written down in
# build/win64/wine-run.log, which the test command shows.
if [ $status != 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ] && [ $(( $(date +%s) - started )) -le 2 ]; then
  echo "$(date '+%F %T') status $status at once, without output, started again: $*" >>"$here/build/win64/wine-run.log"
  run_once "$@"
fi
rm -f "$out" "$err"
exit $status
