#!/bin/sh
# Configures and builds the given presets (default: native win64 win32).
set -e
cd "$(dirname "$0")/.."
for preset in ${*:-native win64 win32}; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  # Only the compilers' own output (warnings are errors); no line per file.
  cmake --build --preset "$preset" -- --quiet
done
