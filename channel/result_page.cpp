/*
 * Builds the HTML page that shows a channel panel's current picture, names its file from a counter
 * and drives a refresh through ResultPageHost. RefreshResultPage picks the picture for the panel's
 * state and falls back to the error picture when that file is missing. It then writes the page,
 * waits for the page view, navigates it and resets the input box. Every panel shares the page
 * counter and the once-per-run failure box through ProcessPageCounters.
 */
#include "channel/result_page.h"

#include <cstdlib>

#include "common/log.h"
#include "common/syserror.h"

const char kRefreshFailureText[] =
    "刷新界面失败！\n如果提交后界面上的图片没有变化，那是刷新失败或超时导致的，\n不用担心，可以继续使用。\n"
    "如果始终刷新失败，请重启Zunpa。";

PanelPictures DefaultPanelPictures(const std::string& imageFolder, const std::string& skinFolder,
                                   const std::string& loadingAttribute, Channel channel) {
  // The folders are joined without a separator, so each must already end with one.
  return {imageFolder + (channel == TUYU ? "hello-liao.png" : "hello-li.png"), skinFolder + loadingAttribute,
          imageFolder + "err.png"};
}

const std::vector<std::string>& PanelTips() {
  static const std::vector<std::string> tips = {
      "同样的文字可能结果会不同噢！",
      "右键点击图片可以保存到本地！",
      "回车是可以直接提交的：）",
      "输入坏坏的词试试能不能出坏坏的结果^o^/",
      "我们的图库每天都在添加！",
      "甜言蜜语+温馨图片是追情人的一大法宝~^o^~ ",
      "QQ聊天文字是可以直接变图片的！",
  };
  return tips;
}

PageLayout LayoutFor(PanelState state) {
  return state == Done || state == Failed ? PageLayout::Centred : PageLayout::Third;
}

std::string ResultPageText(const std::string& picture, PanelState state, const std::string& tip) {
  // The divisor places the picture at a half or a third of the free height. ReadResultPage detects
  // Third by the text "this.clientHeight) / 3", so that expression must keep its exact form.
  const char* divisor = LayoutFor(state) == PageLayout::Centred ? "2" : "3";
  std::string page =
      "<html>"
      "<head><meta http-equiv=\"content-type\" content=\"text/html;charset=gb2312\"></head>"
      "<script for=\"document\" event=\"oncontextmenu\" >return false;</script>"
      "<body bgcolor=\"#ffffff\" ondragstart=\"return false\" onselectstart =\"return false\" "
      "onselect=\"document.selection.empty()\">";
  page += "<img src = \"file:///" + picture +
          "\"border=0 style=\"position:absolute; top:expression(document.body.scrollTop + "
          "(document.body.clientHeight - this.clientHeight) / " +
          divisor +
          "); left:expression(document.body.scrollLeft + (document.body.clientWidth - this.clientWidth) / 2);\">";
  // Only the waiting page carries the tip line, pushed down under the picture by six line breaks.
  if (state == Loading) {
    page += "<br><br><br><br><br><br>";
    page += "<p align=left><font color=\"#558800\" style=\"font-size:9pt\">" + tip + "</font></p>";
  }
  page += "</body></html>";
  return page;
}

std::string ResultPagePath(const std::string& tempFolder, int number, Channel channel) {
  return tempFolder + std::to_string(number) + (channel == TUYU ? "-YU.html" : "-LI.html");
}

PageCounters& ProcessPageCounters() {
  static PageCounters counters;
  return counters;
}

// Example: after 5 the counter resets to 0 and the next number is 1 again, so only the numbers 1
// to 5 are used, shared by all panels.
int NextPageNumber() {
  int& counter = ProcessPageCounters().pageCounter;
  if (counter >= 5) counter = 0;
  return ++counter;
}

int ResultPageHost::NextRandom() { return std::rand(); }

namespace {

void FailureBoxOncePerRun(ResultPageHost& host, const std::string& text) {
  int& shown = ProcessPageCounters().failureBoxes;
  // Both failure texts share one counter, so once any box has been shown, no later failure of any
  // panel shows another.
  if (shown != 0) return;
  ++shown;
  host.ShowRefreshFailureBox(text);
}

std::string PictureFor(const PanelPage& page) {
  switch (page.state) {
    case Initial: return page.pictures.greeting;
    case Loading: return page.pictures.waiting;
    case Done:
      // A missing or empty download list gives "", which RefreshResultPage then checks with
      // FileExists.
      return page.downloadedFiles && !page.downloadedFiles->empty() ? page.downloadedFiles->front() : std::string();
    case Failed: break;
  }
  return page.pictures.error;
}

}  // namespace

void RefreshResultPage(PanelPage& page, ResultPageHost& host) {
  if (page.refreshing) return;
  page.refreshing = true;
  try {
    PanelState layout = page.state;
    std::string picture = PictureFor(page);
    // A missing picture file turns this into the error page with the Failed layout and no tip;
    // page.state itself is left unchanged.
    if (!host.FileExists(picture)) {
      WriteLog(Fmt("CzunpaDlgChnnlFunc::Refresh 该文件不存在 %s", picture.c_str()));
      page.refreshing = false;
      picture = page.pictures.error;
      layout = Failed;
    }
    page.pagePath = ResultPagePath(page.tempFolder, NextPageNumber(), page.channel);
    std::string tip;
    if (layout == Loading) {
      const auto& tips = PanelTips();
      // The cast keeps a negative value from the host from producing a negative index.
      tip = tips[static_cast<unsigned>(host.NextRandom()) % tips.size()];
    }
    const std::string text = ResultPageText(picture, layout, tip);
    if (!host.WritePage(page.pagePath, text)) {
      WriteLog(Fmt("Refresh 创建文件失败 %s", page.pagePath.c_str()));
      page.refreshing = false;
      host.ShowPageText(text);
      // Returning here skips SetInputText, so the input box keeps its text when the page could not
      // be written.
      FailureBoxOncePerRun(host, TempFolderFailureText(page.tempFolder));
      return;
    }
    if (host.FileExists(page.pagePath)) {
      int ready = host.WaitBrowserIdle();
      // Any ready state other than 4 or a negative value is treated as the view not getting ready
      // in time, and the page is not navigated to.
      if (ready == 4 || ready < 0) {
        host.Navigate(page.pagePath);
      } else {
        WriteLog(Fmt("Refresh 刷新界面超时,显示图片失败 %d", ready));
        FailureBoxOncePerRun(host, kRefreshFailureText);
      }
    }
    page.refreshing = false;
    // A result empties the box; a failure leaves the user's sentence in it.
    if (page.state == Initial || page.state == Done) host.SetInputText(page.hint);
  } catch (...) {
    WriteLog(Fmt("Refresh 异常 %s", LastErrorText().c_str()));
    // Clearing the flag here keeps an exception from blocking every later refresh of this panel.
    page.refreshing = false;
  }
}
