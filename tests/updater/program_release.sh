#!/bin/sh
# Test fixture of the tests that run zunpa.exe and zunpaUpdate.exe together:
# a program folder as installed (with the tests' copy of the updater), releases
# published from it, and the update server serving ROOT/served, which the tests
# fill from the releases.
#   program_release.sh start PUBLISH SERVICES TAGLIBC DIST UPDATER KEY ROOT PORT
#   program_release.sh stop ROOT
#
# ROOT/program    the installed program folder (versions of ROOT/current)
# ROOT/program2   the same with a picture chat library that knows the keyword "升级新词"
# ROOT/current    main 1.0.2.3.4, chat 1.0.0.0.7, gift 1.0.0.0.8
# ROOT/newmain    main 1.0.2.3.5 (with update.regs), libraries as current
# ROOT/newchat    chat 1.0.0.0.9 from program2, the rest as current
# ROOT/damaged    newmain with a damaged archive, signed all the same
# ROOT/otherkey   newmain signed with a key the updater does not know
# ROOT/forcedmain main 1.0.2.4.5 (a forced update), libraries as current
# ROOT/oldchat    chat 1.0.0.0.5, an older release correctly signed, the rest as current
# ROOT/readonly   a program folder nobody can write to (immutable while the fixture lasts)
set -e
here=$(cd "$(dirname "$0")" && pwd)
if [ "$1" = stop ]; then
  chattr -R -i "$2/readonly" 2>/dev/null || true
  exec sh "$here/../service/services.sh" stop "$2/served.standin"
fi
publish=$2 services=$3 taglibc=$4 dist=$5 updater=$6 key=$7 root=$8 port=$9
for program in "$publish" "$services" "$taglibc" "$updater"; do
  [ -x "$program" ] || [ -f "$program" ] || { echo "program_release.sh: $program is missing" >&2; exit 1; }
done
[ -d "$root/readonly" ] && chattr -R -i "$root/readonly" 2>/dev/null
rm -rf "$root"
mkdir -p "$root"
cp -r "$dist" "$root/program"
rm -f "$root/program"/zunpa-cli* "$root/program"/*.txt
cp "$updater" "$root/program/zunpaUpdate.exe"

cp -r "$root/program" "$root/program2"
libraries=$here/../../libraries
sed -e '/^version /a tag 升级新词 1' -e 's/^template 10001 : /template 10001 : 升级新词 /' \
  "$libraries/chat.lib" >"$root/chat2.lib"
"$taglibc" build --catalogue "$libraries/catalogue.tsv" --channel chat "$root/chat2.lib" "$root/program2/bin/GT" >/dev/null

pub() {  # pub RELEASE PROGRAM MAIN CHAT GIFT [options]
  out=$1 from=$2 main=$3 chat=$4 gift=$5
  shift 5
  "$publish" --program "$from" --release "$root/$out" --key "$key" --main "$main" --chat "$chat" --gift "$gift" \
    "$@" >/dev/null
}
pub current "$root/program" 1.0.2.3.4 1.0.0.0.7 1.0.0.0.8
pub newmain "$root/program" 1.0.2.3.5 1.0.0.0.7 1.0.0.0.8 --regs "$here/data/update.regs"
pub newchat "$root/program2" 1.0.2.3.4 1.0.0.0.9 1.0.0.0.8
openssl ecparam -name prime256v1 -genkey -noout -out "$root/other-key.pem"
pub forcedmain "$root/program" 1.0.2.4.5 1.0.0.0.7 1.0.0.0.8 --no-installer
pub oldchat "$root/program" 1.0.2.3.4 1.0.0.0.5 1.0.0.0.8 --no-installer
"$publish" --program "$root/program" --release "$root/otherkey" --key "$root/other-key.pem" --any-key --main 1.0.2.3.5 \
  --chat 1.0.0.0.7 --gift 1.0.0.0.8 >/dev/null
# A damaged archive: 4 KiB in the middle of the compressed data overwritten.
cp -r "$root/newmain" "$root/damaged"
size=$(stat -c %s "$root/damaged/ZP.zip")
head -c 4096 /dev/zero | tr '\0' 'X' | dd of="$root/damaged/ZP.zip" bs=4096 seek=$((size / 8192)) conv=notrunc 2>/dev/null
"$publish" --resign ZP --release "$root/damaged" --key "$key"

cp -r "$root/program" "$root/readonly"
chattr -R +i "$root/readonly" 2>/dev/null || echo "program_release.sh: no read-only folder on this machine" >&2

mkdir -p "$root/served"
cp "$root/current"/* "$root/served/"
exec sh "$here/../service/services.sh" start "$services" "$root/served.standin" "$port" --release "$root/served"
