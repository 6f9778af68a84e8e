# Sourced by scripts/run.sh: starts the stand-in picture service on loopback
# (the program's default service address) unless one already answers there,
# and stops it when the run ends. The stand-in is a native program.
ZUNPA_SERVICE_PORT=${ZUNPA_SERVICE_PORT:-8790}
if ! curl -s -o /dev/null "http://127.0.0.1:$ZUNPA_SERVICE_PORT/stats"; then
  if [ ! -x build/native/dist/zunpa-services ]; then
    cmake --preset native >/dev/null && cmake --build --preset native --target zunpa-services
  fi
  mkdir -p build/native/services
  build/native/dist/zunpa-services --port "$ZUNPA_SERVICE_PORT" --dir build/native/services \
    >build/native/services.out 2>&1 &
  ZUNPA_SERVICES_PID=$!
  trap 'kill $ZUNPA_SERVICES_PID 2>/dev/null; zunpa_wine_down' EXIT INT TERM
  for _ in $(seq 1 100); do
    curl -s -o /dev/null "http://127.0.0.1:$ZUNPA_SERVICE_PORT/stats" && break
    sleep 0.2
  done
  echo "== stand-in picture service on 127.0.0.1:$ZUNPA_SERVICE_PORT (log build/native/services/requests.log)"
fi
