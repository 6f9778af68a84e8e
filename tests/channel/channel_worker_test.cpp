// The request worker against stand-in services on loopback: the messages a
// panel window receives, the controls it enables, failures, and stopping a
// worker while the service hangs.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

#include "channel/win/request_worker.h"
#include "channel/win/send_text.h"
#include "channel_test_support.h"
#include "core/service_fakes.h"

namespace {

// One entry per message the panel's windows record; `state` is read from g_request inside the
// window procedure, so a test can tell whether the request had already reached Done or Failed
// before the panel heard of it.
struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  PanelState state;  // the request's state when the message arrived
};

// Shared by every window of Panel, since they all use Record; Panel's constructor and the tests
// clear it before each run they count.
std::vector<Received> g_received;
// Set by MakeRequest and reset by the fixture's destructor; while it is null, Record stores
// Initial as the state.
BlendRequest* g_request = nullptr;
RequestWorker* g_stopOnDone = nullptr;  // stopped from inside the panel's handling of the result

// Records only the result and input-focus messages and passes every message on to DefWindowProcW;
// when g_stopOnDone is set it cancels that worker from inside the result message, before the
// worker can send anything more.
LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgRequestDone || message == kMsgInputFocus)
    g_received.push_back({window, message, wParam, lParam, g_request ? g_request->State() : Initial});
  if (message == kMsgRequestDone && g_stopOnDone) g_stopOnDone->Cancel();
  return DefWindowProcW(window, message, wParam, lParam);
}

// A panel window with its input box and buttons, all recording.
struct Panel {
  // The handles given to RequestWorker: the popup panel and its five children.
  WorkerWindows w;
  Panel() {
    // The static initialiser registers the class once per process, so later fixtures reuse it; the
    // returned atom is not used.
    static ATOM atom = [] {
      WNDCLASSW c = {};
      c.lpfnWndProc = Record;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"ZunpaTestPanel";
      return RegisterClassW(&c);
    }();
    (void)atom;
    w.panel = CreateWindowW(L"ZunpaTestPanel", L"panel", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Every child starts disabled and uses Record, so a test sees which controls the worker
    // enables and which window gets the focus message.
    for (HWND* child : {&w.input, &w.send, &w.copy, &w.save, &w.replace}) {
      *child = CreateWindowW(L"ZunpaTestPanel", L"", WS_CHILD | WS_DISABLED, 0, 0, 10, 10, w.panel, nullptr,
                             nullptr, nullptr);
    }
    // Cleared here so each fixture starts with no recorded messages.
    g_received.clear();
  }
  // Destroying the panel also destroys its children.
  ~Panel() { DestroyWindow(w.panel); }
};

// The tests' workers are locals, so they are destroyed before these members; members are destroyed
// in reverse order, so panel goes first, then the temp folder.
struct WorkerTest : testing::Test {
  fakes::Lookup lookup;
  std::vector<std::string> boxes;
  channeltest::TempFolder temp;
  Panel panel;

  // Both sentences map to fixed lookup rows; `boxes` collects every failure-box text so the tests
  // can count them; the returned request is also published through g_request for Record.
  std::shared_ptr<BlendRequest> MakeRequest(Channel channel, int port) {
    lookup.table["hello"] = {10001, 0, "hello;"};
    lookup.table["cake for you"] = {20001, 0, "cake;"};
    ClientValues v;
    v.tempFolder = temp.path();
    v.machineId = "Ab+c/d==";
    v.partner = "1000";
    auto request = std::make_shared<BlendRequest>(channel, v, &lookup);
    request->SetFailureBox([this](const std::string& text) { boxes.push_back(text); });
    ServiceAddresses a = DefaultServiceAddresses();
    a.blendService = a.usageServer = "http://127.0.0.1:" + std::to_string(port) + "/";
    request->SetupEndpoints(a);
    g_request = request.get();
    return request;
  }
  // Resets g_request so Record stores Initial for windows of later tests instead of reading this
  // test's request.
  ~WorkerTest() override { g_request = nullptr; }

  static bool Enabled(HWND w) { return IsWindowEnabled(w) != FALSE; }
};

TEST_F(WorkerTest, ARequestEndsWithTheMessagesAndThePicture) {
  RequestWorker worker(MakeRequest(TUYU, ZUNPA_STANDIN_PORT), panel.w);
  ASSERT_TRUE(worker.Start("Hello"));
  EXPECT_TRUE(worker.Busy());
  // A second Start while the first request runs is refused.
  EXPECT_FALSE(worker.Start("Hello")) << "one worker per panel";
  // Pumps this thread's messages while waiting on the worker thread's handle, so Record receives
  // the worker's messages during the wait.
  ASSERT_TRUE(channeltest::WaitDispatching(worker.Thread(), 30000));
  EXPECT_FALSE(worker.Busy());

  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[0].window, panel.w.panel);
  EXPECT_EQ(g_received[0].message, kMsgRequestDone);
  EXPECT_EQ(g_received[0].state, Done) << "the picture is there when the panel is told";
  EXPECT_EQ(g_received[1].window, panel.w.input);
  EXPECT_EQ(g_received[1].message, kMsgInputFocus);
  EXPECT_EQ(g_received[1].wParam, static_cast<WPARAM>(-1));
  EXPECT_EQ(g_received[1].lParam, static_cast<LPARAM>(-1));

  ASSERT_EQ(worker.Request().DownloadedFiles().size(), 1u);
  // Picture names are the temp folder, a per-request counter and the channel mark: 1-YU.png here,
  // then 2-YU.png after the next request.
  EXPECT_EQ(worker.Request().DownloadedFiles()[0], temp.path() + "1-YU.png");
  EXPECT_TRUE(channeltest::FileExists(worker.Request().DownloadedFiles()[0]));
  for (HWND w : {panel.w.input, panel.w.send, panel.w.copy, panel.w.save}) EXPECT_TRUE(Enabled(w));
  EXPECT_FALSE(Enabled(panel.w.replace)) << "a picture chat panel has no replace-text button";
  EXPECT_TRUE(boxes.empty());
  // The finished request restarted the minimum interval.
  EXPECT_TRUE(worker.Gate().TooFast(GetTickCount64()));

  // The next request on the same worker.
  g_received.clear();
  // Start succeeds although the gate just reported too fast, so the minimum interval is enforced
  // by SendText (see the too-fast case below), not by Start.
  ASSERT_TRUE(worker.Start("hello"));
  ASSERT_TRUE(channeltest::WaitDispatching(worker.Thread(), 30000));
  EXPECT_EQ(worker.Request().DownloadedFiles()[0], temp.path() + "2-YU.png");
  EXPECT_EQ(g_received.size(), 2u);
}

TEST_F(WorkerTest, AGiftPanelEnablesItsReplaceTextButton) {
  RequestWorker worker(MakeRequest(LIWU, ZUNPA_STANDIN_PORT), panel.w);
  ASSERT_TRUE(worker.Start("cake for you"));
  ASSERT_TRUE(channeltest::WaitDispatching(worker.Thread(), 30000));
  EXPECT_EQ(worker.Request().State(), Done) << worker.Request().LastReply();
  EXPECT_TRUE(Enabled(panel.w.replace));
  EXPECT_EQ(worker.Request().DownloadedFiles()[0], temp.path() + "1-LI.png");
}

TEST_F(WorkerTest, FailuresEndInFailedAndStillTellThePanel) {
  struct Case {
    int port;
    size_t boxes;
  };
  for (Case c : {Case{ZUNPA_DOWN_PORT, 1}, Case{ZUNPA_STANDIN_HTML_PORT, 0}}) {
    boxes.clear();
    g_received.clear();
    // Disabled first, so any control the worker enables shows up in the checks below.
    for (HWND w : {panel.w.copy, panel.w.save, panel.w.send}) EnableWindow(w, FALSE);
    // A fresh worker per case; MakeRequest also moves g_request to it.
    RequestWorker worker(MakeRequest(TUYU, c.port), panel.w);
    ASSERT_TRUE(worker.Start("hello"));
    ASSERT_TRUE(channeltest::WaitDispatching(worker.Thread(), 30000));
    EXPECT_EQ(worker.Request().State(), Failed) << c.port;
    ASSERT_EQ(g_received.size(), 2u) << c.port;
    EXPECT_EQ(g_received[0].state, Failed);
    EXPECT_FALSE(Enabled(panel.w.copy));
    EXPECT_FALSE(Enabled(panel.w.save));
    EXPECT_TRUE(Enabled(panel.w.send));
    EXPECT_EQ(boxes.size(), c.boxes) << "the network failure box, for a service that is down";
  }
}

TEST_F(WorkerTest, StoppingDuringASlowRequestIsQuickAndSilent) {
  RequestWorker worker(MakeRequest(TUYU, ZUNPA_STANDIN_SLOW_PORT), panel.w);
  ASSERT_TRUE(worker.Start("hello"));
  channeltest::Dispatch(500);  // the request is on the wire; the stand-in answers after 3 s
  ULONGLONG begin = GetTickCount64();
  worker.Cancel();
  ULONGLONG took = GetTickCount64() - begin;
  EXPECT_LT(took, 2000u) << "the stop waits less than 2 s";
  // A zero time-out: the thread must already have ended by the time Cancel returned.
  EXPECT_EQ(WaitForSingleObject(worker.Thread(), 0), WAIT_OBJECT_0) << "closing the handles ended the worker";
  EXPECT_FALSE(worker.Busy());
  channeltest::Dispatch(4000);  // past the stand-in's answer
  EXPECT_TRUE(g_received.empty()) << "nothing reaches the panel after the stop";
  EXPECT_TRUE(boxes.empty()) << "a stopped request shows no failure box";
  EXPECT_FALSE(worker.Busy());
  EXPECT_FALSE(Enabled(panel.w.send)) << "a stopped worker enables nothing";

  // The next request works (the stand-in is still slow).
  ASSERT_TRUE(worker.Start("hello"));
  ASSERT_TRUE(channeltest::WaitDispatching(worker.Thread(), 30000));
  EXPECT_EQ(worker.Request().State(), Done) << worker.Request().LastReply();
  EXPECT_EQ(g_received.size(), 2u);
  printf("stop took %llu ms\n", static_cast<unsigned long long>(took));
}

// The picture's server stalls after its first bytes (no progress comes): the
// stop still ends the worker at once, and the panel can send again.
TEST_F(WorkerTest, StoppingDuringAStalledPictureDownloadIsQuick) {
  RequestWorker worker(MakeRequest(TUYU, ZUNPA_STANDIN_PORT), panel.w);
  // The row is added after the worker exists; the request holds a pointer to `lookup`, so the row
  // is found at Start.
  lookup.table["stall"] = {10001, 0, "stall;"};  // the stand-in answers it with a stalling address
  ASSERT_TRUE(worker.Start("stall"));
  channeltest::Dispatch(1500);  // the blend reply came; the download hangs
  ASSERT_EQ(WaitForSingleObject(worker.Thread(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the download hangs";
  ULONGLONG begin = GetTickCount64();
  worker.Cancel();
  ULONGLONG took = GetTickCount64() - begin;
  EXPECT_LT(took, 1000u);
  EXPECT_EQ(WaitForSingleObject(worker.Thread(), 0), WAIT_OBJECT_0) << "the worker ended";
  EXPECT_FALSE(worker.Busy());
  // After Cancel the worker is not in the stopped state, which is why Start at the next line
  // succeeds.
  EXPECT_FALSE(worker.Stopped());
  ASSERT_TRUE(worker.Start("hello"));
  ASSERT_TRUE(channeltest::WaitDispatching(worker.Thread(), 30000));
  EXPECT_EQ(worker.Request().State(), Done) << worker.Request().LastReply();
}

TEST_F(WorkerTest, APanelThatGoesAwayStopsItsWorker) {
  // Held by unique_ptr so the worker can be destroyed at a chosen moment, after the panel's
  // windows.
  auto worker = std::make_unique<RequestWorker>(MakeRequest(TUYU, ZUNPA_STANDIN_SLOW_PORT), panel.w);
  ASSERT_TRUE(worker->Start("hello"));
  channeltest::Dispatch(300);
  // The panel's windows go first, then the panel's members.
  DestroyWindow(panel.w.panel);
  // Nulled so the Panel destructor calls DestroyWindow on null and not on the handle just
  // destroyed.
  panel.w.panel = nullptr;
  ULONGLONG begin = GetTickCount64();
  // Runs the worker's destructor, which must end the slow request within 2 s.
  worker.reset();
  EXPECT_LT(GetTickCount64() - begin, 2000u);
  channeltest::Dispatch(4000);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(WorkerTest, TheUsageReportGoesOutOncePerRun) {
  RequestWorker first(MakeRequest(TUYU, ZUNPA_STANDIN_PORT), panel.w);
  RequestWorker second(MakeRequest(LIWU, ZUNPA_STANDIN_PORT), panel.w);
  // Two separate workers, and only the first call returns true: the once-flag is shared between
  // RequestWorker instances.
  EXPECT_TRUE(first.StartUsageReportOnce());
  EXPECT_FALSE(second.StartUsageReportOnce());
  ASSERT_NE(first.UsageThread(), nullptr);
  ASSERT_TRUE(channeltest::WaitDispatching(first.UsageThread(), 30000));
  // The query is built from the partner and machine id set in MakeRequest; the '+' and '/' appear
  // as given.
  EXPECT_EQ(first.Request().LastUsageRequest(), "/RecUsed?t=2&p=1000&c=Ab+c/d==");
  EXPECT_NE(channeltest::ReadFile(std::string(ZUNPA_STANDIN_DATA) + "/requests.log")
                .find("/RecUsed?t=2&p=1000&c=Ab+c/d=="),
            std::string::npos);
}

// Reads up to 255 wide characters and converts them with Narrow.
std::string InputText(HWND input) {
  wchar_t text[256] = {};
  GetWindowTextW(input, text, 256);
  return Narrow(text);
}

TEST_F(WorkerTest, SendTextRefusesOrDisablesTheControlsAndStarts) {
  // A real EDIT replaces the recording input, so setting, trimming and reading its text work; the
  // old input stays a child of the panel.
  panel.w.input = CreateWindowW(L"EDIT", L"", WS_CHILD, 0, 0, 100, 20, panel.w.panel, nullptr, nullptr, nullptr);
  RequestWorker worker(MakeRequest(TUYU, ZUNPA_STANDIN_PORT), panel.w);
  // SendText receives a pointer to the hint and clears it when the prompt itself is sent (see
  // below).
  std::string hint = "请输入一句话！";
  std::vector<std::pair<std::string, UINT>> shown;
  int loading = 0;
  SendTextPanel p;
  p.panel = panel.w.panel;
  p.windows = panel.w;
  p.hint = &hint;
  p.showLoading = [&] { ++loading; };
  p.box = [&](const std::string& text, UINT icon) { shown.push_back({text, icon}); };
  // Sends apart by more than the minimum interval unless told otherwise.
  auto send = [&](const std::string& text, bool pause = true) {
    if (pause) Sleep(300);
    SetWindowTextW(p.windows.input, Wide(text).c_str());
    shown.clear();
    return SendText(worker, p);
  };

  // Blanks, full-width blanks and blanks: empty.
  EXPECT_FALSE(send("  \xA1\xA1\xA1\xA1  "));
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, UINT>>{{"发送内容不可为空！", MB_ICONWARNING}}));
  EXPECT_TRUE(IsWindowVisible(panel.w.copy) || (GetWindowLongW(panel.w.copy, GWL_STYLE) & WS_VISIBLE))
      << "the copy button is shown from the first send on";
  // The prompt itself: refused, the prompt is gone.
  EXPECT_FALSE(send("请输入一句话！"));
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, UINT>>{{"需要在输入框写一句话哦！", MB_ICONINFORMATION}}));
  EXPECT_EQ(hint, "");
  EXPECT_EQ(InputText(p.windows.input), "");
  EXPECT_EQ(loading, 0);
  // No worker thread has been started by the refused sends.
  EXPECT_EQ(worker.Thread(), nullptr);

  // A sentence: trimmed back into the box, controls disabled, the waiting page, the worker.
  for (HWND w : {p.windows.input, panel.w.send, panel.w.copy, panel.w.save}) EnableWindow(w, TRUE);
  EXPECT_TRUE(send(" hello  "));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(InputText(p.windows.input), "hello");
  EXPECT_EQ(loading, 1);
  for (HWND w : {p.windows.input, panel.w.send, panel.w.copy, panel.w.save}) EXPECT_FALSE(Enabled(w));
  // SendText refuses while the worker is busy.
  EXPECT_FALSE(SendText(worker, p)) << "nothing while the request runs";
  ASSERT_TRUE(channeltest::WaitDispatching(worker.Thread(), 30000));
  EXPECT_EQ(worker.Request().State(), Done);
  for (HWND w : {p.windows.input, panel.w.send, panel.w.copy, panel.w.save}) EXPECT_TRUE(Enabled(w));

  // Right after the result: too fast.
  EXPECT_FALSE(send("hello", false));
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, UINT>>{{"您发的太快了，等一下吧!", MB_ICONINFORMATION}}));
  EXPECT_TRUE(send("hello"));
  ASSERT_TRUE(channeltest::WaitDispatching(worker.Thread(), 30000));
}

TEST_F(WorkerTest, StoppedFromInsideTheResultMessageNothingFollows) {
  RequestWorker worker(MakeRequest(TUYU, ZUNPA_STANDIN_PORT), panel.w);
  // Makes Record cancel this worker from inside its result message.
  g_stopOnDone = &worker;
  ASSERT_TRUE(worker.Start("hello"));
  ULONGLONG begin = GetTickCount64();
  ASSERT_TRUE(channeltest::WaitDispatching(worker.Thread(), 30000));
  // Cleared before pumping again, so later messages cancel nothing.
  g_stopOnDone = nullptr;
  channeltest::Dispatch(300);
  // Exactly one message: the stop inside the result message keeps the focus message from being
  // sent.
  ASSERT_EQ(g_received.size(), 1u) << "the result message, and no focus message after the stop";
  EXPECT_EQ(g_received[0].message, kMsgRequestDone);
  EXPECT_FALSE(Enabled(panel.w.send)) << "nothing enabled after the stop";
  EXPECT_LT(GetTickCount64() - begin, 10000u);
  EXPECT_FALSE(worker.Busy());
}

}  // namespace
