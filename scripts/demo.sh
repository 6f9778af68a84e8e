#!/bin/sh
# Shows Zunpa doing its work on this machine, driven by real input, and leaves
# screenshots in build/demo/.
#   scripts/demo.sh "一句话"        picture chat and picture gift with that sentence
#   scripts/demo.sh --<name> ...    the demo scripts/demo/<name>.sh (e.g. --hotkey, --update)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mode=channel
case "${1-}" in
  --*) mode=${1#--}; shift ;;
esac
demo="$here/demo/$mode.sh"
if [ ! -f "$demo" ]; then
  echo "demo.sh: no demo named '$mode' (have: $(ls "$here/demo" | sed 's/\.sh$//' | tr '\n' ' '))" >&2
  exit 2
fi
exec sh "$demo" "$@"
