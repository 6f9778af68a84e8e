// The road of a sentence against the stand-in service on loopback, through the
// platform's own transport (libcurl natively, WinInet under Wine). The
// stand-in's request log shows the bytes that arrived.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/identity.h"
#include "core/service_fakes.h"
#include "service/blend_request.h"
#include "service/encoding.h"

namespace {

const std::string kData = ZUNPA_STANDIN_DATA;
// Expected in both the n and pw parameters of every blend request.
const std::string kClient = Base64Encode("ruvopc");

std::string Address(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

// A folder of the running test's own: the tests run at the same time and
// every panel numbers its pictures from 1.
std::string TempFolder() {
  // The current test's name makes the folder unique per test, and repeated calls in one test
  // return the same folder, which is how the tests build expected file names.
  std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "zunpa_service_road" /
                                 testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  // Appending an empty element adds a trailing separator, so file names can be concatenated
  // directly.
  return (folder / "").string();
}

// True when the stand-in logged exactly this request line.
bool Logged(const std::string& line) {
  std::string log = fakes::ReadAll(kData + "/requests.log");
  // Only a whole line counts: it must follow a newline or start the log, and be followed by a
  // newline. A request whose line merely begins with the expected text does not match.
  return log.find("\n" + line + "\n") != std::string::npos || log.compare(0, line.size() + 1, line + "\n") == 0;
}

// Compares the first 8 bytes with the standard PNG signature; a missing or shorter file does not
// match.
bool IsPng(const std::string& path) { return fakes::ReadAll(path).compare(0, 8, "\x89PNG\r\n\x1A\n") == 0; }

struct Road {
  fakes::Lookup lookup;
  std::vector<std::string> boxes;
  std::unique_ptr<BlendRequest> request;

  Road(Channel channel, ClientValues values = Values(), int port = ZUNPA_STANDIN_PORT) {
    // The first number is sent as tid. A non-empty tag text is sent as tag without its final
    // semicolon, e.g. "good;day;" arrives as tag=good;day. An empty tag text sends no tag
    // parameter.
    lookup.table["hello"] = {10001, 0, "hello;"};
    lookup.table["good day"] = {10002, 0, "good;day;"};
    lookup.table["tired silent"] = {10003, 1, ""};
    lookup.table["cake for you"] = {20001, 0, "cake;"};
    lookup.table["unknown template"] = {10999, 0, ""};
    lookup.table["在吗?"] = {10001, 0, ""};
    lookup.table["what? why?"] = {10002, 0, ""};
    // lookup is declared before request, so it is built first and destroyed last, and the pointer
    // stays valid for the request's whole life.
    request = std::make_unique<BlendRequest>(channel, std::move(values), &lookup);
    // The lambda captures this, so failure boxes go to this Road's boxes; every Road here is used
    // in place and never copied.
    request->SetFailureBox([this](const std::string& text) { boxes.push_back(text); });
    ServiceAddresses a = DefaultServiceAddresses();
    // Both the blend service and the usage server point at the same port, so one unreachable port
    // fails both.
    a.blendService = a.usageServer = Address(port);
    request->SetupEndpoints(a);
  }
  static ClientValues Values() {
    ClientValues v;
    v.tempFolder = TempFolder();
    // Contains '+' and '/' so that the tests can tell an escaped machine id from an unescaped one.
    v.machineId = "Ab+c/d==";
    v.partner = "1000";
    v.cipherKey = DefaultCipherKey();
    return v;
  }
};

TEST(ServiceRoad, ChatRequestsArriveAsSentAndThePictureIsDownloaded) {
  Road road(TUYU);
  ASSERT_EQ(road.request->Post("Hello"), Done) << road.request->LastReply();
  // "Hello" is looked up and sent as "hello", and the machine id goes unescaped as c=Ab+c/d==.
  EXPECT_TRUE(Logged("POST /TextBlender?t=hello&n=" + kClient + "&pw=" + kClient +
                     "&sr=0&tid=10001&tag=hello&s=2&p=1000&c=Ab+c/d=="));
  ASSERT_EQ(road.request->DownloadedFiles().size(), 1u);
  const std::string file = road.request->DownloadedFiles()[0];
  // Pictures are numbered from 1 per request object and land in tempFolder as <number>-YU.png on
  // this channel.
  EXPECT_EQ(file, TempFolder() + "1-YU.png");
  EXPECT_TRUE(IsPng(file));

  ASSERT_EQ(road.request->Post("good day"), Done);
  EXPECT_TRUE(Logged("POST /TextBlender?t=good+day&n=" + kClient + "&pw=" + kClient +
                     "&sr=0&tid=10002&tag=good;day&s=2&p=1000&c=Ab+c/d=="));
  // The second post's picture is numbered 2, and DownloadedFiles then holds that picture first.
  EXPECT_EQ(road.request->DownloadedFiles()[0], TempFolder() + "2-YU.png");
  EXPECT_TRUE(road.boxes.empty());
}

TEST(ServiceRoad, SentencesWithQuestionMarksArriveAsSent) {
  Road road(TUYU);
  ASSERT_EQ(road.request->Post("在吗?"), Done) << road.request->LastReply();
  // The Chinese characters arrive percent-encoded as UTF-8 bytes, while '?' is sent as it is.
  EXPECT_TRUE(Logged("POST /TextBlender?t=%E5%9C%A8%E5%90%97?&n=" + kClient + "&pw=" + kClient +
                     "&sr=0&tid=10001&s=2&p=1000&c=Ab+c/d=="));
  ASSERT_EQ(road.request->Post("what? why?"), Done) << road.request->LastReply();
  // Spaces become '+' and the question marks stay unescaped.
  EXPECT_TRUE(Logged("POST /TextBlender?t=what?+why?&n=" + kClient + "&pw=" + kClient +
                     "&sr=0&tid=10002&s=2&p=1000&c=Ab+c/d=="));
  EXPECT_TRUE(IsPng(road.request->DownloadedFiles().at(0)));
}

TEST(ServiceRoad, AGarbagePictureFailsAndLeavesNoFile) {
  fakes::ScopedLog log(TempFolder() + "garbage_log.txt");
  Road road(TUYU, Road::Values(), ZUNPA_STANDIN_GARBAGE_PORT);
  EXPECT_EQ(road.request->Post("hello"), Failed);
  // The reply still holds an address, not "exception", so only the download failed.
  EXPECT_EQ(road.request->LastReply().compare(0, 4, "http"), 0) << road.request->LastReply();
  EXPECT_TRUE(road.request->DownloadedFiles().empty());
  EXPECT_FALSE(std::filesystem::exists(TempFolder() + "1-YU.png"));
  EXPECT_NE(log.Text().find("------DownLoadFile    下载融和结果失败"), std::string::npos);
  // A failed download shows no failure box.
  EXPECT_TRUE(road.boxes.empty());
}

TEST(ServiceRoad, SilentModeEscapesTheMachineId) {
  ClientValues v = Road::Values();
  // Silent mode sends sr=1 and escapes the machine id's '+' as %2B, while '/' and '=' stay as they
  // are.
  v.silent = true;
  Road road(TUYU, v);
  ASSERT_EQ(road.request->Post("tired silent"), Done);
  EXPECT_TRUE(Logged("POST /TextBlender?t=tired+silent&n=" + kClient + "&pw=" + kClient +
                     "&sr=1&tid=10003&s=2&p=1000&c=Ab%2Bc/d=="));
}

TEST(ServiceRoad, GiftReplySetsTheTemplateAndReuseSendsIt) {
  Road road(LIWU);
  ASSERT_EQ(road.request->Post("cake for you"), Done) << road.request->LastReply();
  EXPECT_TRUE(Logged("POST /TextBlenderTuLi?t=cake+for+you&n=" + kClient + "&pw=" + kClient +
                     "&sr=0&tag=cake&tid=20001&rt=2&s=2&p=1000&c=Ab+c/d=="));
  EXPECT_EQ(road.request->SavedTemplateId(), "20001");
  EXPECT_EQ(road.request->MaximumLength(), "16");  // the template's capacity
  EXPECT_TRUE(IsPng(road.request->DownloadedFiles().at(0)));
  // With reuse, rt changes from 2 to 1 and the previous reply's tag and tid are sent again,
  // although "new wish" has no entry in the table.
  road.request->SetReuse(true);
  ASSERT_EQ(road.request->Post("new wish"), Done);
  EXPECT_TRUE(Logged("POST /TextBlenderTuLi?t=new+wish&n=" + kClient + "&pw=" + kClient +
                     "&sr=0&tag=cake&tid=20001&rt=1&s=2&p=1000&c=Ab+c/d=="));
}

TEST(ServiceRoad, ErrorRepliesAndHtmlPagesBecomeException) {
  fakes::ScopedLog log(TempFolder() + "road_log.txt");
  Road road(TUYU);
  EXPECT_EQ(road.request->Post("unknown template"), Failed);
  EXPECT_EQ(road.request->LastReply(), "exception");
  EXPECT_NE(log.Text().find("------发送请求返回错误，错误码 ERR unknown template"), std::string::npos);

  // Uses the same captured log, so the second check finds the HTML failure's entry.
  Road html(TUYU, Road::Values(), ZUNPA_STANDIN_HTML_PORT);
  EXPECT_EQ(html.request->Post("hello"), Failed);
  EXPECT_NE(log.Text().find("------发送请求返回错误，错误码 exception"), std::string::npos);
  EXPECT_TRUE(road.boxes.empty());
  EXPECT_TRUE(html.boxes.empty());
}

TEST(ServiceRoad, ServiceDownGivesExceptionAndOneBox) {
  Road road(TUYU, Road::Values(), 9);  // nothing listens on the discard port
  EXPECT_EQ(road.request->Post("hello"), Failed);
  EXPECT_EQ(road.request->LastReply(), "exception");
  // The failed post shows exactly one box.
  EXPECT_EQ(road.boxes.size(), 1u);
  EXPECT_EQ(road.request->SendUsageReport(), "exception");
  EXPECT_EQ(road.boxes.size(), 1u);  // the usage report fails silently
}

TEST(ServiceRoad, UsageReportCarriesThePlainMachineId) {
  const std::string plain = "001A2B3C4D5E" + std::to_string(std::rand() % 100000);
  ClientValues v = Road::Values();
  v.machineId = EncipherMachineId(plain, v.cipherKey);
  // With jiami set, the usage report carries the deciphered plain id, while the blend request
  // sends the enciphered value unchanged.
  v.jiami = "TRUE";
  Road road(TUYU, v);
  EXPECT_EQ(road.request->SendUsageReport(), "OK");
  EXPECT_TRUE(Logged("POST /RecUsed?t=2&p=1000&c=" + plain));
  ASSERT_EQ(road.request->Post("hello"), Done);
  EXPECT_TRUE(Logged("POST /TextBlender?t=hello&n=" + kClient + "&pw=" + kClient +
                     "&sr=0&tid=10001&tag=hello&s=2&p=1000&c=" + v.machineId));
}

TEST(ServiceRoad, TricklingDownloadIsAbortedAtTheTimeLimit) {
  std::string file = TempFolder() + "trickle.png";
  std::string error;
  // The trickle endpoint cannot deliver within 1000 ms. The retry below into the same path shows
  // that the failed attempt left nothing in the way.
  EXPECT_FALSE(DownloadToFile(Address(ZUNPA_STANDIN_PORT) + "trickle/10001.png", file, 1000, error));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(DownloadToFile(Address(ZUNPA_STANDIN_PORT) + "templates/10001.png", file, 30000, error)) << error;
  EXPECT_TRUE(IsPng(file));
  std::remove(file.c_str());
}

// A server that sends the first bytes and then nothing: no progress arrives,
// yet the time limit and the stop still end the download at once.
TEST(ServiceRoad, StalledDownloadEndsAtTheTimeLimitAndAtTheStop) {
  const std::string address = Address(ZUNPA_STANDIN_PORT) + "stall/10001.png";
  std::string file = TempFolder() + "stall.png";
  for (bool byStop : {false, true}) {
    SCOPED_TRACE(byStop ? "stop" : "time limit");
    std::atomic<bool> stop{false};
    // Only the stop iteration sets stop, after 800 ms. Its time limit of 30000 ms means only the
    // stop can end it within 3 s.
    std::thread stopper([&] {
      if (!byStop) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      stop = true;
    });
    std::string error;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(DownloadToFile(address, file, byStop ? 30000 : 1000, error, &stop));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    // Joined before the checks because the thread refers to the loop's own stop flag.
    stopper.join();
    EXPECT_LT(took.count(), 3000) << error;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// The session's downloads, as the picture download and the updater use them:
// what arrives is the whole file with its progress told, and each limit ends
// a download in time with the reason, leaving no file behind.
TEST(ServiceRoad, SessionDownloadsKeepTheirLimits) {
  const std::string templates = Address(ZUNPA_STANDIN_PORT) + "templates/10001.png";
  const std::string file = TempFolder() + "fetched.png";
  std::atomic<bool> stop{false};
  struct Case {
    const char* name;
    std::string address;
    FetchLimits limits;
    FetchEnd end;
  };
  // Each FetchLimits sets a single limit and leaves the others at their defaults, so each case
  // isolates one reason for ending.
  FetchLimits tooLarge, stalled, late, stopped;
  tooLarge.maxBytes = 100;
  stalled.stallMs = 800;
  late.deadlineMs = 800;
  stopped.cancel = &stop;
  const std::string stall = Address(ZUNPA_STANDIN_PORT) + "stall/10001.png";
  const Case cases[] = {
      {"larger than the size limit", templates, tooLarge, FetchEnd::TooLarge},
      {"no bytes for the stall limit", stall, stalled, FetchEnd::Stalled},
      {"trickling past the deadline", Address(ZUNPA_STANDIN_PORT) + "trickle/10001.png", late, FetchEnd::Late},
      {"stopped by its owner", stall, stopped, FetchEnd::Cancelled},
      {"an HTTP error status", Address(ZUNPA_STANDIN_PORT) + "templates/missing.png", FetchLimits{}, FetchEnd::Failed},
      {"closed before the announced end", Address(ZUNPA_STANDIN_PORT) + "cut/10001.png", FetchLimits{},
       FetchEnd::Failed},
  };
  std::unique_ptr<HttpSession> session = CreateHttpSession();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is shared by all cases, so it is reset before each one; only the cancel case sets
    // it, after 500 ms.
    stop = false;
    std::thread stopper([&] {
      if (!c.limits.cancel) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      stop = true;
    });
    std::string error;
    const auto begin = std::chrono::steady_clock::now();
    FetchEnd end = session->Fetch(c.address, file, c.limits, error);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    stopper.join();
    // Cast to int so that gtest prints the enum values as numbers.
    EXPECT_EQ(static_cast<int>(end), static_cast<int>(c.end)) << error;
    // Every ending other than Done must come with a reason in error.
    EXPECT_FALSE(error.empty());
    EXPECT_LT(took.count(), 3000) << error;
    EXPECT_FALSE(std::filesystem::exists(file));
  }

  uint64_t received = 0, total = 0;
  int reports = 0;
  FetchLimits watched;
  // A 10 MiB limit is far above the template's size, so the size limit does not end this download.
  watched.maxBytes = 10 * 1024 * 1024;
  watched.progress = [&](uint64_t r, uint64_t t) {
    EXPECT_GE(r, received) << "the count never goes back";
    // The last report must equal the file size in both numbers, so the final call gives the full
    // count and a known total.
    received = r, total = t, ++reports;
  };
  std::string error;
  ASSERT_EQ(static_cast<int>(session->Fetch(templates, file, watched, error)), static_cast<int>(FetchEnd::Done)) << error;
  EXPECT_TRUE(IsPng(file));
  const uint64_t size = std::filesystem::file_size(file);
  EXPECT_GT(reports, 0);
  EXPECT_EQ(received, size);
  EXPECT_EQ(total, size);
  std::remove(file.c_str());
}

TEST(ServiceRoad, PanelsRunAtTheSameTime) {
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&done, i] {
      ClientValues v = Road::Values();
      // Worker 1's first picture becomes <folder>p1-1-... instead of 1-..., so the four workers in
      // one test folder never overwrite each other.
      v.tempFolder += "p" + std::to_string(i) + "-";
      // Odd workers use the gift channel with "cake for you" and even ones the chat channel with
      // "hello", both of which have table entries.
      Road road(i % 2 ? LIWU : TUYU, v);
      if (road.request->Post(i % 2 ? "cake for you" : "hello") == Done) ++done;
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(done, 4);
}

}  // namespace
