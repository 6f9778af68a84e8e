// The road of one sentence with a recording transport: request texts of both
// channels, reuse, replies, downloads and their names, the usage report, and
// the checks before sending.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/identity.h"
#include "core/service_fakes.h"
#include "service/blend_request.h"
#include "service/encoding.h"
#include "service/sentence_check.h"
#include "service/tag_lookup.h"
#include "taglib/retrieval_clock.h"
#include "core/taglib_fixture.h"

namespace {

const std::string kClient = Base64Encode("ruvopc");  // "cnV2b3Bj"

ServiceAddresses Addresses() {
  ServiceAddresses a;
  a.blendService = "http://blend.example:8080/";
  a.usageServer = "http://usage.example";
  a.testServer = "10.0.0.7";
  a.clientName = "ruvopc";
  a.testClientName = "ruvt";
  return a;
}

// The smallest GIF header the picture check accepts (1 x 1).
const std::string kPicture("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);

// A temp folder of the running test (tests run side by side), "T/" in the records.
std::string TestFolder() {
  std::string folder = testing::TempDir() + "zunpa_road_" + testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  return folder + "/";
}

struct Road {
  fakes::Wire wire;
  fakes::Lookup lookup;
  std::vector<std::string> downloads;  // "address -> file"
  std::vector<std::string> boxes;
  bool downloadOk = true;
  bool writes = true;              // a download that reports done may write nothing
  std::string picture = kPicture;  // what the "downloads" write
  std::string folder;
  std::unique_ptr<BlendRequest> request;

  explicit Road(Channel channel, ClientValues values = Values()) {
    lookup.table["hello"] = {10001, 0, "hello;"};
    lookup.table["good day"] = {10002, 0, "good;day;"};
    lookup.table["a banned word"] = {10003, 2, ""};
    lookup.table["flowers"] = {20001, 0, "flowers;"};
    lookup.table["cake"] = {20002, 1, ";"};
    folder = values.tempFolder;
    request = std::make_unique<BlendRequest>(channel, std::move(values), &lookup);
    request->SetSessionFactory([this] { return std::make_unique<fakes::Session>(wire); });
    request->SetDownloader([this](const std::string& address, const std::string& file, unsigned, std::string&) {
      downloads.push_back(address + " -> T/" + file.substr(folder.size()));
      if (downloadOk && writes) std::ofstream(file, std::ios::binary) << picture;
      return downloadOk;
    });
    request->SetFailureBox([this](const std::string& text) { boxes.push_back(text); });
    request->SetupEndpoints(Addresses());
  }
  static ClientValues Values() {
    ClientValues v;
    v.tempFolder = TestFolder();
    v.machineId = "Ab+c/d==";
    v.partner = "1000";
    v.cipherKey = DefaultCipherKey();
    return v;
  }
  std::string LastSent() const { return wire.sent.empty() ? "" : wire.sent.back(); }
};

TEST(BlendRequest, ChatRequestsCarryTheParametersInOrder) {
  Road road(TUYU);
  EXPECT_EQ(road.request->Post("Hello"), Done);
  EXPECT_EQ(road.LastSent(),
            "/TextBlender?t=hello&n=" + kClient + "&pw=" + kClient + "&sr=0&tid=10001&tag=hello&s=2&p=1000&c=Ab+c/d==");
  road.request->Post("good day");
  EXPECT_EQ(road.LastSent(), "/TextBlender?t=good+day&n=" + kClient + "&pw=" + kClient +
                                 "&sr=0&tid=10002&tag=good;day&s=2&p=1000&c=Ab+c/d==");
  // No keywords: no "&tag="; the masked sentence travels.
  road.request->Post("a banned word");
  EXPECT_EQ(road.LastSent(), "/TextBlender?t=a+******+word&n=" + kClient + "&pw=" + kClient +
                                 "&sr=2&tid=10003&s=2&p=1000&c=Ab+c/d==");
  // Timeouts before every request; the connect timeout once on the session.
  EXPECT_EQ(road.wire.timeouts.size(), 3u);
  EXPECT_EQ(road.wire.timeouts[0], std::make_pair(30000u, 30000u));
  EXPECT_EQ(road.wire.connectTimeout, 30000u);
}

TEST(BlendRequest, UserIdAndSilentMachineIdAreEscaped) {
  ClientValues v = Road::Values();
  v.userId = "张 三";
  v.silent = true;
  Road road(TUYU, v);
  road.request->Post("hello");
  EXPECT_EQ(road.LastSent(), "/TextBlender?t=hello&tuid=" + EncodeUTF8("张 三") + "&n=" + kClient + "&pw=" +
                                 kClient + "&sr=0&tid=10001&tag=hello&s=2&p=1000&c=Ab%2Bc/d==");
}

TEST(BlendRequest, GiftReuseSendsTheSavedTemplateThenAnOrdinaryRequest) {
  Road road(LIWU);
  road.wire.answer = [](const std::string&, std::string& reply) {
    reply = "http://service/files/7.jpg|20009|12";
    return true;
  };
  EXPECT_EQ(road.request->Post("flowers"), Done);
  EXPECT_EQ(road.LastSent(), "/TextBlenderTuLi?t=flowers&n=" + kClient + "&pw=" + kClient +
                                 "&sr=0&tag=flowers&tid=20001&rt=2&s=2&p=1000&c=Ab+c/d==");
  EXPECT_EQ(road.request->SavedTemplateId(), "20009");
  EXPECT_EQ(road.request->MaximumLength(), "12");
  EXPECT_EQ(road.downloads.back(), "http://service/files/7.jpg -> T/1-LI.jpg");

  road.request->SetReuse(true);
  road.request->Post("new words");
  EXPECT_EQ(road.lookup.retrievals, 1);  // no look-up for a reuse
  EXPECT_EQ(road.LastSent(), "/TextBlenderTuLi?t=new+words&n=" + kClient + "&pw=" + kClient +
                                 "&sr=0&tag=flowers&tid=20009&rt=1&s=2&p=1000&c=Ab+c/d==");
  EXPECT_FALSE(road.request->Reuse());
  road.request->Post("cake");
  // A keyword text of one ";" keeps it.
  EXPECT_EQ(road.LastSent(), "/TextBlenderTuLi?t=cake&n=" + kClient + "&pw=" + kClient +
                                 "&sr=1&tag=;&tid=20002&rt=2&s=2&p=1000&c=Ab+c/d==");
}

TEST(BlendRequest, FailedLookUpSendsNothing) {
  fakes::ScopedLog log(testing::TempDir() + "zunpa_service_lookup_log.txt");
  Road road(TUYU);
  EXPECT_EQ(road.request->Post("nothing fits"), Failed);
  EXPECT_TRUE(road.wire.sent.empty());
  EXPECT_TRUE(road.boxes.empty());
  EXPECT_NE(log.Text().find("------获取图聊模板ID失败，ErrCode -9"), std::string::npos);
  Road gift(LIWU);
  EXPECT_EQ(gift.request->Post("nothing fits"), Failed);
  EXPECT_NE(log.Text().find("------获取图礼模板ID失败，ErrCode -9"), std::string::npos);
}

TEST(BlendRequest, ServiceDownGivesExceptionAndOneBox) {
  Road road(TUYU);
  road.wire.answer = [](const std::string&, std::string&) { return false; };
  EXPECT_EQ(road.request->Post("hello"), Failed);
  EXPECT_EQ(road.request->LastReply(), "exception");
  EXPECT_EQ(road.boxes.size(), 1u);
  EXPECT_TRUE(road.downloads.empty());
}

TEST(BlendRequest, DownloadsAreNumberedPerPanelAndTakeTheFirstAddress) {
  Road road(TUYU);
  std::vector<std::string> replies = {"http://s/a.png;http://s/b.gif", "http://s/files/pic", "http://s/c.jpeg"};
  size_t next = 0;
  road.wire.answer = [&](const std::string&, std::string& reply) {
    reply = replies[std::min<size_t>(next++, replies.size() - 1)];
    return true;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(road.request->Post("hello"), Done);
  EXPECT_EQ(road.downloads, (std::vector<std::string>{"http://s/a.png -> T/1-YU.png", "http://s/files/pic -> T/2-YU.png",
                                                      "http://s/c.jpeg -> T/3-YU.jpeg"}));
  EXPECT_EQ(road.request->DownloadedFiles(), std::vector<std::string>{road.folder + "3-YU.jpeg"});
  EXPECT_EQ(road.request->DownloadedAddresses(), std::vector<std::string>{"http://s/c.jpeg"});

  fakes::ScopedLog log(testing::TempDir() + "zunpa_service_download_log.txt");
  road.downloadOk = false;
  EXPECT_EQ(road.request->Post("hello"), Failed);
  EXPECT_TRUE(road.request->DownloadedFiles().empty());
  EXPECT_NE(log.Text().find("------DownLoadFile    下载融和结果失败"), std::string::npos);
  EXPECT_TRUE(road.request->DownLoadFile(""));  // nothing to fetch
}

TEST(BlendRequest, ADownloadThatIsNoPictureFailsAndIsDeleted) {
  fakes::ScopedLog log(testing::TempDir() + "zunpa_service_garbage_log.txt");
  Road road(TUYU);
  struct Case {
    const char* what;
    std::string bytes;
    PanelState state;
  } cases[] = {
      {"random bytes", std::string("\x13\x9a\x00\x7fZ\xe1\x04\x88garbage", 15), Failed},
      {"an error page", "<html><body>404</body></html>", Failed},
      {"empty", "", Failed},
      {"a GIF", kPicture, Done},
  };
  for (const Case& c : cases) {
    road.picture = c.bytes;
    EXPECT_EQ(road.request->Post("hello"), c.state) << c.what;
    std::string file = road.folder + std::to_string(road.downloads.size()) + "-YU.png";
    EXPECT_EQ(std::filesystem::exists(file), c.state == Done) << c.what;
    EXPECT_EQ(road.request->DownloadedFiles().size(), c.state == Done ? 1u : 0u) << c.what;
  }
  EXPECT_NE(log.Text().find("------DownLoadFile    下载融和结果失败"), std::string::npos);
}

// The picture of an earlier run under the same name is never taken for the new
// one: a download that wrote nothing, or a file that cannot be replaced, is a
// failure the user is told about.
TEST(BlendRequest, AnOldFileOfTheSameNameIsNeverTheNewPicture) {
  fakes::ScopedLog log(testing::TempDir() + "zunpa_service_old_file_log.txt");
  Road road(TUYU);
  std::ofstream(road.folder + "1-YU.png", std::ios::binary) << kPicture;  // left by an earlier run
  road.writes = false;
  EXPECT_EQ(road.request->Post("hello"), Failed);
  EXPECT_TRUE(road.request->DownloadedFiles().empty());
  EXPECT_FALSE(std::filesystem::exists(road.folder + "1-YU.png"));
  ASSERT_EQ(road.boxes.size(), 1u);
  EXPECT_EQ(road.boxes[0], TempFolderFailureText(road.folder));

  // A name that cannot be made free (here a folder in its place): nothing is downloaded.
  std::filesystem::create_directories(road.folder + "2-YU.png/inside");
  road.writes = true;
  EXPECT_EQ(road.request->Post("hello"), Failed);
  EXPECT_EQ(road.downloads.size(), 1u);
  EXPECT_EQ(road.boxes.size(), 2u);
  EXPECT_NE(log.Text().find("DownLoadFile 无法写入文件 " + road.folder + "2-YU.png"), std::string::npos);

  // A download that does write gives the new picture and says nothing.
  EXPECT_EQ(road.request->Post("hello"), Done);
  EXPECT_EQ(road.request->DownloadedFiles().at(0), road.folder + "3-YU.png");
  EXPECT_EQ(road.boxes.size(), 2u);
  std::filesystem::remove_all(road.folder);
}

TEST(GiftReply, SplitsAtTheLastBars) {
  struct Case {
    std::string reply, address, templateId, maximumLength;
  } cases[] = {
      {"A|B|C", "A", "B", "C"},
      {"http://s/x.png", "http://s/x.png", "old", "15"},
      {"A|C", "A", "old", "C"},
      {"A|B|C|D", "A|B", "C", "D"},
      {"A||", "A", "", ""},
  };
  for (const auto& c : cases) {
    std::string address, templateId = "old", maximumLength = "15";
    SplitGiftReply(c.reply, address, templateId, maximumLength);
    EXPECT_EQ(address, c.address) << c.reply;
    EXPECT_EQ(templateId, c.templateId) << c.reply;
    EXPECT_EQ(maximumLength, c.maximumLength) << c.reply;
  }
}

TEST(Endpoints, ProductionAndTestMode) {
  Endpoints e = ResolveEndpoints(Addresses(), LIWU);
  EXPECT_EQ(e.blend.host, "blend.example");
  EXPECT_EQ(e.blend.port, 8080);
  EXPECT_EQ(e.blend.path, "/TextBlenderTuLi?t=");
  EXPECT_EQ(e.usage.host, "usage.example");
  EXPECT_EQ(e.usage.port, 80);
  EXPECT_EQ(e.usage.path, "/RecUsed?t=2");
  EXPECT_EQ(e.clientName, "ruvopc");
  ServiceAddresses a = Addresses();
  a.innet = true;
  e = ResolveEndpoints(a, TUYU);
  EXPECT_EQ(e.blend.host, "10.0.0.7");
  EXPECT_EQ(e.blend.port, 7007);
  EXPECT_EQ(e.blend.path, "/TextBlender?t=");
  EXPECT_EQ(e.usage.host, "10.0.0.7");
  EXPECT_EQ(e.usage.port, 8060);
  EXPECT_EQ(e.clientName, "ruvt");
}

TEST(UsageReport, CarriesThePlainMachineIdWhileBlendRequestsCarryTheStoredOne) {
  const std::string plain = "001A2B3C4D5E1234AB";
  ClientValues v = Road::Values();
  v.machineId = EncipherMachineId(plain, v.cipherKey);
  ASSERT_FALSE(v.machineId.empty());
  v.jiami = "TRUE";
  Road road(TUYU, v);
  road.request->SendUsageReport();
  EXPECT_EQ(road.LastSent(), "/RecUsed?t=2&p=1000&c=" + plain);
  road.request->Post("hello");
  EXPECT_NE(road.LastSent().find("&c=" + v.machineId), std::string::npos);
  EXPECT_EQ(road.wire.connects.front(), std::make_pair(std::string("usage.example"), 80));

  // Not enciphered: sent as held; a user id comes first.
  EXPECT_EQ(BuildUsageRequest(kUsagePath, "0", "", "7", "u 1", v.cipherKey), "/RecUsed?t=2&tuid=u+1&p=7&c=0");
}

// Values read from the identity file go into requests as held, but nothing in
// them can end the request line or put anything but printable ASCII after "c=".
TEST(UsageReport, UnprintableBytesOfTheIdentityAreEscaped) {
  const std::string key = DefaultCipherKey();
  EXPECT_EQ(BuildUsageRequest(kUsagePath, "1F\x01\x9A", "", "ru vo\r\nX", "", key),
            "/RecUsed?t=2&p=ru%20vo%0D%0AX&c=1F%01%9A");
  BlendQuery q;
  q.path = kBlendPathChat;
  q.sentence = "a";
  q.resultKind = "0";
  q.templateId = "1";
  q.partner = "p\n";
  q.machineId = "Ab+c\r";
  EXPECT_NE(BuildBlendRequest(q).find("&s=2&p=p%0A&c=Ab+c%0D"), std::string::npos) << BuildBlendRequest(q);
}

TEST(SentenceCheck, TrimsAsciiSpaceAndFullWidthBlanks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  \xA1\xA1\xA1\xA1  ", ""},
      {"\t hello \r\n", "hello"},
      {"\xA1\xA1\xC4\xE3\xBA\xC3\xA1\xA1\xA1\xA1", "\xC4\xE3\xBA\xC3"},
      {"\xA1\xA1 a b \xA1\xA1", " a b "},
      {"\xB0\xA1\xA1\xA1", "\xB0\xA1"},  // a character ending in A1 before the blank
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSentence(c.in), c.out) << c.in;
}

TEST(SentenceCheck, RefusalsInOrder) {
  SendGate gate;
  std::string s = "  ";
  EXPECT_EQ(CheckSentence(gate, 1000, s, ""), SendRefusal::Empty);
  s = "hello";
  EXPECT_EQ(CheckSentence(gate, 1100, s, ""), SendRefusal::TooFast);
  EXPECT_EQ(CheckSentence(gate, 1300, s, ""), SendRefusal::TooFast);  // the refusal restarted the interval
  EXPECT_EQ(CheckSentence(gate, 1550, s, ""), SendRefusal::None);
  gate.Completed(2000);
  s = " 写一句话 ";
  EXPECT_EQ(CheckSentence(gate, 2300, s, "写一句话"), SendRefusal::Prompt);
  EXPECT_EQ(RefusalText(SendRefusal::Prompt, TUYU), "需要在输入框写一句话哦！");
  EXPECT_EQ(RefusalText(SendRefusal::Prompt, LIWU), "请输入礼物名称！");
  EXPECT_EQ(RefusalText(SendRefusal::TooFast, TUYU), "您发的太快了，等一下吧!");
  EXPECT_EQ(RefusalText(SendRefusal::Empty, LIWU), "发送内容不可为空！");
}

TEST(BlendRequest, AnAbortedRequestSendsNothingMoreAndSaysNothing) {
  Road road(TUYU);
  // Aborted while the request is on the wire: it fails without a box.
  road.wire.answer = [&road](const std::string&, std::string&) {
    road.request->Abort();
    return false;
  };
  EXPECT_EQ(road.request->Post("hello"), Failed);
  EXPECT_TRUE(road.boxes.empty());
  EXPECT_TRUE(road.downloads.empty());
  // Until Resume, nothing is sent.
  size_t sent = road.wire.sent.size();
  EXPECT_EQ(road.request->Post("hello"), Failed);
  EXPECT_EQ(road.wire.sent.size(), sent);
  EXPECT_EQ(road.request->SendUsageReport(), "exception");
  // Resume opens the blend connection anew; the next request works.
  road.wire.answer = [](const std::string&, std::string& reply) { return reply = "http://service/files/2.png", true; };
  size_t connects = road.wire.connects.size();
  road.request->Resume();
  EXPECT_EQ(road.wire.connects.size(), connects + 1);
  EXPECT_EQ(road.request->Post("hello"), Done);
}

// A request whose sentence "K" finds a pool of five templates, over the road's wire.
struct CandidateRoad {
  Road road;
  taglib::TagIndex library;
  TagIndexLookup lookup{library};
  std::unique_ptr<BlendRequest> request;
  bool loaded = false;

  explicit CandidateRoad(Channel channel) : road(channel) {
    const char* source = "version t\ntag k 1\ntag public 0.5\n"
                         "template 1 capacity=20 : k\ntemplate 2 capacity=20 : k\n"
                         "template 3 capacity=20 : k\ntemplate 4 capacity=20 : k\n"
                         "template 5 capacity=20 : k\ntemplate 9 capacity=20 : public\n";
    loaded = taglib_test::LoadSource(library, source) == 0;
    request = std::make_unique<BlendRequest>(channel, Road::Values(), &lookup);
    request->SetSessionFactory([this] { return std::make_unique<fakes::Session>(road.wire); });
    request->SetDownloader([this](const std::string&, const std::string& file, unsigned, std::string&) {
      std::ofstream(file, std::ios::binary) << road.picture;
      return true;
    });
    request->SetupEndpoints(Addresses());
  }
};

}  // namespace

// Further candidates: their requests are the bytes the sentence's repeats
// send, they are handed over before the sentence's own request goes out, and a fetched one can
// become the picture that copy, save and replace-text act on.
TEST(BlendRequest, CandidatesSendWhatRepeatsSend) {
  taglib::SetRetrievalClock([] { return int64_t{1000}; });
  for (Channel channel : {TUYU, LIWU}) {
    CandidateRoad r(channel);
    ASSERT_TRUE(r.loaded);
    Road& road = r.road;
    BlendRequest& request = *r.request;
    std::vector<CandidatePicture> offered;
    size_t sentBefore = 0, filesBefore = 1;
    request.SetCandidates(3, [&](std::vector<CandidatePicture> candidates) {
      offered = std::move(candidates);
      sentBefore = road.wire.sent.size();
      filesBefore = request.DownloadedFiles().size();
    });
    road.wire.answer = [channel](const std::string& object, std::string& reply) {
      std::string tid = object.substr(object.find("&tid=") + 5, 1);
      reply = "http://service/files/" + tid + ".png" + (channel == LIWU ? "|" + tid + "|1" + tid : "");
      return true;
    };
    ASSERT_EQ(request.Post("K"), Done);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(sentBefore, 0u) << "the candidates are handed over before the sentence's own request";
    EXPECT_EQ(filesBefore, 0u);
    const CandidatePicture first = request.ShownPicture();

    request.SetCandidates(0, nullptr);
    for (const CandidatePicture& candidate : offered) {
      request.Post("K");
      EXPECT_EQ(candidate.request, road.LastSent()) << "channel " << channel;
    }

    ASSERT_TRUE(request.FetchCandidate(offered[1]));
    EXPECT_EQ(offered[1].address, "http://service/files/" + offered[1].templateId + ".png");
    EXPECT_EQ(offered[1].file, Road::Values().tempFolder + "c1-" + (channel == TUYU ? "YU" : "LI") + ".png")
        << "numbered apart from the sentence's own pictures";
    request.ShowCandidate(offered[1]);
    EXPECT_EQ(request.DownloadedFiles(), std::vector<std::string>{offered[1].file});
    if (channel == LIWU) {
      EXPECT_EQ(request.SavedTemplateId(), offered[1].templateId);
      EXPECT_EQ(request.MaximumLength(), "1" + offered[1].templateId);
    }
    request.ShowCandidate(first);
    EXPECT_EQ(request.DownloadedFiles(), std::vector<std::string>{first.file});

    // An aborted request fetches no candidate.
    request.Abort();
    EXPECT_FALSE(request.FetchCandidate(offered[2]));
  }
  taglib::SetRetrievalClock(nullptr);
}

// A candidate's request waits until the sentence's own picture is shown (where
// the service renders on the same machine, the first picture comes first), but
// no longer than the head start: a slow service does not hold the strip back
// twice as long.
TEST(BlendRequest, CandidatesGoOnceTheSentencesPictureIsShownOrTheHeadStartIsOver) {
  taglib::SetRetrievalClock([] { return int64_t{1000}; });
  struct Case {
    unsigned ownReplyMs;  // how long the sentence's own request takes
    bool ownFirst;        // it is answered before the candidate's
  } cases[] = {{60, true}, {BlendRequest::kCandidateHeadStartMs + 400, false}};
  for (const Case& c : cases) {
    CandidateRoad r(TUYU);
    ASSERT_TRUE(r.loaded);
    std::vector<CandidatePicture> offered;
    std::mutex lock;
    std::vector<std::string> answered;  // "own" and "candidate", in the order their requests were answered
    r.road.wire.answer = [&](const std::string& object, std::string& reply) {
      const bool own = object != offered.at(0).request;
      if (own) std::this_thread::sleep_for(std::chrono::milliseconds(c.ownReplyMs));
      reply = "http://service/files/x.png";
      std::lock_guard<std::mutex> guard(lock);
      answered.push_back(own ? "own" : "candidate");
      return true;
    };
    std::thread fetcher;
    r.request->SetCandidates(1, [&](std::vector<CandidatePicture> candidates) {
      offered = std::move(candidates);
      fetcher = std::thread([&] { r.request->FetchCandidate(offered[0]); });
    });
    EXPECT_EQ(r.request->Post("K"), Done);
    r.request->ReleaseCandidates();  // shown
    ASSERT_TRUE(fetcher.joinable());
    fetcher.join();
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(answered[0] == "own", c.ownFirst) << "own request " << c.ownReplyMs << " ms";
  }
  taglib::SetRetrievalClock(nullptr);
}
