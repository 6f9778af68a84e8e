#!/bin/sh
# Installs what is missing, builds the Windows program and starts it under Wine
# on the display in use; without one, on a private Xvfb display that a browser
# shows (noVNC on loopback; the address is printed).
set -e
cd "$(dirname "$0")/.."
[ -n "$DISPLAY" ] && ZUNPA_KEEP_DISPLAY=1
if [ -n "$ZUNPA_KEEP_DISPLAY" ]; then ./scripts/setup.sh; else ./scripts/setup.sh view; fi
./scripts/build.sh win64
. ./scripts/wine-env.sh build/win64
trap zunpa_wine_down EXIT INT TERM
zunpa_wine_up
if [ -z "$ZUNPA_KEEP_DISPLAY" ]; then
  zunpa_view_up
  echo "== no display here: open $ZUNPA_VIEW_URL in a browser on this machine to see the program"
fi
# The installed program's library paths, as the updater writes them.
zunpa_register_build_program
zunpa_record_release_versions
[ -f scripts/run-services.sh ] && . ./scripts/run-services.sh
echo "== starting zunpa.exe (display $DISPLAY); its log: build/win64/dist/log.txt"
LANG=zh_CN.UTF-8 $WINE build/win64/dist/zunpa.exe "$@"
