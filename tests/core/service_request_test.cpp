// The request layer: reply checks, failures, the single bounded read.
#include <gtest/gtest.h>

#include "core/service_fakes.h"
#include "service/http.h"

namespace {

// Each case pairs a raw reply and a check mode with what CheckReply returns; "exception" stands
// for a rejected reply. Under Url a reply must start with "http" in any case and be longer than
// those four characters, so "http" fails and "https" passes. Under None the text comes back
// unchanged, even when empty. An HTML page is rejected under both modes.
TEST(CheckReply, PrefixAndAngleRules) {
  struct Case {
    std::string reply;
    ReplyCheck check;
    std::string expected;
  } cases[] = {
      {"http://host/files/1.png", ReplyCheck::Url, "http://host/files/1.png"},
      {"HTTP://HOST/1.PNG", ReplyCheck::Url, "HTTP://HOST/1.PNG"},  // prefix compared in lower case
      {"http", ReplyCheck::Url, "exception"},                        // four characters: no prefix
      {"https", ReplyCheck::Url, "https"},
      {"", ReplyCheck::Url, "exception"},
      {"1", ReplyCheck::None, "1"},
      {"1", ReplyCheck::Url, "exception"},
      {"<html><body>500</body></html>", ReplyCheck::None, "exception"},
      {"<html><body>500</body></html>", ReplyCheck::Url, "exception"},
      {"ERR unknown template", ReplyCheck::Url, "exception"},
      {"", ReplyCheck::None, ""},
  };
  // Streaming the reply names the failing case in the message.
  for (const auto& c : cases) EXPECT_EQ(CheckReply(c.reply, c.check), c.expected) << c.reply;
}

// Four rejections go to the log: an error text, an empty reply and an HTML page under Url, then
// the same page under None. The assertions show which of them leave a line.
TEST(CheckReply, LogsTheRejectedReply) {
  fakes::ScopedLog log(testing::TempDir() + "zunpa_service_check_log.txt");
  CheckReply("ERR unknown template", ReplyCheck::Url);
  CheckReply("", ReplyCheck::Url);
  CheckReply("<html>", ReplyCheck::Url);
  CheckReply("<html>", ReplyCheck::None);
  std::string text = log.Text();
  EXPECT_NE(text.find("------发送请求返回错误，错误码 ERR unknown template"), std::string::npos) << text;
  // An empty reply leaves nothing after the prefix, so the line ends with the prefix and then
  // CRLF.
  EXPECT_NE(text.find("------发送请求返回错误，错误码 \r\n"), std::string::npos) << text;  // empty reply
  // The HTML page is logged as the sentinel it became, and only with check Url.
  size_t first = text.find("错误码 exception");
  EXPECT_NE(first, std::string::npos) << text;
  // A second search that starts after the first hit must fail, which proves the None call logged
  // nothing.
  EXPECT_EQ(text.find("错误码 exception", first + 1), std::string::npos) << text;
}

// wire.answer returning false makes every transport call fail; box collects each text SendRequest
// would show instead of displaying it, so the test can count the boxes.
TEST(SendRequest, NetworkFailureShowsTheBoxOnceForUrlAndIsSilentForNone) {
  fakes::ScopedLog log(testing::TempDir() + "zunpa_service_send_log.txt");
  fakes::Wire wire;
  wire.answer = [](const std::string&, std::string&) { return false; };
  fakes::Connection connection(wire);
  std::vector<std::string> boxes;
  auto box = [&boxes](const std::string& text) { boxes.push_back(text); };

  // With ReplyCheck::None a failure returns the sentinel "exception" quietly: no box and nothing
  // in the log.
  EXPECT_EQ(SendRequest(&connection, "/RecUsed?t=2&p=1&c=x", ReplyCheck::None, box), "exception");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(log.Text(), "");

  // With ReplyCheck::Url the same failure shows the network message once and writes a log line
  // that contains "the service is down".
  EXPECT_EQ(SendRequest(&connection, "/TextBlender?t=a", ReplyCheck::Url, box), "exception");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "提交失败，\n请检查您的网络连接!");
  EXPECT_NE(log.Text().find("------SendRequest异常 the service is down"), std::string::npos);

  // A null connection takes the same Url failure path, adding one more box.
  EXPECT_EQ(SendRequest(nullptr, "/TextBlender?t=a", ReplyCheck::Url, box), "exception");
  EXPECT_EQ(boxes.size(), 2u);

  // A transport that throws something other than a standard exception: the same box and log line.
  struct Odd {};
  // The lambda throws a type that does not derive from std::exception; SendRequest still catches
  // it and returns the sentinel.
  wire.answer = [](const std::string&, std::string&) -> bool { throw Odd{}; };
  EXPECT_EQ(SendRequest(&connection, "/TextBlender?t=b", ReplyCheck::Url, box), "exception");
  EXPECT_EQ(boxes.size(), 3u);
  std::string text = log.Text();
  size_t lines = 0;
  // Counts the log lines by moving one character past each hit, so every occurrence is found once.
  for (size_t at = 0; (at = text.find("------SendRequest异常 ", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 3u) << text;  // the down service, the missing connection, the odd exception
  // None stays silent even when the transport throws.
  EXPECT_EQ(SendRequest(&connection, "/RecUsed?t=2", ReplyCheck::None, box), "exception");
  EXPECT_EQ(boxes.size(), 3u);
}

// The reply is cut at its first embedded zero byte, as a C string would be, and is capped at
// kReplyBufferSize bytes. So the 70,007-byte reply below comes back at exactly the buffer size and
// still passes the Url check.
TEST(SendRequest, ReplyEndsAtTheFirstZeroByteAndTheBufferSize) {
  fakes::Wire wire;
  fakes::Connection connection(wire);
  wire.answer = [](const std::string&, std::string& reply) {
    // The explicit length of 19 keeps the "\0junk" tail, which the plain literal constructor would
    // drop at the zero byte.
    reply = std::string("http://a/1.png\0junk", 19);
    return true;
  };
  EXPECT_EQ(SendRequest(&connection, "/x", ReplyCheck::Url, nullptr), "http://a/1.png");
  wire.answer = [](const std::string&, std::string& reply) {
    reply = "http://" + std::string(70000, 'a');
    return true;
  };
  EXPECT_EQ(SendRequest(&connection, "/x", ReplyCheck::Url, nullptr).size(), kReplyBufferSize);
}

}  // namespace
