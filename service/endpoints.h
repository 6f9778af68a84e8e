// Where the requests of a channel panel go: the blending service and the usage
// server, or the test servers in test (innet) mode.
#pragma once

#include <string>

#include "service/blend_query.h"

struct Endpoint {
  std::string host;
  int port = 80;
  std::string path;
};

// The service addresses of the configuration.
struct ServiceAddresses {
  std::string blendService;  // http address, port 80 when it names none
  std::string usageServer;   // http address, port 80 when it names none
  std::string testServer;    // host of both test servers
  bool innet = false;        // test mode: blend port 7007, usage port 8060
  std::string clientName;      // "ruvopc"
  std::string testClientName;  // the test servers' four-letter name
};

// The addresses of this build (loopback stand-in by default).
ServiceAddresses DefaultServiceAddresses();

// Host and port of an http address ("http://host[:port][/...]", the scheme
// optional); false when there is no host.
bool ParseServiceAddress(const std::string& address, std::string& host, int& port);

struct Endpoints {
  Endpoint blend;
  Endpoint usage;
  std::string clientName;
};

Endpoints ResolveEndpoints(const ServiceAddresses& addresses, Channel channel);
