#!/bin/sh
# Download throughput of the updater on loopback against curl fetching the same
# package from the same update server in the same run (goal: at least 0.8 x curl).
#   bench/update_download.sh [MiB] [runs]      needs the native and win64 builds
set -e
cd "$(dirname "$0")/.."
mib=${1:-48} runs=${2:-3}
port=$(( $(sed -n 's/^ZUNPA_TEST_PORT_BASE:STRING=//p' build/win64/CMakeCache.txt) + 12 ))
work=build/native/update-bench
rm -rf "$work" && mkdir -p "$work/release"
head -c $((mib * 1048576)) /dev/urandom >"$work/release/ZP.zip"   # incompressible, like a zip
printf 1.0.0.0.1 >"$work/release/ZP.version"
nice -n 10 build/native/dist/zunpa-services --port "$port" --dir "$work/standin" --release "$work/release" \
  >"$work/standin.out" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT INT TERM
for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$port/stats" && break; sleep 0.2; done
url="http://127.0.0.1:$port/product/pc/main/file/"
set -- build/win64   # the argument of the sourced script (sh passes none)
. ./scripts/wine-env.sh build/win64
$WINESERVER -p || true   # no display needed: the persistent server only
curl_best=0
for i in $(seq 1 "$runs"); do
  rate=$(curl -s -o "$work/curl.zip" -w '%{speed_download}' "$url")
  echo "curl run $i: $(echo "$rate" | awk '{printf "%.1f MB/s", $1 / 1e6}')"
  curl_best=$(echo "$curl_best $rate" | awk '{print ($2 > $1) ? $2 : $1}')
done
updater_best=$($WINE build/win64/bench/update_download_bench.exe "$url" "$runs" | tee /dev/stderr | sed -n 's/^best //p' | tr -d '\r')
echo "$mib MiB on loopback: updater $(echo "$updater_best" | awk '{printf "%.1f", $1 / 1e6}') MB/s," \
  "curl $(echo "$curl_best" | awk '{printf "%.1f", $1 / 1e6}') MB/s," \
  "ratio $(echo "$updater_best $curl_best" | awk '{printf "%.2f", $1 / $2}')"
