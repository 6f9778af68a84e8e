// The result page: its exact bytes, the page numbers, the refresh steps and
// their failures, and reading a page back.
#include <gtest/gtest.h>

#include <map>

#include "channel/page_reader.h"
#include "channel/result_page.h"
#include "core/service_fakes.h"

namespace {

// Every page starts with this head: the gb2312 charset, no context menu, and dragging and
// selecting switched off.
const char kHead[] =
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html;charset=gb2312\"></head>"
    "<script for=\"document\" event=\"oncontextmenu\" >return false;</script>"
    "<body bgcolor=\"#ffffff\" ondragstart=\"return false\" onselectstart =\"return false\" "
    "onselect=\"document.selection.empty()\">";

std::string Img(const std::string& path, const char* divisor) {
  return std::string("<img src = \"file:///") + path +
         "\"border=0 style=\"position:absolute; top:expression(document.body.scrollTop + "
         "(document.body.clientHeight - this.clientHeight) / " +
         divisor +
         "); left:expression(document.body.scrollLeft + (document.body.clientWidth - this.clientWidth) / 2);\">";
}

// Done and Failed centre the picture and drop any tip text. Initial puts it a third down with no
// tip, and Loading adds six line breaks and the tip in a green 9pt paragraph.
TEST(ResultPage, TextOfEachStateIsExact) {
  const std::string path = "C:\\users\\张三\\Temp\\zunpa\\3-YU.png";
  EXPECT_EQ(ResultPageText(path, Done, "ignored"), kHead + Img(path, "2") + "</body></html>");
  EXPECT_EQ(ResultPageText(path, Failed, ""), kHead + Img(path, "2") + "</body></html>");
  EXPECT_EQ(ResultPageText(path, Initial, ""), kHead + Img(path, "3") + "</body></html>");
  EXPECT_EQ(ResultPageText(path, Loading, PanelTips()[2]),
            kHead + Img(path, "3") +
                "<br><br><br><br><br><br><p align=left><font color=\"#558800\" style=\"font-size:9pt\">"
                "回车是可以直接提交的：）</font></p></body></html>");
  // GBK inside: 张 is D5 C5.
  EXPECT_NE(ResultPageText(path, Done, "").find("\xD5\xC5\xC8\xFD"), std::string::npos);
}

TEST(ResultPage, TipsPicturesAndPaths) {
  ASSERT_EQ(PanelTips().size(), 7u);
  EXPECT_EQ(PanelTips()[0], "同样的文字可能结果会不同噢！");
  EXPECT_EQ(PanelTips()[5], "甜言蜜语+温馨图片是追情人的一大法宝~^o^~ ");
  EXPECT_EQ(PanelTips()[6], "QQ聊天文字是可以直接变图片的！");
  // The greeting and error pictures come from the image folder and the waiting picture from the
  // skin folder; only the greeting's name depends on the channel.
  PanelPictures chat = DefaultPanelPictures("C:\\z\\image\\", "C:\\z\\skin\\blue\\", "loading.gif", TUYU);
  EXPECT_EQ(chat.greeting, "C:\\z\\image\\hello-liao.png");
  EXPECT_EQ(chat.waiting, "C:\\z\\skin\\blue\\loading.gif");
  EXPECT_EQ(chat.error, "C:\\z\\image\\err.png");
  EXPECT_EQ(DefaultPanelPictures("I\\", "S\\", "w.gif", LIWU).greeting, "I\\hello-li.png");
  // A page's name is its number, a dash and the channel's tag, placed in the temp folder.
  EXPECT_EQ(ResultPagePath("T\\", 4, TUYU), "T\\4-YU.html");
  EXPECT_EQ(ResultPagePath("T\\", 1, LIWU), "T\\1-LI.html");
}

// A panel's window and platform, recorded.
struct Host : ResultPageHost {
  std::map<std::string, std::string> files;  // path -> bytes
  bool writable = true;
  // This is what WaitBrowserIdle reports. The tests show that 4 lets the page be navigated, 3
  // counts as a time-out, 1 as a failure, and -1 as no state at all, which navigates anyway.
  int ready = 4;
  // This value chooses the tip during Loading: 9 % 7 selects tip 2.
  int random = 9;
  int boxes = 0;
  std::vector<std::string> boxTexts;
  std::vector<std::string> shownTexts;  // pages shown without a file
  int waits = 0;
  std::vector<std::string> navigated;
  std::string inputText = "untouched";
  PanelPage* nested = nullptr;  // refreshed again from inside the wait

  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  bool WritePage(const std::string& path, const std::string& bytes) override {
    if (!writable) return false;
    files[path] = bytes;
    return true;
  }
  // When nested is set, the wait refreshes that panel again before returning, so a test can
  // re-enter RefreshResultPage in the middle of a refresh.
  int WaitBrowserIdle() override {
    ++waits;
    if (nested) RefreshResultPage(*nested, *this);
    return ready;
  }
  void Navigate(const std::string& page) override { navigated.push_back(page); }
  void ShowPageText(const std::string& bytes) override { shownTexts.push_back(bytes); }
  void ShowRefreshFailureBox(const std::string& text) override {
    ++boxes;
    boxTexts.push_back(text);
  }
  void SetInputText(const std::string& text) override { inputText = text; }
  int NextRandom() override { return random; }
};

struct RefreshTest : testing::Test {
  fakes::ScopedLog log{testing::TempDir() + "zunpa_channel_page_log.txt"};
  Host host;
  std::vector<std::string> downloaded;
  PanelPage page;

  void SetUp() override {
    // Page numbers are kept for the whole process, so each test resets them to start again at 1.
    ProcessPageCounters() = PageCounters();
    page.channel = TUYU;
    page.pictures = {"I\\hello-liao.png", "S\\loading.gif", "I\\err.png"};
    page.tempFolder = "T\\";
    page.downloadedFiles = &downloaded;
    page.hint = "请输入一句话！";
    // All three default pictures exist, so a test lacks only the ones it removes.
    for (auto& p : {"I\\hello-liao.png", "S\\loading.gif", "I\\err.png"}) host.files[p] = "picture";
  }
};

// One panel runs through the four states. Each refresh takes the next page number, writes that
// page and navigates to it. The input box changes only on Initial, which sets the hint, and on
// Done, which empties it.
TEST_F(RefreshTest, EachStateWritesItsPageAndNavigates) {
  RefreshResultPage(page, host);
  EXPECT_EQ(page.pagePath, "T\\1-YU.html");
  EXPECT_EQ(host.files["T\\1-YU.html"], ResultPageText("I\\hello-liao.png", Initial, ""));
  EXPECT_EQ(host.inputText, "请输入一句话！");

  page.state = Loading;
  page.hint.clear();
  host.inputText = "typed";
  RefreshResultPage(page, host);
  // With random 9 the tip is PanelTips()[2], shown under the waiting picture.
  EXPECT_EQ(host.files["T\\2-YU.html"], ResultPageText("S\\loading.gif", Loading, PanelTips()[9 % 7]));
  EXPECT_EQ(host.inputText, "typed") << "during Loading the input box is left alone";

  page.state = Done;
  downloaded = {"T\\1-YU.png"};
  host.files["T\\1-YU.png"] = "picture";
  RefreshResultPage(page, host);
  // Done shows the first downloaded file, which exists on the fake disk.
  EXPECT_EQ(host.files["T\\3-YU.html"], ResultPageText("T\\1-YU.png", Done, ""));
  EXPECT_EQ(host.inputText, "") << "after a result the input box is emptied";

  page.state = Failed;
  host.inputText = "typed";
  RefreshResultPage(page, host);
  EXPECT_EQ(host.files["T\\4-YU.html"], ResultPageText("I\\err.png", Failed, ""));
  EXPECT_EQ(host.inputText, "typed") << "after a failure the sentence stays";

  EXPECT_EQ(host.navigated,
            (std::vector<std::string>{"T\\1-YU.html", "T\\2-YU.html", "T\\3-YU.html", "T\\4-YU.html"}));
  EXPECT_FALSE(page.refreshing);
  EXPECT_EQ(host.boxes, 0);
  EXPECT_EQ(log.Text(), "");
}

// Both channels share one counter, which runs 1 to 5 and then starts again at 1, so seven
// alternating refreshes give 1, 2, 3, 4, 5, 1, 2.
TEST_F(RefreshTest, PageNumbersRunOneToFiveSharedByThePanels) {
  PanelPage gift = page;
  gift.channel = LIWU;
  std::vector<std::string> paths;
  for (int i = 0; i < 7; ++i) {
    PanelPage& p = i % 2 ? gift : page;
    RefreshResultPage(p, host);
    paths.push_back(p.pagePath);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"T\\1-YU.html", "T\\2-LI.html", "T\\3-YU.html", "T\\4-LI.html",
                                             "T\\5-YU.html", "T\\1-LI.html", "T\\2-YU.html"}));
}

// Done with no downloaded file draws the Failed page with the error picture. It keeps the Done
// state and logs a record that ends with the empty path.
TEST_F(RefreshTest, DoneWithoutAPictureShowsTheErrorPicture) {
  page.state = Done;
  RefreshResultPage(page, host);
  EXPECT_EQ(host.files[page.pagePath], ResultPageText("I\\err.png", Failed, ""));
  EXPECT_EQ(page.state, Done) << "the state itself is kept";
  const std::string record = "------CzunpaDlgChnnlFunc::Refresh 该文件不存在 ";  // with the empty path
  ASSERT_GE(log.Text().size(), record.size());
  EXPECT_EQ(log.Text().substr(log.Text().size() - record.size()), record);

  // A missing waiting picture: the error picture centred, no tip.
  page.state = Loading;
  // Without the waiting picture, Loading also falls back to the error page, centred and without
  // the tip.
  host.files.erase("S\\loading.gif");
  RefreshResultPage(page, host);
  EXPECT_EQ(host.files[page.pagePath], ResultPageText("I\\err.png", Failed, ""));
}

TEST_F(RefreshTest, FailuresLogAndShowTheBoxOncePerRun) {
  host.writable = false;
  // When the page cannot be written, each refresh logs its path, shows the page text directly
  // instead of navigating, and leaves the input box alone. Across both refreshes the box appears
  // once.
  RefreshResultPage(page, host);
  RefreshResultPage(page, host);
  EXPECT_EQ(host.boxes, 1);
  EXPECT_TRUE(host.navigated.empty());
  // The page is shown all the same, and the box says what to do with the folder.
  ASSERT_EQ(host.shownTexts.size(), 2u);
  EXPECT_EQ(host.shownTexts[0], ResultPageText("I\\hello-liao.png", Initial, ""));
  // A write failure uses the temp-folder text, which names the folder, whereas the ready-state
  // failure of the next test uses kRefreshFailureText.
  EXPECT_EQ(host.boxTexts.at(0), TempFolderFailureText("T\\"));
  EXPECT_NE(host.boxTexts[0].find("T\\"), std::string::npos);
  EXPECT_EQ(host.boxTexts[0].find("重启"), std::string::npos);
  EXPECT_NE(log.Text().find("------Refresh 创建文件失败 T\\1-YU.html"), std::string::npos);
  EXPECT_NE(log.Text().find("------Refresh 创建文件失败 T\\2-YU.html"), std::string::npos);
  EXPECT_EQ(host.inputText, "untouched");

  host.writable = true;
  host.ready = 3;  // still loading after 5 s
  // A ready state of 3 after writing logs the time-out with that state and keeps the old page. It
  // shows no further box and still clears the refreshing flag.
  RefreshResultPage(page, host);
  EXPECT_TRUE(host.navigated.empty()) << "the old page stays";
  EXPECT_NE(log.Text().find("------Refresh 刷新界面超时,显示图片失败 3"), std::string::npos);
  EXPECT_EQ(host.boxes, 1);
  EXPECT_FALSE(page.refreshing);

  host.ready = -1;  // no ready state at all: navigate anyway
  // With -1 the page is navigated although no ready state came.
  RefreshResultPage(page, host);
  EXPECT_EQ(host.navigated.size(), 1u);
}

TEST_F(RefreshTest, TheFirstFailureOfARunShowsTheBox) {
  host.ready = 1;
  // A ready state of 1 on the first refresh is a failure and shows the box with the general
  // refresh text.
  RefreshResultPage(page, host);
  EXPECT_EQ(host.boxes, 1);
  EXPECT_EQ(host.boxTexts.at(0), kRefreshFailureText);
}

TEST_F(RefreshTest, ANestedRefreshOfTheSamePanelDoesNothing) {
  host.nested = &page;
  // The inner refresh, made during the only wait, does nothing: there is no second wait, and only
  // page 1 is navigated.
  RefreshResultPage(page, host);
  EXPECT_EQ(host.waits, 1);
  EXPECT_EQ(host.navigated, std::vector<std::string>{"T\\1-YU.html"});
}

TEST(PageReader, ReadsWhatTheWriterWrote) {
  PageContent c;
  const std::string path = "C:\\users\\张三\\Temp\\zunpa\\3-YU.png";
  ASSERT_TRUE(ReadResultPage(ResultPageText(path, Done, ""), c));
  EXPECT_EQ(c.picture, path);
  EXPECT_EQ(c.layout, PageLayout::Centred);
  EXPECT_EQ(c.tip, "");
  ASSERT_TRUE(ReadResultPage(ResultPageText(path, Loading, PanelTips()[5]), c));
  EXPECT_EQ(c.layout, PageLayout::Third);
  EXPECT_EQ(c.tip, PanelTips()[5]);
  ASSERT_TRUE(ReadResultPage(ResultPageText("I\\hello-li.png", Initial, ""), c));
  EXPECT_EQ(c.picture, "I\\hello-li.png");
  EXPECT_EQ(c.layout, PageLayout::Third);
  EXPECT_FALSE(ReadResultPage("<html><body>nothing</body></html>", c));
  EXPECT_FALSE(ReadResultPage("<html><img src = \"file:///C:\\cut", c));
}

}  // namespace
