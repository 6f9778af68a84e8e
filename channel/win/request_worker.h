// The request worker of a channel panel: each sent sentence runs the blend
// request on a thread of its own (ThreadPostRequest), which tells the panel by
// sent messages. At most one runs per panel, guarded by the busy flag under the
// panel's mutex. Stopping it (a panel that closes, the program that exits)
// aborts its network handles, waits at most 2 s, and from then on it sends
// nothing to any window.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>

#include "service/blend_request.h"
#include "service/sentence_check.h"

struct Run;
class CandidateFetch;

// The worker's messages: the request ended (to the panel; the panel rewrites
// its result page), and focus to the input box (-1, -1).
inline constexpr UINT kMsgRequestDone = WM_USER + 17;
inline constexpr UINT kMsgInputFocus = WM_USER + 5;

// The panel's windows the worker talks to. Any may be null.
struct WorkerWindows {
  HWND panel = nullptr;    // receives kMsgRequestDone
  HWND input = nullptr;    // receives kMsgInputFocus (-1, -1); enabled after a request
  HWND send = nullptr;     // enabled after a request
  HWND copy = nullptr;     // enabled after a request exactly when a picture came
  HWND save = nullptr;     // likewise
  HWND replace = nullptr;  // likewise, picture gift panels only
};

// How long stopping waits for a worker at most, so that a closing panel or
// the exiting program never waits 2 s. Closing the handles ends a request at
// once; a worker that still does not end (a failure box it shows, say) is left
// behind holding its own references.
inline constexpr DWORD kWorkerStopMs = 1500;

class RequestWorker {
 public:
  RequestWorker(std::shared_ptr<BlendRequest> request, WorkerWindows windows);
  ~RequestWorker();  // Cancel
  RequestWorker(const RequestWorker&) = delete;
  RequestWorker& operator=(const RequestWorker&) = delete;

  // Window thread. Starts ThreadPostRequest for a checked sentence; false when
  // a worker still runs (busy).
  bool Start(const std::string& sentence);
  // The busy flag, read under the panel mutex.
  bool Busy() const;
  // The last run was stopped (Cancel) and has not ended yet: the panel
  // looks usable but cannot send.
  bool Stopped() const;
  // The running or last worker thread, for waiting on it; valid until the next
  // Start or Cancel. Null when none was started.
  HANDLE Thread() const { return thread_; }

  // Window thread. Stops the running worker and the usage report: aborts their
  // requests (closes the WinInet handles, cancels the download), waits for
  // them at most kWorkerStopMs in all while handling messages sent
  // to this thread (a message the worker was sending before the stop is
  // delivered), and returns. Afterwards the worker sends nothing and enables no
  // window; a worker that is still running keeps the panel busy until it ends.
  void Cancel();

  // Once per run of the program: the usage report on a thread of its own
  // (ThreadPostRequestCount). False when it was started before in this process.
  bool StartUsageReportOnce();
  HANDLE UsageThread() const { return usageThread_; }

  // Further candidates per sentence, fetched side by side with it (0: none),
  // and the size of their thumbnails.
  void SetCandidateCount(int count, SIZE thumbnail) {
    candidateCount_ = count;
    thumbnailSize_ = thumbnail;
  }
  // Window thread, while no worker runs: the candidates still loading stop
  // (their requests fail at once) and tell the panel nothing more.
  void StopCandidates();
  // Window thread: a candidate of the latest sentence, once its message came,
  // and its thumbnail (handed over once).
  const CandidatePicture* Candidate(size_t slot) const;
  std::unique_ptr<Gdiplus::Bitmap> TakeThumbnail(size_t slot);

  BlendRequest& Request() { return *request_; }
  // The pace of sends: a finished request restarts the minimum interval.
  SendGate& Gate();

  struct Job;  // what a worker thread shares with its panel

 private:
  // The run hands its sentence's candidates to threads of their own.
  void OfferCandidates(const std::shared_ptr<Run>& run);
  static std::shared_ptr<CandidateFetch> Candidates(const std::shared_ptr<Run>& run);
  int candidateCount_ = 0;
  SIZE thumbnailSize_ = {};
  std::shared_ptr<BlendRequest> request_;
  std::shared_ptr<Job> job_;
  HANDLE thread_ = nullptr;
  HANDLE usageThread_ = nullptr;
};
