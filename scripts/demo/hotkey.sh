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

# Type the sentence into the chat input (a harmless key first: the first typed
# character can be lost otherwise), then press the picture hotkey.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowfocus --sync "$window"
xdotool mousemove $((X + 100)) $((Y + 130)) sleep 0.2 click 1 sleep 0.3
xdotool key End sleep 0.2 type --delay 120 "$sentence"
sleep 0.5
xdotool key ctrl+q
for _ in $(seq 1 150); do
  grep -q '^WM_PASTE ' "$chat/record.txt" 2>/dev/null && break
  sleep 0.2
done
if ! grep -q '^WM_PASTE ' "$chat/record.txt" 2>/dev/null; then
  import -window root "$out/hotkey-failed.png"
  echo "demo: no paste reached the chat window (screen: $out/hotkey-failed.png); it received:" >&2
  cat "$chat/record.txt" >&2
  exit 1
fi
sleep 1.5
import -window root -crop 980x680+90+100 "$out/hotkey.png"
echo "== $out/hotkey.png: \"$sentence\", Ctrl+Q; the chat input received:"
cat "$chat/record.txt"
kill $pid $messenger 2>/dev/null || true
wait $pid 2>/dev/null || true
