#!/bin/sh
# The update demo (scripts/demo.sh --update): a copy of this build's program
# folder is installed as version 2.2.0.0.1; tools/publish then publishes newer
# releases of it on the local update server, and Zunpa is started each time:
#   1. a new optional build (2.2.0.0.2): the updater asks whether to restart
#      Zunpa, closes it, installs the package and starts it again;
#   2. a forced version (2.2.0.1.1): Zunpa is closed, the progress window
#      downloads the package, and Zunpa is started again.
# Screenshots in build/demo/update/ (the question box and the progress window
# also in docs/screenshots/). Needs the update server's port (8790) free.
# The demo waits only for states that stay once reached (the updater's log, the
# recorded version, Zunpa's window); windows that may come and go before it
# looks (the progress window, the result box) are shot when seen, never waited for.
set -e
cd "$(dirname "$0")/../.."
[ -x build/win64/dist/zunpaUpdate.exe ] || ./scripts/build.sh win64
[ -x build/native/dist/zunpa-publish ] || ./scripts/build.sh native
. ./scripts/wine-env.sh build/win64
unset ZUNPA_KEEP_DISPLAY
port=${ZUNPA_SERVICE_PORT:-8790}
if curl -s -o /dev/null "http://127.0.0.1:$port/stats"; then
  echo "demo update: port $port is in use (stop scripts/run.sh first)" >&2
  exit 1
fi
demo=$(pwd)/build/demo/update
rm -rf "$demo"
mkdir -p "$demo/shots"
cp -r build/win64/dist "$demo/program"
rm -f "$demo/program"/zunpa-cli* "$demo/program"/*.txt
# A large file in the new releases, so that the download takes long enough to be seen.
head -c 48000000 /dev/urandom >"$demo/padding.bin"

services_pid=
stop_all() {
  [ -n "$services_pid" ] && kill "$services_pid" 2>/dev/null || true
  zunpa_wine_down
}
trap stop_all EXIT INT TERM
zunpa_wine_up

program="Z:$(echo "$demo" | tr / '\\')\\program\\"
sh libraries/register-profile.sh "$program"
# What the installer of 2.2.0.0.1 records (the versions and releases installed);
# the record of an earlier demo (a higher release) is removed first.
$WINE reg delete 'HKLM\Software\RUVO\zunpaUpdate' /f >/dev/null 2>&1 || true
record_version() {  # section version release
  $WINE reg add "HKLM\\Software\\RUVO\\zunpaUpdate\\$1" /v version /t REG_SZ /d "$2" /f >/dev/null
  $WINE reg add "HKLM\\Software\\RUVO\\zunpaUpdate\\$1" /v release /t REG_SZ /d "$3" /f >/dev/null
}
record_version main 2.2.0.0.1 2002000000001
record_version tuliao 1.0.0.0.1 1000000000001
record_version tuli 1.0.0.0.1 1000000000001

publish() {  # main version
  cp -r "$demo/program" "$demo/next"
  cp "$demo/padding.bin" "$demo/next/image/demo-padding.bin"
  build/native/dist/zunpa-publish --program "$demo/next" --release "$demo/release" --key build/update-dev-key.pem \
    --main "$1" --chat 1.0.0.0.1 --gift 1.0.0.0.1
  rm -rf "$demo/next"
}
publish 2.2.0.0.1
mkdir -p "$demo/services"
build/native/dist/zunpa-services --port "$port" --dir "$demo/services" --release "$demo/release" \
  >"$demo/services.out" 2>&1 &
services_pid=$!
for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$port/stats" && break; sleep 0.2; done

window() {  # title [seconds]: the id of a visible X window with that title
  for _ in $(seq 1 $((${2:-60} * 5))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
shoot() {  # window-id name: the window with a margin, from the screen as shown
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 40))+$((X - 20))+$((Y - 20))" "$demo/shots/$2.png"
  echo "   screenshot $demo/shots/$2.png"
}
press() {  # title key: the key in the visible window of that title; pressed again only
  # while that same window is still there (xdotool can report an error for a press
  # that landed, and a window may be remade under Wine between finding and pressing)
  for _ in $(seq 1 20); do
    id=$(window "$1" 10) || return 0
    xdotool key --window "$id" "$2" 2>/dev/null || true
    for _ in $(seq 1 50); do
      xdotool search --onlyvisible --name "" 2>/dev/null | grep -qx "$id" || return 0
      sleep 0.1
    done
  done
}
start_zunpa() {
  (cd "$demo/program" && LANG=zh_CN.UTF-8 $WINE zunpa.exe >/dev/null 2>&1 &)
}
updater_log() { iconv -f GBK -t UTF-8 "$demo/program/zunpaUpdate.txt" 2>/dev/null | tr -d '\r'; }
log() { updater_log | sed -n 's/.*------/   updater: /p'; echo; }
# Waits until the updater's log has the line (it stays there once written).
logged() {  # text seconds
  for _ in $(seq 1 $(($2 * 5))); do
    updater_log | grep -q -- "------$1" && return 0
    sleep 0.2
  done
  echo "demo update: the updater never logged \"$1\"" >&2
  log >&2
  exit 1
}
installed() {  # the updater's recorded main program version
  $WINE reg query 'HKLM\Software\RUVO\zunpaUpdate\main' /v version 2>/dev/null | tr -d '\r' |
    sed -n 's/.*REG_SZ[[:space:]]*//p'
}
expect_installed() {  # version seconds
  for _ in $(seq 1 $(($2 * 5))); do
    [ "$(installed)" = "$1" ] && return 0
    sleep 0.2
  done
  echo "demo update: version $1 was not recorded (have '$(installed)')" >&2
  exit 1
}
zunpa_runs() {  # Zunpa's window is there again (started by the updater)
  window Zunpa 60 >/dev/null || { echo "demo update: Zunpa did not start again" >&2; exit 1; }
  echo "   Zunpa runs again"
}

echo "== 1. Zunpa 2.2.0.0.1 starts; a newer build 2.2.0.0.2 is published"
publish 2.2.0.0.2
start_zunpa
box=$(window "Zunpa升级" 120)
sleep 1
shoot "$box" update-question
press "Zunpa升级" Return   # 是(Y): restart Zunpa now
logged "重启Zunpa成功" 120
expect_installed 2.2.0.0.2 10
zunpa_runs
sleep 3
shoot "$(window Zunpa)" update-restarted
log

echo "== 2. a forced version 2.2.0.1.1 is published; Zunpa is started again"
$WINE taskkill /im zunpa.exe /f >/dev/null 2>&1 || true
# The first run's updater has ended (the restarted Zunpa closes it to put its new file in place).
for _ in $(seq 1 100); do $WINE tasklist 2>/dev/null | grep -qi zunpaUpdate.exe || break; sleep 0.2; done
: >"$demo/program/zunpaUpdate.txt"
publish 2.2.0.1.1
start_zunpa
box=$(window "Zunpa升级" 120)
sleep 1
shoot "$box" update-forced
press "Zunpa升级" Return
# The progress window, while it is there: frames every quarter second of the
# window titled "Zunpa升级" until the updater logs the end of its work (under
# Wine the URL moniker reports its progress in a few large steps, and a fast
# download may be over before the first frame).
n=0
while ! updater_log | grep -q -- "------升级完毕" && [ $n -lt 240 ]; do
  dialog=$(xdotool search --onlyvisible --name "^Zunpa升级\$" 2>/dev/null | head -n 1) || true
  if [ -n "$dialog" ] && shoot "$dialog" "progress-$((n + 1))" >/dev/null 2>&1; then n=$((n + 1)); fi
  sleep 0.25
done
if [ $n -gt 0 ]; then
  cp "$demo/shots/progress-$n.png" "$demo/shots/update-progress.png"
  echo "   screenshot $demo/shots/update-progress.png ($n frames)"
else
  echo "   (the download was over before the progress window could be shot)"
fi
logged "升级完毕" 120
logged "重启Zunpa成功" 60
expect_installed 2.2.0.1.1 10
# The result box, if it is still there: the restarted Zunpa closes the updater soon after.
box=$(window "Zunpa升级" 3) && shoot "$box" update-result && press "Zunpa升级" Return || true
zunpa_runs
log
$WINE taskkill /im zunpa.exe /f >/dev/null 2>&1 || true
cp "$demo/shots/update-question.png" docs/screenshots/
[ -f "$demo/shots/update-progress.png" ] && cp "$demo/shots/update-progress.png" docs/screenshots/
echo "== screenshots in $demo/shots (the question box and the progress window also in docs/screenshots)"
