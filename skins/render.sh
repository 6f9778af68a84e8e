#!/bin/sh
# Renders a skin's SVG sources into its pictures.
#   skins/render.sh SOURCE_DIR OUTPUT_DIR
# "x.png.svg" -> x.png (with alpha); "x.bmp.svg" -> x.bmp (24-bit, for panels,
# which load pictures with OleLoadPicture); "x.gif.N.svg" -> frames of x.gif;
# "x.ico.N.svg" -> sizes of the icon x.ico. Host tools: rsvg-convert and
# ImageMagick's /usr/bin/convert.
set -e
src=$1
out=$2
CONVERT=${CONVERT:-/usr/bin/convert}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
find "$src" -name '*.svg' | sort | while read -r svg; do
  rel=${svg#"$src"/}
  name=${rel%.svg}
  mkdir -p "$out/$(dirname "$name")"
  case "$name" in
    *.png) rsvg-convert -o "$out/$name" "$svg" ;;
    *.bmp) rsvg-convert -o "$tmp/panel.png" "$svg"
           "$CONVERT" "$tmp/panel.png" -background white -alpha remove -type TrueColor BMP3:"$out/$name" ;;
    *.gif.[0-9]*|*.ico.[0-9]*)
           base=${name%.*}
           mkdir -p "$tmp/frames/$base"
           rsvg-convert -o "$tmp/frames/$base/${name##*.}.png" "$svg" ;;
    *) echo "render.sh: unknown picture kind $rel" >&2; exit 1 ;;
  esac
done
# Frames: an animated GIF (8 per second, looping) or a multi-size icon.
if [ -d "$tmp/frames" ]; then
  (cd "$tmp/frames" && find . -type d \( -name '*.gif' -o -name '*.ico' \) | sed 's|^\./||') | while read -r base; do
    frames=$(ls -v "$tmp/frames/$base"/*.png)
    mkdir -p "$out/$(dirname "$base")"
    case "$base" in
      *.gif) "$CONVERT" -delay 10 -loop 0 $frames -background white -alpha remove "$out/$base" ;;
      *.ico) "$CONVERT" $frames "$out/$base" ;;
    esac
  done
fi
