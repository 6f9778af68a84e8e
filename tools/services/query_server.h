// An HTTP server that takes request targets whose query holds more than one
// "?" ("/TextBlender?t=在吗?&..."): "?" is a legal query character, but
// cpp-httplib refuses such a request line with 400. Each request line reaches
// it with the later "?" escaped, and the handlers see the target as sent.
#pragma once

#include <httplib.h>

#include <string>

namespace services {

class QueryServer : public httplib::Server {
 private:
  bool process_and_close_socket(socket_t sock) override;
};

// The request line with every "?" after the first one of its target escaped
// as "%3F" (unchanged when there is none).
std::string EscapeLaterQuestionMarks(const std::string& requestLine);

}  // namespace services
