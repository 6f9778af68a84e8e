#!/bin/sh
# Installs what is missing, builds native, win64 and win32, and runs every test:
# the native suite, then the Windows suite under Wine on a private X display.
set -e
cd "$(dirname "$0")/.."
start=$(date +%s)
./scripts/setup.sh
./scripts/build.sh native win64 win32

# ctest's full output goes to a log beside the build; shown here: the summary
# and, for every test that failed, its name (the log holds its output).
# run_tests PRESET [VAR=VALUE...]
run_tests() {
  preset=$1
  shift
  log=build/$preset/ctest.log
  if env "$@" ctest --preset "$preset" -j2 >"$log" 2>&1; then
    grep -E "tests passed|Total Test time" "$log"
  else
    sed -n '/tests passed/,$p' "$log"
    echo "(their output: $log)"
    return 1
  fi
}

echo "== native tests"
status=0
run_tests native || status=1

echo "== Windows tests under Wine"
. ./scripts/wine-env.sh build/win64
trap zunpa_wine_down EXIT INT TERM
zunpa_wine_up
# Wine starts some of its own helper processes on first use of windows and the
# network. Started here, with no output attached, they cannot keep a test's
# output pipe open after the test has ended (seen as a passed test that times out).
LANG=zh_CN.UTF-8 timeout 120 $WINE build/win64/tests/channel_win_tests.exe \
  --gtest_filter='WorkerTest.*' </dev/null >/dev/null 2>&1 || true
run_tests win64 LANG=zh_CN.UTF-8 || status=1

echo "== all tests took $(( $(date +%s) - start )) s; status $status"
exit $status
