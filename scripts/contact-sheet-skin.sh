#!/bin/sh
# One PNG showing every picture of the rendered skins (and the image folder)
# at its own size, each labelled with its file name and size.
#   scripts/contact-sheet-skin.sh [DIST_DIR] [OUTPUT.png]
# DIST_DIR defaults to build/native/dist (the program folder as installed).
set -e
dist=${1:-build/native/dist}
out=${2:-build/skin-contact-sheet.png}
CONVERT=/usr/bin/convert
MONTAGE=/usr/bin/montage
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sheets=""
for dir in "$dist"/skin/* "$dist/image"; do
  [ -d "$dir" ] || continue
  files=$(cd "$dir" && find . -type f \( -name '*.png' -o -name '*.bmp' -o -name '*.gif' -o -name '*.jpg' \) | sed 's|^\./||' | sort)
  [ -n "$files" ] || continue
  n=$(basename "$dir")
  # A checkerboard behind each picture shows its transparent parts.
  set --
  for f in $files; do
    label="$f $("$CONVERT" "$dir/$f[0]" -format '%wx%h' info:)"
    "$CONVERT" "$dir/$f[0]" \( -size "$("$CONVERT" "$dir/$f[0]" -format '%wx%h' info:)" pattern:checkerboard \
        -fill '#ffffff' -colorize 60 \) +swap -compose over -composite "$tmp/$n-$(echo "$f" | tr / _).png"
    set -- "$@" -label "$label" "$tmp/$n-$(echo "$f" | tr / _).png"
  done
  "$MONTAGE" "$@" -font DejaVu-Sans -pointsize 11 -tile 5x -geometry +12+14 -background '#e8e8e8' \
    -title "$n" "$tmp/sheet-$n.png"
  sheets="$sheets $tmp/sheet-$n.png"
done
"$CONVERT" $sheets -background '#e8e8e8' -gravity west -append "$out"
echo "$out"
