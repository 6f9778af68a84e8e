#!/bin/sh
# Screenshots of the bar into docs/screenshots/: each shipped skin normal, with
# a button pointed at, with 图聊 pressed and with the main menu open. The
# default skin in the normal style, peach in the owner-drawn style (user picture).
# Runs the built win64 program under Wine on a private Xvfb with xcompmgr (true alpha).
set -e
cd "$(dirname "$0")/.."
[ -x build/win64/dist/zunpa.exe ] || ./scripts/build.sh win64
. ./scripts/wine-env.sh build/win64
unset ZUNPA_KEEP_DISPLAY
trap zunpa_wine_down EXIT INT TERM
zunpa_wine_up
out=docs/screenshots
mkdir -p $out
dist="Z:$(pwd | tr / '\\')\\build\\win64\\dist\\"
sh libraries/register-profile.sh "$dist"

# Centre of a button's destination in the skin, moved by the variant's (offx, offy): "x y".
centre() {  # skin variant element
  awk -v variant="$2" -v want="$3" '
    $0 ~ "<" variant " " { match($0, /offx="[0-9]+"/); ox = substr($0, RSTART + 6, RLENGTH - 7)
                           match($0, /offy="[0-9]+"/); oy = substr($0, RSTART + 6, RLENGTH - 7) }
    /<bar / { bar = 1 }
    bar && $0 ~ "<" want ">" { inside = 1 }
    inside && /<dst / { split($0, a, "\""); print int(a[2] + ox + a[6] / 2), int(a[4] + oy + a[8] / 2); exit }
  ' "skins/$1/config.xml"
}

shoot() {  # name: the bar's surroundings (room above for the menu)
  sleep 0.8
  import -window root -crop "$((w + 40))x$((h + 220))+$((x - 20))+$((y - 200))" "$out/$1.png"
}

for run in "default NORMAL normal" "peach OWNDRAW owndraw"; do
  set -- $run
  skin=$1 style=$2 variant=$3
  $WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v path /t REG_SZ /d "${dist}skin\\$skin\\" /f >/dev/null
  $WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v style /t REG_SZ /d "$style" /f >/dev/null
  LANG=zh_CN.UTF-8 $WINE build/win64/dist/zunpa.exe &
  pid=$!
  wid=$(xdotool search --sync --onlyvisible --name '^Zunpa$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  xdotool mousemove $((x - 100)) $((y - 100))
  shoot "bar-$skin"
  set -- $(centre $skin $variant li)
  xdotool mousemove $((x + $1 - 2)) $((y + $2)) sleep 0.2 mousemove $((x + $1)) $((y + $2))
  shoot "bar-$skin-pointed"
  set -- $(centre $skin $variant yu)
  xdotool mousemove $((x + $1)) $((y + $2)) sleep 0.3 click 1 sleep 0.3 mousemove $((x - 100)) $((y - 100))
  shoot "bar-$skin-chat-pressed"
  set -- $(centre $skin $variant menu)
  xdotool mousemove $((x + $1)) $((y + $2)) sleep 0.3 click 1
  shoot "bar-$skin-menu"
  xdotool key Escape
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  sleep 1
done
echo "screenshots in $out"
