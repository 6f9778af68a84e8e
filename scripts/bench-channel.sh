#!/bin/sh
# From Enter to the picture painted under Wine (Xvfb with xcompmgr), zunpa.exe's
# picture chat panel against the client alone (blend request, WinInet and the
# download in one process) as the floor, sentence by sentence in one run,
# against the loopback stand-in; the program runs once without further
# candidates and once with three, and the second run also times Enter to every
# thumbnail of the strip painted.  Usage: scripts/bench-channel.sh [sentences]
set -e
count=${1:-50}
set --  # the sourced environment script reads its own arguments
cd "$(dirname "$0")/.."
[ -n "$ZUNPA_BENCH_NO_BUILD" ] || { ./scripts/build.sh native >/dev/null; cmake --build --preset win64 --target channel_road_bench -- --quiet; }
. ./scripts/wine-env.sh build/win64
unset ZUNPA_KEEP_DISPLAY
port=${ZUNPA_BENCH_PORT:-8797}
data=build/native/bench-channel
rm -rf $data && mkdir -p $data
build/native/dist/zunpa-services --port "$port" --dir $data >$data.out 2>&1 &
services=$!
trap 'kill $services 2>/dev/null; zunpa_wine_down' EXIT INT TERM
zunpa_wine_up
for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$port/stats" && break; sleep 0.1; done
zunpa_register_build_program
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v path /t REG_SZ /d "${dist}skin\\default\\" /f >/dev/null
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v style /t REG_SZ /d NORMAL /f >/dev/null
LANG=zh_CN.UTF-8 nice -n 10 $WINE build/win64/bench/channel_road_bench.exe "${dist}zunpa.exe" "${dist}bin\\GT\\" \
  "http://127.0.0.1:$port/" "$count"
