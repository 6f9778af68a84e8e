// The result page of a channel panel: a small GBK HTML file in the temp folder
// that shows the panel's current picture (greeting, waiting with a tip, the
// blended result, the error picture). The page view reads it back
// (page_reader.h) and paints it.
#pragma once

#include <string>
#include <vector>

#include "service/blend_request.h"  // Channel, PanelState

// The pictures of a panel by state; the result picture is the first
// downloaded file of the last request.
struct PanelPictures {
  std::string greeting;  // image folder + "hello-liao.png" / "hello-li.png"
  std::string waiting;   // skin folder + the "loading" attribute of "yu" / "li"
  std::string error;     // image folder + "err.png"
};

PanelPictures DefaultPanelPictures(const std::string& imageFolder, const std::string& skinFolder,
                                   const std::string& loadingAttribute, Channel channel);

// The seven tips shown under the waiting picture, in their order.
const std::vector<std::string>& PanelTips();

// Where the picture stands: Done and Failed centred, Initial and Loading at
// one third of the height (centred across).
enum class PageLayout { Centred, Third };
PageLayout LayoutFor(PanelState state);

// The page text, pieces without line breaks; `tip` is written only in state
// Loading.
std::string ResultPageText(const std::string& picture, PanelState state, const std::string& tip);

// "%s%d-YU.html" / "%s%d-LI.html".
std::string ResultPagePath(const std::string& tempFolder, int number, Channel channel);

// Process-wide counters of every panel's pages: the page number runs
// 1, 2, 3, 4, 5, 1, …; the refresh failure box is shown once per run.
struct PageCounters {
  int pageCounter = 0;
  int failureBoxes = 0;
};
PageCounters& ProcessPageCounters();
int NextPageNumber();

// What the refresh needs from the panel's window and the platform.
class ResultPageHost {
 public:
  virtual ~ResultPageHost() = default;
  virtual bool FileExists(const std::string& path) = 0;
  // Creates (replaces) the page file with these bytes; one attempt.
  virtual bool WritePage(const std::string& path, const std::string& bytes) = 0;
  // The page view's ready state once idle, or the last one after 5 s.
  virtual int WaitBrowserIdle() = 0;
  virtual void Navigate(const std::string& pagePath) = 0;
  // Shows a page that could not be written from its text.
  virtual void ShowPageText(const std::string& bytes) = 0;
  // The refresh failure box (caption "Zunpa", owned by the panel) with this text.
  virtual void ShowRefreshFailureBox(const std::string& text) = 0;
  virtual void SetInputText(const std::string& text) = 0;
  // The C library's pseudo-random generator by default.
  virtual int NextRandom();
};

// The text of the failure box when the page view did not get ready.
extern const char kRefreshFailureText[];

// The page data of one panel (members of the panel, read and written here).
struct PanelPage {
  Channel channel = TUYU;
  PanelState state = Initial;
  PanelPictures pictures;
  const std::vector<std::string>* downloadedFiles = nullptr;  // the request's list
  std::string tempFolder;
  std::string hint;          // the input box's prompt ("" once a sentence was sent)
  bool refreshing = false;
  std::string pagePath;      // the last page written
};

// Rewrites the page for the panel's state and shows it (from its text when the
// temp folder takes no file: the box then says what to do). A refresh while
// one of the same panel runs returns at once.
void RefreshResultPage(PanelPage& page, ResultPageHost& host);
