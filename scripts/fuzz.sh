#!/bin/sh
# Builds the libFuzzer targets and runs one of them for a given time.
#   scripts/fuzz.sh <target> <seconds> [corpus folder]     e.g. scripts/fuzz.sh xml_fuzz 600
set -e
cd "$(dirname "$0")/.."
target=${1:?target, e.g. xml_fuzz}; seconds=${2:-60}
./scripts/setup.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$target"
corpus=${3:-build/fuzz/corpus/$target}
mkdir -p "$corpus"
seeds=fuzz/seeds/${target%_fuzz}
[ -d "$seeds" ] && set -- "$corpus" "$seeds" || set -- "$corpus"
exec build/fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$@"
