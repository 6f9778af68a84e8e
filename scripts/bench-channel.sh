#!/bin/sh
# From Enter to the picture painted under Wine (Xvfb with xcompmgr), zunpa.exe's
# picture chat panel against the client alone (blend request, WinInet and the
# download in one process) as the floor, sentence by sentence in one run,
# against the loopback stand-in.  Usage: scripts/bench-channel.sh [sentences] [gift]
set -e
count=${1:-50}
channel=${2:-chat}
folder=GT; [ "$channel" = gift ] && folder=GP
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
# ZUNPA_BENCH_DIST: the program folder of another build (a saved one) to measure instead.
[ -z "$ZUNPA_BENCH_DIST" ] || { dist="Z:$(cd "$ZUNPA_BENCH_DIST" && pwd | tr / '\\')\\"; sh libraries/register-profile.sh "$dist"; }
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v path /t REG_SZ /d "${dist}skin\\default\\" /f >/dev/null
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v style /t REG_SZ /d NORMAL /f >/dev/null
LANG=zh_CN.UTF-8 nice -n 10 $WINE build/win64/bench/channel_road_bench.exe "${dist}zunpa.exe" "${dist}bin\\$folder\\" \
  "http://127.0.0.1:$port/" "$count" "$channel"
