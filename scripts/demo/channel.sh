#!/bin/sh
# The main job of Zunpa, driven by real input: on a private X display the
# program is started under Wine against the loopback stand-in service, 图聊 is
# clicked, the sentence typed and Enter pressed; once the blended picture is
# shown, a screenshot of the bar with the open channel is taken. The same
# follows for 图礼 with a picture gift sentence.
#   scripts/demo.sh "今天好累" ["生日快乐"]
# Screenshots: build/demo/channel-chat.png, build/demo/channel-gift.png (the
# strip of further pictures under each), build/demo/channel-chat-chosen.png
# (the second thumbnail clicked: it is the picture shown, marked), and
# the dialogs over the picture gift: build/demo/replace-text.png (its 替换文字
# button) and build/demo/copy-settings.png (the first copy: 复制)
# (clicks and keys through xdotool, the text as Unicode key strokes of
# zunpa-type.exe: xdotool's typing of Chinese is unreliable under Wine)
set -e
cd "$(dirname "$0")/../.."
chat=${1:-今天好累}
gift=${2:-生日快乐}
. ./scripts/demo-program.sh
pages="$WINEPREFIX/drive_c/users/$(id -un)/Temp/zunpa"
rm -f "$pages"/*.html

# A number attribute of the first element of the skin matching a pattern.
skin=skins/${ZUNPA_DEMO_SKIN:-default}/config.xml
attr() { grep -m1 "$1" $skin | sed -n "s/.* $2=\"\([0-9-]*\)\".*/\1/p"; }
# The centre of a bar button (destination moved by the variant's offx, offy).
bar_button() {
  awk -v want="$1" '
    /<normal / { match($0, /offx="[0-9]+"/); ox = substr($0, RSTART + 6, RLENGTH - 7)
                 match($0, /offy="[0-9]+"/); oy = substr($0, RSTART + 6, RLENGTH - 7) }
    /<bar / { bar = 1 }
    bar && $0 ~ "<" want ">" { inside = 1 }
    inside && /<dst / { split($0, a, "\""); print int(a[2] + ox + a[6] / 2), int(a[4] + oy + a[8] / 2); exit }
  ' $skin
}
offx=$(grep -m1 '<normal ' $skin | sed -n 's/.* offx="\([0-9]*\)".*/\1/p')
offyrich=$(grep -m1 '<normal ' $skin | sed -n 's/.* offyrich="\([0-9]*\)".*/\1/p')
frame_h=$(attr '<channel ' height)
box_x=$(attr '<txtbox ' left); box_y=$(attr '<txtbox ' top)

LANG=zh_CN.UTF-8 $WINE build/win64/dist/zunpa.exe &
pid=$!
bar=$(xdotool search --sync --onlyvisible --name '^Zunpa$' | head -1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$bar")"
x=$X y=$Y w=$WIDTH h=$HEIGHT

# Waits for a new page of the channel that shows the downloaded picture.
wait_picture() {  # mark (YU or LI)
  for _ in $(seq 1 150); do
    newest=$(ls -t "$pages"/*-"$1".html 2>/dev/null | head -1)
    [ -n "$newest" ] && grep -q -- "-$1\.\(png\|jpg\|gif\)" "$newest" && return 0
    sleep 0.2
  done
  import -window root "$out/failed.png"
  echo "demo: no picture came for $1 (the screen: $out/failed.png)" >&2
  return 1
}

run_channel() {  # button mark sentence shot
  set -- "$@" $(bar_button "$1")
  xdotool mousemove $(($x + $5)) $(($y + $6)) sleep 0.3 click 1
  sleep 1.5
  # The input box of the panel docked above the bar.
  fx=$((x + offx)) fy=$((y + offyrich - frame_h))
  xdotool mousemove $((fx + box_x + 20)) $((fy + box_y + 10)) sleep 0.2 click 1 sleep 0.3
  xdotool key End sleep 0.2
  LANG=zh_CN.UTF-8 $WINE build/win64/tools/zunpa-type.exe "$3"
  sleep 0.5
  xdotool key Return
  wait_picture "$2"
  xdotool mousemove $((x - 60)) $((y - 60))
  sleep 2  # the thumbnails of the strip
  left=$((fx < x ? fx : x)) top=$fy
  crop="$((w + 40))x$((y + h - top + 40))+$((left - 20))+$((top - 20))"
  import -window root -crop "$crop" "$out/$4.png"
  echo "== $out/$4.png: \"$3\""
}
# The centre of an element of a dialog's skin section (its <dst> when it has
# one), from the channel panel's top-left corner: "x y".
dialog_point() {  # section element
  awk -v section="$1" -v want="$2" '
    function num(line, name) {
      return match(line, name "=\"-?[0-9]+\"") ? substr(line, RSTART + length(name) + 2, RLENGTH - length(name) - 3) + 0 : 0
    }
    function centre(line) { print ox + num(line, "left") + int(num(line, "width") / 2), oy + num(line, "top") + int(num(line, "height") / 2) }
    $0 ~ "<" section " " { ox = num($0, "left"); oy = num($0, "top"); inside = 1; next }
    inside && $0 ~ "<" want "[ >/]" { if ($0 ~ / left=/) { centre($0); exit } element = 1 }
    element && /<dst / { centre($0); exit }
  ' $skin
}
# A dialog of the open panel: the panel's button that opens it is clicked, a
# screenshot taken, then a click on the dialog's element that closes it.
# (Clicked again when nothing came: Wine without a window manager drops the
# click that activates the panel after another window of ours had the activation.)
run_dialog() {  # panel-button window-name shot section closing-element
  set -- "$@" $(dialog_point channel "$1")
  dialog=
  for _ in 1 2; do
    xdotool mousemove $((fx + $6)) $((fy + $7)) sleep 0.3 click 1
    for _ in $(seq 1 16); do
      dialog=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -1)
      [ -n "$dialog" ] && break 2
      sleep 0.25
    done
  done
  [ -n "$dialog" ] || { import -window root "$out/failed.png"; echo "demo: no $2 dialog came (the screen: $out/failed.png)" >&2; return 1; }
  xdotool mousemove $((x - 60)) $((y - 60)) sleep 1
  import -window root -crop "$crop" "$out/$3.png"
  echo "== $out/$3.png"
  set -- $(dialog_point "$4" "$5")
  xdotool mousemove $((fx + $1)) $((fy + $2)) sleep 0.3 click 1
  for _ in $(seq 1 16); do
    xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1 || { sleep 0.5; return 0; }
    sleep 0.25
  done
  import -window root "$out/failed.png"
  echo "demo: the $2 dialog did not close on its $5 (the screen: $out/failed.png)" >&2
  return 1
}
# The centre of thumbnail $1 of the strip, from the panel's top-left corner: "x y".
thumbnail() {
  sl=$(attr '<candidates ' left); st=$(attr '<candidates ' top)
  sw=$(attr '<candidates ' width); sh=$(attr '<candidates ' height)
  tw=$(attr '<candidates ' thumbwidth); th=$(attr '<candidates ' thumbheight); gap=$(attr '<candidates ' gap)
  n=$(( (sw - 6 + gap) / (tw + gap) ))
  [ $n -gt 3 ] && n=3  # the row of the three thumbnails a sentence asks for
  used=$(( n * tw + (n - 1) * gap ))
  echo $(( sl + (sw - used) / 2 + $1 * (tw + gap) + tw / 2 )) $(( st + (sh - th) / 2 + th / 2 ))
}
run_channel yu YU "$chat" channel-chat
if grep -q '<candidates ' $skin; then
  set -- $(thumbnail 1)
  xdotool mousemove $((fx + $1)) $((fy + $2)) sleep 0.3 click 1
  sleep 1
  xdotool mousemove $((x - 60)) $((y - 60)) sleep 1
  import -window root -crop "$crop" "$out/channel-chat-chosen.png"
  echo "== $out/channel-chat-chosen.png: the second thumbnail chosen"
fi
run_channel li LI "$gift" channel-gift
run_dialog bnextxt 替换文字 replace-text extxtdialog close
run_dialog bncopy 复制设置 copy-settings copydialog btnqd
xdotool mousemove $((x + 5)) $((y + 5))
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
