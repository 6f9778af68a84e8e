# Sourced by the benchmarks that drive zunpa.exe against the loopback stand-in
# (from the repository's root): starts the stand-in on $ZUNPA_BENCH_PORT (or
# $port) with its data in the folder $data, brings up Wine with a
# private display, and registers the build's program folder, or the one in
# $ZUNPA_BENCH_DIST (a saved build to measure instead), with the default skin.
# Sets $port and $dist; ends both at exit.
#   port=<port> data=<data folder> . scripts/bench-standin.sh
port=${ZUNPA_BENCH_PORT:-$port}
set --  # the sourced environment script reads its own arguments
. ./scripts/wine-env.sh build/win64
unset ZUNPA_KEEP_DISPLAY
rm -rf "$data" && mkdir -p "$data"
build/native/dist/zunpa-services --port "$port" --dir "$data" >"$data.out" 2>&1 &
services=$!
trap 'kill $services 2>/dev/null; zunpa_wine_down' EXIT INT TERM
zunpa_wine_up
for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$port/stats" && break; sleep 0.1; done
zunpa_register_build_program
[ -z "$ZUNPA_BENCH_DIST" ] || { dist="Z:$(cd "$ZUNPA_BENCH_DIST" && pwd | tr / '\\')\\"; sh libraries/register-profile.sh "$dist"; }
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v path /t REG_SZ /d "${dist}skin\\default\\" /f >/dev/null
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v style /t REG_SZ /d NORMAL /f >/dev/null
