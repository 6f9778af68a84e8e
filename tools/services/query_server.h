// An HTTP server that reads queries as web servers do. "?" is a legal query
// character, but cpp-httplib refuses a request line with more than one
// ("/TextBlender?t=在吗?&..."), and it takes a parameter's value from its last
// "=" instead of its first ("t=1+1=2" would read "2"). Each request line
// reaches it with the later "?" and the later "=" of each parameter escaped,
// and the handlers see the target as sent.
#pragma once

#include <httplib.h>

#include <string>

namespace services {

class QueryServer : public httplib::Server {
 private:
  bool process_and_close_socket(socket_t sock) override;
};

// The request line with every "?" after the first one of its target escaped
// as "%3F" and every "=" after the first one of a query parameter as "%3D"
// (unchanged when there is none).
std::string EscapeQueryForParser(const std::string& requestLine);

}  // namespace services
