# Deployment values. Override at configure time, e.g. -DZUNPA_DES_KEY=... ;
# they end up in generated/zunpa_settings.h and in the string table.
set(ZUNPA_DES_KEY "qwmzrdplxhvbn" CACHE STRING "Key of the request parameter cipher (machine id)")
set(ZUNPA_SERVICE_PORT 8790 CACHE STRING "Port of the loopback stand-in services")
# Tests take their loopback ports from this base upwards (base .. base+19), so two
# checkouts can run their tests side by side with different bases.
set(ZUNPA_TEST_PORT_BASE 8791 CACHE STRING "First loopback port of the tests' stand-in services")
set(ZUNPA_SITE_BASE "http://127.0.0.1:${ZUNPA_SERVICE_PORT}" CACHE STRING "Base address of the loopback stand-in")
set(ZUNPA_URL_RINGSONG "${ZUNPA_SITE_BASE}/ring/" CACHE STRING "String 179: ring-song site")
set(ZUNPA_URL_PRODUCT "${ZUNPA_SITE_BASE}/" CACHE STRING "String 180: product web site")
set(ZUNPA_URL_HELP "${ZUNPA_SITE_BASE}/help.html" CACHE STRING "String 181: help page")
set(ZUNPA_URL_MORE "${ZUNPA_SITE_BASE}/more.html" CACHE STRING "String 182: further site of the main menu")
set(ZUNPA_BLEND_SERVICE "${ZUNPA_SITE_BASE}/" CACHE STRING "Picture-blending service base address")
set(ZUNPA_USAGE_SERVER "${ZUNPA_SITE_BASE}/" CACHE STRING "Usage server address (port 80 when it names none)")
set(ZUNPA_TEST_SERVER "127.0.0.1" CACHE STRING "Test server host of the innet mode (ports 7007 and 8060)")
set(ZUNPA_CLIENT_NAME "ruvopc" CACHE STRING "Client name sent to the production service")
set(ZUNPA_TEST_CLIENT_NAME "ruvt" CACHE STRING "Client name sent to the test servers")
set(ZUNPA_DOWNLOAD_LIMIT_MS 30000 CACHE STRING "Time limit of one picture download")
set(ZUNPA_VERSION_TEXT "2.2" CACHE STRING "String 185: program version")

configure_file(${CMAKE_SOURCE_DIR}/cmake/zunpa_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/zunpa_settings.h @ONLY)
set(ZUNPA_SETTING_DEFINITIONS)
