#!/bin/sh
# Installs what is missing, builds native, win64 and win32, and runs every test:
# the native suite, then the Windows suite under Wine on a private X display.
set -e
cd "$(dirname "$0")/.."
start=$(date +%s)
# Where the time goes: "<step> <seconds>" lines, shown at the end.
times=""
step() {
  now=$(date +%s)
  times="$times
  $1 $((now - ${last:-$start})) s"
  last=$now
}
./scripts/setup.sh
step setup
for preset in native win64 win32; do
  ./scripts/build.sh $preset
  step "build $preset"
done

# ctest's full output goes to a log beside the build; shown here: the summary
# and, for every test that failed, its name (the log holds its output).
# run_tests PRESET [VAR=VALUE...]
run_tests() {
  preset=$1
  shift
  log=build/$preset/ctest.log
  if env "$@" ctest --preset "$preset" -j"${ZUNPA_TEST_JOBS:-2}" >"$log" 2>&1; then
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
step "native tests"

echo "== Windows tests under Wine"
. ./scripts/wine-env.sh build/win64
trap zunpa_wine_down EXIT INT TERM
zunpa_wine_up
step "Wine set-up"
# The window tests run side by side, each on a desktop of its own (tests/desktops.json).
rm -f build/win64/wine-run.log
run_tests win64 LANG=zh_CN.UTF-8 || status=1
if [ -s build/win64/wine-run.log ]; then
  echo "Wine starts made again (scripts/wine-run.sh):"
  cat build/win64/wine-run.log
fi
step "Wine tests"

echo "== all tests took $(( $(date +%s) - start )) s:$times
status $status"
exit $status
