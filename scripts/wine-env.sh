# Sourced by the run and test scripts: a private Wine prefix in the win64 build
# folder, a persistent wineserver and a private Xvfb display.
#   . scripts/wine-env.sh <build dir>    then    zunpa_wine_up / zunpa_wine_down
ZUNPA_BUILD=${1:-build/win64}
export WINEPREFIX="$(cd "$ZUNPA_BUILD" && pwd)/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

zunpa_wine_up() {
  # A private X display unless one is given.
  if [ -z "$ZUNPA_KEEP_DISPLAY" ] || [ -z "$DISPLAY" ]; then
    zunpa_new_display
    export DISPLAY=$zunpa_display
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix in $WINEPREFIX"
    LANG=zh_CN.UTF-8 $WINE wineboot -i >/dev/null 2>&1 || true
    $WINESERVER -w
    zunpa_wine_fonts
    zunpa_wine_settings
  fi
  zunpa_wine_desktops
  $WINESERVER -p
  $WINE cmd /c exit >/dev/null 2>&1 || true   # the server is up and the prefix current
}

# Starts Xvfb (with a compositor, for true alpha) on the first free display
# number and names it in $zunpa_display.
zunpa_new_display() {
  for n in $(seq 90 140); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    ZUNPA_X_PIDS="$ZUNPA_X_PIDS $!"
    break
  done
  zunpa_display=:$n
  for i in $(seq 1 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  xcompmgr -d "$zunpa_display" >/dev/null 2>&1 &
  ZUNPA_X_PIDS="$ZUNPA_X_PIDS $!"
}

# Further desktops for the window tests, which ctest runs side by side, one
# on each (tests/desktops.json): desktop N is a copy of the prefix in
# "<prefix>-N" with a wineserver of its own, on a display of its own named in
# ZUNPA_DESKTOP<N>_DISPLAY. ZUNPA_DESKTOPS=1 keeps the one desktop.
zunpa_wine_desktops() {
  for n in $(seq 2 "${ZUNPA_DESKTOPS:-2}"); do
    d=$((n - 1))
    prefix="$WINEPREFIX-$d"
    if [ ! -f "$prefix/system.reg" ]; then
      $WINESERVER -w   # the registry written out before the copy
      rm -rf "$prefix"
      cp -a "$WINEPREFIX" "$prefix"
    fi
    zunpa_new_display
    export ZUNPA_DESKTOP${d}_DISPLAY=$zunpa_display
    WINEPREFIX="$prefix" $WINESERVER -p
    WINEPREFIX="$prefix" DISPLAY=$zunpa_display $WINE cmd /c exit >/dev/null 2>&1 || true
    ZUNPA_DESKTOP_PREFIXES="$ZUNPA_DESKTOP_PREFIXES $prefix"
  done
}

# Chinese text in any locale: SimSun maps to WenQuanYi Micro Hei, and the
# standard UI fonts link to it.
zunpa_wine_fonts() {
  for f in "宋体" SimSun "新宋体" NSimSun "微软雅黑" "Microsoft YaHei"; do
    $WINE reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes" /v "$f" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
  done
  for f in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
    $WINE reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink" /v "$f" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null 2>&1
  done
  $WINESERVER -w
}

# No window manager runs on the private display: Wine is told to manage no
# window itself (hiding a managed window otherwise waits 2 s for a window
# manager that never answers), and a crash ends the process at once with its
# backtrace on stderr instead of waiting behind a crash dialog.
zunpa_wine_settings() {
  $WINE reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  $WINE reg add "HKCU\\Software\\Wine\\WineDbg" /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  $WINESERVER -w
}

# The build's program folder as Wine names it, in $dist, with the profile's
# library paths pointing into it (as the installer and the updater write them).
zunpa_register_build_program() {
  dist="Z:$(pwd | tr / '\\')\\build\\win64\\dist\\"
  sh libraries/register-profile.sh "$dist"
}

# A browser view of the private display, on loopback only: x11vnc serves the
# display, websockify serves noVNC's page and bridges it to x11vnc.
# ZUNPA_VIEW_PORT chooses the page's port (default 6080 + display - 90).
zunpa_view_up() {
  n=${DISPLAY#:}
  vnc_port=$((5900 + n))
  web_port=${ZUNPA_VIEW_PORT:-$((6080 + n - 90))}
  x11vnc -display "$DISPLAY" -localhost -rfbport "$vnc_port" -nopw -forever -shared -quiet >/dev/null 2>&1 &
  ZUNPA_X11VNC_PID=$!
  websockify --web /usr/share/novnc "127.0.0.1:$web_port" "127.0.0.1:$vnc_port" >/dev/null 2>&1 &
  ZUNPA_WEBSOCKIFY_PID=$!
  for i in $(seq 1 50); do curl -s -o /dev/null "http://127.0.0.1:$web_port/vnc.html" && break; sleep 0.1; done
  ZUNPA_VIEW_URL="http://127.0.0.1:$web_port/vnc.html?autoconnect=1&resize=scale"
}

zunpa_wine_down() {
  [ -n "$ZUNPA_WEBSOCKIFY_PID" ] && kill "$ZUNPA_WEBSOCKIFY_PID" 2>/dev/null
  [ -n "$ZUNPA_X11VNC_PID" ] && kill "$ZUNPA_X11VNC_PID" 2>/dev/null
  for prefix in "$WINEPREFIX" $ZUNPA_DESKTOP_PREFIXES; do
    WINEPREFIX="$prefix" $WINESERVER -k 2>/dev/null || true
  done
  ZUNPA_DESKTOP_PREFIXES=""
  [ -n "$ZUNPA_X_PIDS" ] && kill $ZUNPA_X_PIDS 2>/dev/null
  ZUNPA_X_PIDS=""
  true
}

# The installed versions, as the installer records them (machine-wide, where only
# administrators write): those of the release the
# local update server publishes from this build (scripts/run-services.sh). At its
# start the program runs zunpaUpdate.exe, which asks that server and finds it current.
zunpa_record_release_versions() {
  for entry in "main ${ZUNPA_RELEASE_MAIN:-2.2.0.0.1}" "tuliao ${ZUNPA_RELEASE_CHAT:-1.0.0.0.1}" \
               "tuli ${ZUNPA_RELEASE_GIFT:-1.0.0.0.1}"; do
    set -- $entry
    $WINE reg add "HKLM\\Software\\RUVO\\zunpaUpdate\\$1" /v version /t REG_SZ /d "$2" /f >/dev/null
    $WINE reg delete "HKLM\\Software\\RUVO\\zunpaUpdate\\$1" /v release /f >/dev/null 2>&1 || true
  done
}
