#!/bin/sh
# Installs what is missing, builds the Windows program and starts it under Wine
# (on a private Xvfb display when no display is available).
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh win64
. ./scripts/wine-env.sh build/win64
[ -n "$DISPLAY" ] && ZUNPA_KEEP_DISPLAY=1
trap zunpa_wine_down EXIT INT TERM
zunpa_wine_up
# The installed program's library paths, as the updater writes them.
sh libraries/register-profile.sh "Z:$(pwd | tr / '\\')\\build\\win64\\dist\\"
[ -f scripts/run-services.sh ] && . ./scripts/run-services.sh
echo "== starting zunpa.exe (display $DISPLAY); its log: build/win64/dist/log.txt"
LANG=zh_CN.UTF-8 $WINE build/win64/dist/zunpa.exe "$@"
