#!/bin/sh
# From Enter to the picture painted under Wine (Xvfb with xcompmgr), zunpa.exe's
# picture chat (or gift) panel against the client alone (blend request, WinInet
# and the download in one process) as the floor, sentence by sentence in one
# run, against the loopback stand-in; the program runs without further
# candidates and with three, in turns, and with three Enter to every thumbnail
# of the strip painted is timed too.  Usage: scripts/bench-channel.sh [sentences] [gift]
set -e
count=${1:-50}
channel=${2:-chat}
folder=GT; [ "$channel" = gift ] && folder=GP
cd "$(dirname "$0")/.."
[ -n "$ZUNPA_BENCH_NO_BUILD" ] || { ./scripts/build.sh native >/dev/null; cmake --build --preset win64 --target channel_road_bench -- --quiet; }
port=8797 data=build/native/bench-channel
. ./scripts/bench-standin.sh
LANG=zh_CN.UTF-8 nice -n 10 $WINE build/win64/bench/channel_road_bench.exe "${dist}zunpa.exe" "${dist}bin\\$folder\\" \
  "http://127.0.0.1:$port/" "$count" "$channel"
