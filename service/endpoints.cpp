/*
 * Turns the configured service addresses into host, port and path for a channel's blend and usage
 * connections. With innet set, the test server on fixed ports replaces the parsed addresses.
 */
#include "service/endpoints.h"

#include <cstdlib>

#include "zunpa_settings.h"

ServiceAddresses DefaultServiceAddresses() {
  ServiceAddresses a;
  a.blendService = ZUNPA_BLEND_SERVICE;
  a.usageServer = ZUNPA_USAGE_SERVER;
  a.testServer = ZUNPA_TEST_SERVER;
  a.clientName = ZUNPA_CLIENT_NAME;
  a.testClientName = ZUNPA_TEST_CLIENT_NAME;
  return a;
}

bool ParseServiceAddress(const std::string& address, std::string& host, int& port) {
  std::string rest = address;
  size_t scheme = rest.find("://");
  if (scheme != std::string::npos) rest.erase(0, scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  port = 80;
  size_t colon = rest.rfind(':');
  if (colon != std::string::npos) {
    port = std::atoi(rest.c_str() + colon + 1);
    rest.resize(colon);
    if (port <= 0 || port > 65535) return false;
  }
  host = rest;
  return !host.empty();
}

Endpoints ResolveEndpoints(const ServiceAddresses& a, Channel channel) {
  Endpoints e;
  // Only TUYU gets the chat path; every other channel gets the gift path.
  e.blend.path = channel == TUYU ? kBlendPathChat : kBlendPathGift;
  e.usage.path = kUsagePath;
  if (a.innet) {
    e.blend.host = e.usage.host = a.testServer;
    e.blend.port = 7007;
    e.usage.port = 8060;
    e.clientName = a.testClientName;
  } else {
    ParseServiceAddress(a.blendService, e.blend.host, e.blend.port);
    ParseServiceAddress(a.usageServer, e.usage.host, e.usage.port);
    e.clientName = a.clientName;
  }
  return e;
}
