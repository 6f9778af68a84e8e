#!/bin/sh
# Test fixture of the updater tests: publishes signed release folders from a
# build's program folder with tools/publish and starts the update server on them.
#   release.sh start PUBLISH SERVICES DIST KEY RELEASE PORT INNET_PORT TEST_KEY
#   release.sh stop RELEASE
#
# RELEASE           the current release (served on PORT)
# RELEASE/innet     a copy served by the innet test server (INNET_PORT); tests tamper with it
# RELEASE/old       the same packages signed as older versions
# RELEASE/otherkey  the same packages signed with a key the updater does not know
# RELEASE/testchannel the same packages published for the test servers (their channel and key)
# RELEASE/testkeypublic the same packages signed with the test servers' key for the public channel
set -e
here=$(dirname "$0")
if [ "$1" = stop ]; then
  exec sh "$here/../service/services.sh" stop "$2.standin"
fi
publish=$2 services=$3 dist=$4 key=$5 release=$6 port=$7 innet=$8 testkey=$9
for program in "$publish" "$services"; do
  [ -x "$program" ] || { echo "release.sh: $program is missing (build the native preset first)" >&2; exit 1; }
done
rm -rf "$release"
mkdir -p "$release"
versions="--main 1.0.2.3.4 --chat 1.0.0.0.7 --gift 1.0.0.0.8"
"$publish" --no-installer --program "$dist" --release "$release" --key "$key" $versions --regs "$here/data/update.regs" >/dev/null
"$publish" --no-installer --program "$dist" --release "$release/old" --key "$key" --main 1.0.2.3.1 --chat 1.0.0.0.5 --gift 1.0.0.0.6 \
  --regs "$here/data/update.regs" >/dev/null
openssl ecparam -name prime256v1 -genkey -noout -out "$release/other-key.pem"
"$publish" --no-installer --program "$dist" --release "$release/otherkey" --key "$release/other-key.pem" --any-key \
  $versions --regs "$here/data/update.regs" >/dev/null
"$publish" --no-installer --program "$dist" --release "$release/testchannel" --key "$testkey" --channel test $versions \
  --regs "$here/data/update.regs" >/dev/null
"$publish" --no-installer --program "$dist" --release "$release/testkeypublic" --key "$testkey" --any-key $versions \
  --regs "$here/data/update.regs" >/dev/null
mkdir -p "$release/innet"
cp "$release"/*.zip "$release"/*.sig "$release"/*.sig2 "$release"/*.version "$release/innet/"
exec sh "$here/../service/services.sh" start "$services" "$release.standin" "$port" --release "$release" \
  --innet-port "$innet"
