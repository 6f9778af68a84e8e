#!/bin/sh
# Writes the paths of the shipped tag libraries into zunpa's registry profile,
# as the updater does after it installed a library package:
#   HKCU\Software\RUVO\zunpa\bin\tuliao  tag, tem   (picture chat, bin\GT\)
#   HKCU\Software\RUVO\zunpa\bin\tuli    tag, tem   (picture gift, bin\GP\)
# Usage (WINEPREFIX set; WINE defaults to wine64):
#   libraries/register-profile.sh 'Z:\work\main\build\win64\dist\'
set -e
folder=${1:?program folder as Windows path, ending with a backslash}
WINE=${WINE:-/usr/lib/wine/wine64}
key='HKCU\Software\RUVO\zunpa'
for pair in 'tuliao GT' 'tuli GP'; do
  set -- $pair
  for file in tag tem; do
    $WINE reg add "$key\\bin\\$1" /v $file /t REG_SZ /d "${folder}bin\\$2\\$file.bin" /f >/dev/null
  done
done
