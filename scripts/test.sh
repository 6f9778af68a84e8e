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
    if grep -q "tests passed" "$log"; then sed -n '/tests passed/,$p' "$log"; else tail -n 40 "$log"; fi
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
run_tests win64 LANG=zh_CN.UTF-8 || status=1

echo "== all tests took $(( $(date +%s) - start )) s; status $status"
exit $status
