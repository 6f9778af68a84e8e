#!/bin/sh
# Exit benchmark under Wine (Xvfb with xcompmgr): from 退出 to the process gone,
# zunpa.exe (idle, with the picture chat panel open, with a request running)
# side by side with a floor program that makes the same kinds of objects, in
# one run against the loopback stand-in.  Usage: scripts/bench-exit.sh [runs]
set -e
runs=${1:-5}
set --  # the sourced environment script reads its own arguments
cd "$(dirname "$0")/.."
[ -n "$ZUNPA_BENCH_NO_BUILD" ] || { ./scripts/build.sh native >/dev/null; cmake --build --preset win64 --target exit_bench -- --quiet; }
. ./scripts/wine-env.sh build/win64
unset ZUNPA_KEEP_DISPLAY
port=${ZUNPA_BENCH_PORT:-8798}
data=build/native/bench-exit
rm -rf $data && mkdir -p $data
build/native/dist/zunpa-services --port "$port" --dir $data >$data.out 2>&1 &
services=$!
trap 'kill $services 2>/dev/null; zunpa_wine_down' EXIT INT TERM
zunpa_wine_up
for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$port/stats" && break; sleep 0.1; done
zunpa_register_build_program
# ZUNPA_BENCH_DIST: the program folder of another build (a saved one) to measure instead.
[ -z "$ZUNPA_BENCH_DIST" ] || { dist="Z:$(cd "$ZUNPA_BENCH_DIST" && pwd | tr / '\\')\\"; sh libraries/register-profile.sh "$dist"; }
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v path /t REG_SZ /d "${dist}skin\\default\\" /f >/dev/null
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v style /t REG_SZ /d NORMAL /f >/dev/null
LANG=zh_CN.UTF-8 nice -n 10 $WINE build/win64/bench/exit_bench.exe "${dist}zunpa.exe" \
  "Z:$(pwd | tr / '\\')\\build\\win64\\bench\\exit_floor.exe" "http://127.0.0.1:$port/" "$runs"
