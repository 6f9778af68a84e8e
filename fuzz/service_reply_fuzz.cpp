// Arbitrary service replies and sentences through the road of a picture gift
// request: reply check, split, first address, file naming; and the trimming of
// sentences. Nothing may read out of bounds, and a Done state always has its file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "service/blend_request.h"
#include "service/sentence_check.h"

namespace {

// Every Post succeeds and answers with the whole fuzz input, so each request step sees the same
// bytes.
class ReplyConnection : public HttpConnection {
 public:
  std::string reply;
  void SetTimeouts(unsigned, unsigned) override {}
  bool Post(const std::string&, std::string& out, std::string&) override {
    out = reply;
    return true;
  }
};

// Each Connect gives a fresh connection carrying the stored reply, whatever the host and port.
class ReplySession : public HttpSession {
 public:
  explicit ReplySession(const std::string& reply) : reply_(reply) {}
  void SetConnectTimeout(unsigned) override {}
  std::unique_ptr<HttpConnection> Connect(const std::string&, int) override {
    auto c = std::make_unique<ReplyConnection>();
    c->reply = reply_;
    return c;
  }

 private:
  std::string reply_;
};

// Fixed answers: retrieval id 20001, kind 0, keywords "a;" and no masking, so the request path
// runs without a tag library.
class FixedLookup : public SentenceLookup {
 public:
  int Retrieval(std::string&, int) override { return 20001; }
  int ResultKind() const override { return 0; }
  std::string Keywords() const override { return "a;"; }
  void MaskBannedPhrases(std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string sentence = TrimSentence(input);
  // Trimming may only shorten the input, never lengthen it.
  if (sentence.size() > input.size()) std::abort();

  FixedLookup lookup;
  ClientValues values;
  values.tempFolder = "T/";
  // The parity of the input length picks LIWU or TUYU, so both kinds of request are exercised.
  BlendRequest request(size % 2 ? LIWU : TUYU, values, &lookup);
  request.SetSessionFactory([&input] { return std::make_unique<ReplySession>(input); });
  // The download succeeds for any non-empty address and file name, without network access.
  request.SetDownloader([](const std::string& address, const std::string& file, unsigned, std::string&) {
    return !address.empty() && !file.empty();
  });
  request.SetupEndpoints(ServiceAddresses{});
  // A Done request must name exactly one file. Its address must hold no ';', so only one address
  // was taken from the split reply. The file name from position 2 on must hold none of ? * " < > |
  // :.
  if (request.Post("x") == Done) {
    if (request.DownloadedFiles().size() != 1) std::abort();
    if (request.DownloadedAddresses()[0].find(';') != std::string::npos) std::abort();
    if (request.DownloadedFiles()[0].find_first_of("?*\"<>|:", 2) != std::string::npos) std::abort();
  }
  return 0;
}
