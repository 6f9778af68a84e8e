#!/bin/sh
# Screenshots of the program's windows into docs/screenshots/, in both shipped
# skins: the default skin in the normal bar style, peach in the owner-drawn
# style (user picture). Runs the built win64 program under Wine on a private
# Xvfb with xcompmgr (true alpha).
#
# Each window is one line in the table `shots` below: a name and the steps
# that open it (functions of this script). A window added later (the
# updater's progress dialog, the hotkey settings) is one more line there and,
# when it needs new steps, one more small function.
set -e
cd "$(dirname "$0")/.."
[ -x build/win64/dist/zunpa.exe ] || ./scripts/build.sh win64
. ./scripts/wine-env.sh build/win64
unset ZUNPA_KEEP_DISPLAY
trap zunpa_wine_down EXIT INT TERM
zunpa_wine_up
out=docs/screenshots
mkdir -p $out
zunpa_register_build_program

# Centre of a bar button's destination in the skin, moved by the variant's (offx, offy): "x y".
centre() {  # skin variant element
  awk -v variant="$2" -v want="$3" '
    $0 ~ "<" variant " " { match($0, /offx="[0-9]+"/); ox = substr($0, RSTART + 6, RLENGTH - 7)
                           match($0, /offy="[0-9]+"/); oy = substr($0, RSTART + 6, RLENGTH - 7) }
    /<bar / { bar = 1 }
    bar && $0 ~ "<" want ">" { inside = 1 }
    inside && /<dst / { split($0, a, "\""); print int(a[2] + ox + a[6] / 2), int(a[4] + oy + a[8] / 2); exit }
  ' "skins/$1/config.xml"
}

# The centre of the first <dst> inside element `want` of section `section`: "x y".
inner_centre() {  # skin section want
  awk -v section="$2" -v want="$3" '
    $0 ~ "<" section "[ >]" { in_section = 1 }
    in_section && $0 ~ "<" want "[ >]" { inside = 1 }
    inside && /<dst / { split($0, a, "\""); print int(a[2] + a[6] / 2), int(a[4] + a[8] / 2); exit }
  ' "skins/$1/config.xml"
}

bar_window() { xdotool search --sync --onlyvisible --name '^Zunpa$' | head -1; }
window_named() {  # waits up to 5 s; nothing when the window did not come
  for i in $(seq 1 20); do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.25
  done
  return 1
}
click_bar() {  # element of the bar
  set -- $(centre $skin $variant $1)
  xdotool mousemove $((x + $1 - 2)) $((y + $2)) sleep 0.2 mousemove $((x + $1)) $((y + $2)) sleep 0.3 click 1
}
away() { xdotool mousemove 5 5; }

# Whole-screen crop around a window (room for its shadow): name window-id.
shoot_window() {
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$2")"
  import -window root -crop "$((WIDTH + 24))x$((HEIGHT + 24))+$((X - 12))+$((Y - 12))" "$out/$1.png"
}
# The bar with room above it (menus and docked windows): name.
shoot_bar() {
  sleep 2
  import -window root -crop "$((w + 40))x$((h + 380))+$((x - 20))+$((y - 360))" "$out/$1.png"
}
shoot_screen() { sleep 2; import -window root -resize 50% "$out/$1.png"; }

# --- the windows (one function each) ---
open_bar() { away; shoot_bar "bar-$skin"; }
open_pointed() {
  set -- $(centre $skin $variant li)
  xdotool mousemove $((x + $1 - 2)) $((y + $2)) sleep 0.2 mousemove $((x + $1)) $((y + $2))
  shoot_bar "bar-$skin-pointed"
}
open_chat_pressed() { click_bar yu; away; shoot_bar "bar-$skin-chat-pressed"; click_bar yu; away; }
open_menu() { click_bar menu; shoot_bar "bar-$skin-menu"; xdotool key Escape; sleep 0.3; }
open_skin() {
  click_bar exskin; away; shoot_bar "skin-$skin"
  eval "$(xdotool getwindowgeometry --shell "$(window_named 换肤)")"
  set -- $(inner_centre $skin exskindialog close)
  xdotool mousemove $((X + $1 - 2)) $((Y + $2)) sleep 0.1 mousemove $((X + $1)) $((Y + $2)) sleep 0.3 click 1; away
}
open_ring() {
  click_bar ling; away; shoot_window "ring-$skin" "$(window_named 铃歌)"
  set -- $(inner_centre $skin ling fullsreen)
  eval "$(xdotool getwindowgeometry --shell "$(window_named 铃歌)")"
  xdotool mousemove $((X + $1)) $((Y + $2)) sleep 0.3 click 1; away
  shoot_screen "ring-$skin-fullscreen"
  xdotool windowfocus --sync "$(window_named 铃歌)" key alt+F4; sleep 0.5
}
open_about() {
  xdotool windowfocus --sync "$(bar_window)"  # the menu takes keys once a window of ours has the X focus
  click_bar menu
  xdotool sleep 0.5 key Up sleep 0.2 key Up sleep 0.2 key Right sleep 0.3 key Up sleep 0.2 key Return; away
  about=$(window_named 关于Zunpa) || return 1
  shoot_window "about-$skin" "$about"
  xdotool windowfocus --sync "$about" key Return
}

# name of the shot set -> steps, in order; one line per window.
shots="open_bar open_pointed open_chat_pressed open_menu open_skin open_ring open_about"

for run in "default NORMAL normal" "peach OWNDRAW owndraw"; do
  set -- $run
  skin=$1 style=$2 variant=$3
  $WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v path /t REG_SZ /d "${dist}skin\\$skin\\" /f >/dev/null
  $WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v style /t REG_SZ /d "$style" /f >/dev/null
  LANG=zh_CN.UTF-8 $WINE build/win64/dist/zunpa.exe &
  pid=$!
  wid=$(bar_window)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  for shot in $shots; do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    x=$X y=$Y
    $shot || echo "screenshots: $shot failed in $skin" >&2
  done
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  sleep 1
done
echo "screenshots in $out"
