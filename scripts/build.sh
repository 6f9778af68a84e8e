#!/bin/sh
# Configures and builds the given presets (default: native win64 win32).
set -e
cd "$(dirname "$0")/.."
for preset in ${*:-native win64 win32}; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
