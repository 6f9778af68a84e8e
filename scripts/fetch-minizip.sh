#!/bin/sh
# Fetches Debian's zlib source package (for its minizip unzip reader) into the
# given folder, once. Never committed: the build folders hold it.
#   scripts/fetch-minizip.sh <folder>      leaves <folder>/contrib/minizip/unzip.c
set -e
dest=${1:?destination folder}
[ -f "$dest/contrib/minizip/unzip.c" ] && exit 0
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
list=/etc/apt/sources.list.d/zunpa-deb-src.sources
if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ /etc/apt/sources.list; then
  # Sources of the main archive only (the security mirror answers 404 for them).
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    | $SUDO tee "$list" >/dev/null
  $SUDO apt-get update -qq
fi
work=$(mktemp -d)
(cd "$work" && apt-get source -o APT::Sandbox::User=root --download-only -qq zlib=1:1.2.13.dfsg-1 >/dev/null)
mkdir -p "$dest"
tar -xf "$work"/zlib_1.2.13.dfsg.orig.tar.* -C "$dest" --strip-components=1
rm -rf "$work"
test -f "$dest/contrib/minizip/unzip.c"
