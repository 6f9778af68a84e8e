#!/bin/sh
# Installs what is missing, builds native, win64 and win32, and runs every test:
# the native suite, then the Windows suite under Wine on a private X display.
set -e
cd "$(dirname "$0")/.."
start=$(date +%s)
./scripts/setup.sh
./scripts/build.sh native win64 win32

echo "== native tests"
status=0
ctest --preset native -j2 || status=1

echo "== Windows tests under Wine"
. ./scripts/wine-env.sh build/win64
trap zunpa_wine_down EXIT INT TERM
zunpa_wine_up
LANG=zh_CN.UTF-8 ctest --preset win64 -j2 || status=1

echo "== all tests took $(( $(date +%s) - start )) s; status $status"
exit $status
