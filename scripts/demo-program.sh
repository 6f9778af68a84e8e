# Sourced by the demos in scripts/demo/ (from the source folder): builds unless
# ZUNPA_NO_BUILD is set, starts the private X display and Wine, points the
# profile at the build's program folder (libraries, the skin ZUNPA_DEMO_SKIN or
# default, normal style), starts the loopback stand-in services (port
# ZUNPA_SERVICE_PORT, 8790 unless set) and makes the output folder $out.
if [ -z "$ZUNPA_NO_BUILD" ]; then  # set it to use the present build as it is
  ./scripts/setup.sh >/dev/null
  ./scripts/build.sh native win64 >/dev/null
fi
set --  # the sourced environment script reads its own arguments
. ./scripts/wine-env.sh build/win64
unset ZUNPA_KEEP_DISPLAY
trap zunpa_wine_down EXIT INT TERM
zunpa_wine_up
zunpa_register_build_program
zunpa_record_release_versions
demo_skin=${ZUNPA_DEMO_SKIN:-default}
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v path /t REG_SZ /d "${dist}skin\\$demo_skin\\" /f >/dev/null
$WINE reg add 'HKCU\Software\RUVO\zunpa\skin' /v style /t REG_SZ /d NORMAL /f >/dev/null
. ./scripts/run-services.sh
export ZUNPA_SERVICE_ADDRESS="http://127.0.0.1:$ZUNPA_SERVICE_PORT/"  # the program asks the stand-in started here
trap '[ -n "$ZUNPA_SERVICES_PID" ] && kill $ZUNPA_SERVICES_PID 2>/dev/null; zunpa_wine_down' EXIT INT TERM
out=build/demo
mkdir -p $out
