#!/bin/sh
# One command makes a release: zunpa-publish on a build's program folder gives
# the three signed update packages and the installer, all of one version.
# Usage: publish_release.sh NATIVE_DIST PROGRAM_DIR KEY RELEASE_DIR
set -e
native=$1 program=$2 key=$3 release=$4
for tool in zunpa-publish zunpa-cli; do
  [ -x "$native/$tool" ] || { echo "missing $native/$tool: build the native preset first" >&2; exit 1; }
done
rm -rf "$release"
"$native/zunpa-publish" --program "$program" --release "$release" --key "$key" \
  --main 2.2.0.0.9 --chat 1.0.0.0.8 --gift 1.0.0.0.7
setup="$release/zunpa-setup-2.2.0.0.9-win64.exe"
[ -s "$setup" ] || { echo "no installer $setup" >&2; exit 1; }
# The installer carries the release's version (its version resource, UTF-16).
strings -e l "$setup" | grep -q -x '2\.2\.0\.0\.9' || { echo "installer without version 2.2.0.0.9" >&2; exit 1; }
# Each package verifies as the updater checks it, with the key's public half.
openssl ec -in "$key" -pubout -out "$release/public.pem" 2>/dev/null
for package in "ZP 2.2.0.0.9" "GT 1.0.0.0.8" "GP 1.0.0.0.7"; do
  set -- $package
  [ "$(cat "$release/$1.version")" = "$2" ] || { echo "$1.version is not $2" >&2; exit 1; }
  "$native/zunpa-cli" package verify "$release/$1.zip" "$release/$1.zip.sig2" "$1" "$2" --key "$release/public.pem"
done
echo "release complete"
