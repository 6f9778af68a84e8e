#!/bin/sh
# Installs what building and testing Zunpa needs on Debian bookworm (root or sudo).
# Safe to run again: only missing packages are installed.
set -e
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
PKGS="cmake ninja-build g++ make pkg-config git
 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64 libz-mingw-w64-dev
 googletest libgtest-dev libbenchmark-dev
 xvfb xcompmgr xdotool xclip x11-utils imagemagick fonts-wqy-microhei fonts-noto-color-emoji locales
 ccache librsvg2-bin libcairo2-dev libpango1.0-dev
 curl libcurl4-openssl-dev libcpp-httplib-dev libpugixml-dev libssl-dev zlib1g-dev nsis"
WINEPKGS="wine wine64"
# "setup.sh view": also the browser view of a private display (scripts/run.sh);
# "setup.sh fuzz": also clang with libFuzzer (scripts/fuzz.sh).
[ "$1" = view ] && PKGS="$PKGS x11vnc novnc websockify"
[ "$1" = fuzz ] && PKGS="$PKGS clang libclang-rt-14-dev"
missing=""
for p in $PKGS $WINEPKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  # Quiet: apt's and dpkg's progress lines go to a log that is shown only when the install fails.
  log=$(mktemp)
  if ! { $SUDO apt-get update -qq && $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
           -o Dpkg::Use-Pty=0 --no-install-recommends $missing; } >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
fi
# Wine needs a glibc zh_CN locale to run with code page 936; the English one
# proves that nothing depends on it.
for loc in zh_CN en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc.utf8\$"; then
    $SUDO localedef -i $loc -f UTF-8 $loc.UTF-8
  fi
done
