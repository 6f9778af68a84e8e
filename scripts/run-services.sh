# Sourced by scripts/run.sh: starts the stand-in picture service and update server on loopback
# (the program's default service address) unless one already answers there,
# and stops it when the run ends. The stand-in is a native program.
ZUNPA_SERVICE_PORT=${ZUNPA_SERVICE_PORT:-8790}
if ! curl -s -o /dev/null "http://127.0.0.1:$ZUNPA_SERVICE_PORT/stats"; then
  if [ ! -x build/native/dist/zunpa-services ] || [ ! -x build/native/dist/zunpa-publish ]; then
    cmake --preset native >/dev/null && cmake --build --preset native --target zunpa-services zunpa-publish
  fi
  mkdir -p build/native/services
  # The update server's release: this build's program folder, signed with the development key.
  build/native/dist/zunpa-publish --no-installer --program build/win64/dist --release build/native/update-release \
    --key build/update-dev-key.pem --main "${ZUNPA_RELEASE_MAIN:-2.2.0.0.1}" \
    --chat "${ZUNPA_RELEASE_CHAT:-1.0.0.0.1}" --gift "${ZUNPA_RELEASE_GIFT:-1.0.0.0.1}" >/dev/null
  build/native/dist/zunpa-services --port "$ZUNPA_SERVICE_PORT" --dir build/native/services \
    --release build/native/update-release --innet-port "${ZUNPA_UPDATE_TEST_PORT:-8789}" \
    >build/native/services.out 2>&1 &
  ZUNPA_SERVICES_PID=$!
  trap 'kill $ZUNPA_SERVICES_PID 2>/dev/null; zunpa_wine_down' EXIT INT TERM
  for _ in $(seq 1 100); do
    curl -s -o /dev/null "http://127.0.0.1:$ZUNPA_SERVICE_PORT/stats" && break
    sleep 0.2
  done
  echo "== stand-in picture service on 127.0.0.1:$ZUNPA_SERVICE_PORT (log build/native/services/requests.log)"
fi
