#!/bin/sh
# Starts or stops a stand-in service for the tests (a ctest fixture).
#   services.sh start BIN DIR PORT [options of zunpa-services...]
#   services.sh stop DIR
set -e
action=$1
if [ "$action" = stop ]; then
  dir=$2
  [ -f "$dir.pid" ] && kill "$(cat "$dir.pid")" 2>/dev/null || true
  rm -f "$dir.pid"
  exit 0
fi
bin=$2 dir=$3 port=$4
shift 4
if [ ! -x "$bin" ]; then
  echo "services.sh: $bin is missing (build the native preset first)" >&2
  exit 1
fi
[ -f "$dir.pid" ] && kill "$(cat "$dir.pid")" 2>/dev/null || true
rm -rf "$dir"
mkdir -p "$dir"
"$bin" --dir "$dir" --port "$port" --catalogue "$(dirname "$0")/catalogue.tsv" "$@" >"$dir.out" 2>&1 &
echo $! >"$dir.pid"
# Ready once it answers on its port.
for _ in $(seq 1 100); do
  if curl -s -o /dev/null "http://127.0.0.1:$port/stats"; then exit 0; fi
  sleep 0.2
done
echo "services.sh: the stand-in did not start on port $port" >&2
cat "$dir.out" >&2
exit 1
