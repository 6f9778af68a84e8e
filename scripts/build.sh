#!/bin/sh
# Configures and builds the given presets (default: native win64 win32).
set -e
cd "$(dirname "$0")/.."
# Through the compiler cache when there is one (a second run then compiles
# only what changed; the first run on a fresh machine gains nothing).
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
fi
for preset in ${*:-native win64 win32}; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  # Only the compilers' own output (warnings are errors); no line per file.
  cmake --build --preset "$preset" -- --quiet
done
