#!/bin/sh
# Writes the installer's file lists for a program folder as the build lays it
# out: INSTALL_NSH installs every file (less the developer tool zunpa-cli and
# the logs), UNINSTALL_NSH removes exactly those files and then each of their
# folders that is left empty, deepest first (a folder holding files of the
# user's own stays). Usage: program_files.sh PROGRAM_DIR INSTALL_NSH UNINSTALL_NSH
set -e
dist=$1
install=$2
uninstall=$3
[ -f "$dist/zunpa.exe" ] || { echo "program_files.sh: no zunpa.exe in $dist" >&2; exit 1; }
list=$(mktemp)
trap 'rm -f "$list"' EXIT
(cd "$dist" && find . -type f ! -name 'zunpa-cli*' ! -name 'log.txt' ! -name 'zunpaUpdate.txt' \
   ! -name 'uninstall.exe' | sed 's|^\./||' | LC_ALL=C sort) > "$list"
# NSIS reads '$' as the start of a variable: written twice it is one.
nsis_path() { printf '%s' "$1" | sed 's/\$/$$/g; s|/|\\|g'; }
line() { printf 'SetOutPath "%s"\n' "$1"; }
{
  last=""
  while IFS= read -r file; do
    dir=$(dirname "$file")
    if [ "$dir" != "$last" ]; then
      if [ "$dir" = . ]; then line '$INSTDIR'; else line "\$INSTDIR\\$(nsis_path "$dir")"; fi
      last=$dir
    fi
    printf 'File "%s"\n' "$(printf '%s' "$dist/$file" | sed 's/\$/$$/g')"
  done < "$list"
} > "$install"
{
  while IFS= read -r file; do printf 'Delete "$INSTDIR\\%s"\n' "$(nsis_path "$file")"; done < "$list"
  # Every folder on the way to a file, deepest first.
  while IFS= read -r file; do
    dir=$(dirname "$file")
    while [ "$dir" != . ]; do printf '%s\n' "$dir"; dir=$(dirname "$dir"); done
  done < "$list" | LC_ALL=C sort -u -r | while IFS= read -r dir; do printf 'RMDir "$INSTDIR\\%s"\n' "$(nsis_path "$dir")"; done
} > "$uninstall"
