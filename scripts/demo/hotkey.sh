#!/bin/sh
# The picture hotkey, driven by real input: on a private X display a stand-in
# chat window (the test fixture, copied as RTX.exe) and zunpa.exe run under
# Wine against the loopback stand-in service; a sentence is typed into the chat
# input and Ctrl+Q pressed. The chat window's message history lists what its
# input received (the selection of the sentence, and the paste with the
# picture's clipboard formats); the screenshot shows it beside the bar.
#   scripts/demo.sh --hotkey ["今天好累"]
# Screenshot: build/demo/hotkey.png (docs/screenshots/hotkey-paste.png is one of them)
set -e
cd "$(dirname "$0")/../.."
sentence=${1:-今天好累}
. ./scripts/demo-program.sh

# The stand-in messenger under a messenger's name, with an empty chat input.
chat="$WINEPREFIX/drive_c/zunpa-demo"
mkdir -p "$chat"
cp build/win64/tests/fakeim/fake_messenger.exe "$chat/RTX.exe"
rm -f "$chat/record.txt"
LANG=zh_CN.UTF-8 $WINE 'C:\zunpa-demo\RTX.exe' 4 'C:\zunpa-demo\record.txt' "" &
messenger=$!
LANG=zh_CN.UTF-8 $WINE build/win64/dist/zunpa.exe &
pid=$!
xdotool search --sync --onlyvisible --name '^Zunpa$' >/dev/null
window=$(xdotool search --sync --onlyvisible --name 'RTX 会话 - 李四' | head -1)
sleep 1

fail() {  # what went wrong
  import -window root "$out/hotkey-failed.png"
  echo "demo: $1 (screen: $out/hotkey-failed.png); the chat window received:" >&2
  cat "$chat/record.txt" >&2
  exit 1
}
count() { grep -c "$1" "$chat/record.txt" 2>/dev/null || true; }
# Clicks into the chat input until it has the focus (under Wine without a
# window manager the click that activates a window can be dropped).
focus_input() {
  eval "$(xdotool getwindowgeometry --shell "$window")"  # the whole window: its input lies 135 to 195 below its top
  before=$(count '^focus')
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$window" mousemove $((X + 100)) $((Y + 165)) sleep 0.2 click 1 sleep 0.5
    [ "$(count '^focus')" -gt "$before" ] && return 0
  done
  fail "the chat input never took the focus"
}

# Type the sentence into the chat input as Unicode key strokes (xdotool's
# typing of Chinese is unreliable under Wine) and check that it arrived.
focus_input
keys=$(count '^keydown')
xdotool key End sleep 0.2
LANG=zh_CN.UTF-8 $WINE build/win64/tools/zunpa-type.exe "$sentence"
sleep 0.5
[ "$(count '^keydown')" -gt $((keys + 1)) ] || fail "the typed sentence did not reach the chat input"
xdotool key ctrl+q
for _ in $(seq 1 150); do
  grep -q '^WM_PASTE ' "$chat/record.txt" 2>/dev/null && break
  sleep 0.2
done
grep -q '^WM_PASTE ' "$chat/record.txt" 2>/dev/null || fail "no paste reached the chat window"
grep -q '^EM_SETSEL 0 [1-9]' "$chat/record.txt" || fail "the chat input held no sentence when Ctrl+Q came"
sleep 1.5
import -window root -crop 980x680+90+100 "$out/hotkey.png"
echo "== $out/hotkey.png: \"$sentence\", Ctrl+Q; the chat input received:"
cat "$chat/record.txt"

# A press on an empty chat input pastes nothing, and what the user had copied stays.
printf %s "用户复制的文字" | xclip -selection clipboard -i
# (the paste left the focus in the input)
xdotool windowfocus --sync "$window" key ctrl+a sleep 0.2 key BackSpace sleep 0.3
pastes=$(grep -c '^WM_PASTE ' "$chat/record.txt")
copies=$(grep -c '^WM_COPY' "$chat/record.txt")
xdotool key ctrl+q
for _ in $(seq 1 50); do
  [ "$(grep -c '^WM_COPY' "$chat/record.txt")" -gt "$copies" ] && break
  sleep 0.2
done
[ "$(grep -c '^WM_COPY' "$chat/record.txt")" -gt "$copies" ] || fail "the second Ctrl+Q did not reach Zunpa"
sleep 2
[ "$(grep -c '^WM_PASTE ' "$chat/record.txt")" = "$pastes" ] || fail "a press on an empty input pasted a picture"
kept=$(xclip -selection clipboard -o 2>/dev/null || true)
[ "$kept" = "用户复制的文字" ] || fail "the clipboard held \"$kept\" after a press on an empty input"
echo "== Ctrl+Q on an empty chat input: nothing pasted; the clipboard still holds \"$kept\""
kill $pid $messenger 2>/dev/null || true
wait $pid 2>/dev/null || true
