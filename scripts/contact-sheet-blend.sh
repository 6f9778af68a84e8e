#!/bin/sh
# Everyday sentences through the road of a sentence (zunpa-cli blend) and the
# stand-in service, put side by side on one contact sheet: ten of both channels,
# or the ones given ("chat SENTENCE", "gift SENTENCE"; new templates are checked so).
#   scripts/contact-sheet-blend.sh [OUT.png ["chat SENTENCE" ...]]   (default build/native/contact-sheet-blend.png)
# Needs the native build (cmake --preset native && cmake --build --preset native).
set -e
cd "$(dirname "$0")/.."
out=${1:-build/native/contact-sheet-blend.png}
[ $# -gt 0 ] && shift
if [ $# -eq 0 ]; then
  set -- "chat 今天好累" "chat 早上好，吃了吗" "chat 谢谢你，你真好" "chat 哈哈哈笑死我了" \
    "chat 晚安，明天见" "chat 好久不见，想你了" "chat 别生气啦" "chat 加油，你一定行" \
    "gift 祝你生日快乐" "gift 送你一束鲜花"
fi
dist=build/native/dist
port=${ZUNPA_SERVICE_PORT:-8790}
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "$pid" ] && kill "$pid" 2>/dev/null || true' EXIT INT TERM

# Start the stand-in unless one already answers on the port.
pid=""
if ! curl -s -o /dev/null "http://127.0.0.1:$port/stats"; then
  "$dist/zunpa-services" --port "$port" --dir "$work/services" >"$work/services.out" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$port/stats" && break; sleep 0.2; done
fi

n=0
for channel_sentence in "$@"; do
  channel=${channel_sentence%% *}
  sentence=${channel_sentence#* }
  n=$((n + 1))
  picture=$("$dist/zunpa-cli" blend --channel "$channel" --service "http://127.0.0.1:$port/" \
    --temp "$work/pictures" "$sentence" | sed -n 's/^picture: //p')
  [ -n "$picture" ] || { echo "contact-sheet-blend: no picture for $sentence" >&2; exit 1; }
  cp "$picture" "$work/$(printf %02d $n).png"
done
montage "$work"/[0-9][0-9].png -tile 5x$(((n + 4) / 5)) -geometry 400x400+6+6 -background '#f4f4f4' "$out"
echo "$out"
