#!/bin/sh
# Start-up benchmark under Wine (Xvfb with xcompmgr): process start to the bar
# painted, zunpa.exe side by side with a minimal layered-window program of ours
# (the floor), and zunpa.exe's idle working set.  Usage: scripts/bench-startup.sh [runs]
set -e
runs=${1:-5}
set --  # the sourced environment script reads its own arguments
cd "$(dirname "$0")/.."
[ -n "$ZUNPA_BENCH_NO_BUILD" ] || ./scripts/build.sh win64 >/dev/null
. ./scripts/wine-env.sh build/win64
unset ZUNPA_KEEP_DISPLAY
trap zunpa_wine_down EXIT INT TERM
zunpa_wine_up
zunpa_register_build_program
# ZUNPA_BENCH_DIST: the program folder of another build (a saved one) to measure instead.
[ -z "$ZUNPA_BENCH_DIST" ] || { dist="Z:$(cd "$ZUNPA_BENCH_DIST" && pwd | tr / '\\')\\"; sh libraries/register-profile.sh "$dist"; }
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v path /t REG_SZ /d "${dist}skin\\default\\" /f >/dev/null
LANG=zh_CN.UTF-8 nice -n 10 $WINE build/win64/bench/startup_bench.exe "${dist}zunpa.exe" \
  "Z:$(pwd | tr / '\\')\\build\\win64\\bench\\layered_floor.exe" "$runs"
