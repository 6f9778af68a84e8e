#!/bin/sh
# Exit benchmark under Wine (Xvfb with xcompmgr): from 退出 to the process gone,
# zunpa.exe (idle, with the picture chat panel open, with a request running,
# with a slow service) side by side with a floor program that makes the same
# kinds of objects, in one run against the loopback stand-in.
#   Usage: scripts/bench-exit.sh [runs]
set -e
runs=${1:-5}
cd "$(dirname "$0")/.."
[ -n "$ZUNPA_BENCH_NO_BUILD" ] || { ./scripts/build.sh native >/dev/null; cmake --build --preset win64 --target exit_bench -- --quiet; }
port=8798 data=build/native/bench-exit
. ./scripts/bench-standin.sh
LANG=zh_CN.UTF-8 nice -n 10 $WINE build/win64/bench/exit_bench.exe "${dist}zunpa.exe" \
  "Z:$(pwd | tr / '\\')\\build\\win64\\bench\\exit_floor.exe" "http://127.0.0.1:$port/" "$runs"
