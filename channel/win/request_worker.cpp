#include "channel/win/request_worker.h"

#include <process.h>

#include <atomic>
#include <mutex>

#include "channel/win/candidate_fetch.h"
#include "common/log.h"
#include "common/syserror.h"

// One run of the worker: the sentence, and the stop switch that guards every
// message the run sends. The run holds the lock while it sends, so a stop that
// holds the lock knows that no message is on its way and none will follow.
struct Run {
  std::string sentence;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> talking{false};  // inside Talk: the window thread may be handling our message
  std::mutex sendLock;
  std::mutex fetchLock;
  std::shared_ptr<CandidateFetch> fetch;  // the sentence's further candidates (under fetchLock)

  // Runs `talk` (one message to a window) unless the run was stopped.
  template <typename F>
  void Talk(F talk) {
    std::lock_guard<std::mutex> lock(sendLock);
    if (cancelled) return;
    talking = true;
    talk();
    talking = false;
  }
};

struct RequestWorker::Job {
  std::shared_ptr<BlendRequest> request;
  WorkerWindows windows;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);  // the panel mutex: guards busy
  bool busy = false;
  SendGate gate;
  std::shared_ptr<Run> run;  // the latest run (window thread only)

  ~Job() { CloseHandle(mutex); }

  // Sets busy to `value`; with `onlyIfIdle`, only when it was clear. True when it was set.
  bool SetBusy(bool value, bool onlyIfIdle = false) {
    WaitForSingleObject(mutex, INFINITE);
    bool set = !(onlyIfIdle && busy);
    if (set) busy = value;
    ReleaseMutex(mutex);
    return set;
  }
  bool Busy() {
    WaitForSingleObject(mutex, INFINITE);
    bool b = busy;
    ReleaseMutex(mutex);
    return b;
  }
};

namespace {

struct Work {
  std::shared_ptr<RequestWorker::Job> job;
  std::shared_ptr<Run> run;
};

void Enable(HWND window, bool enable) {
  if (window) EnableWindow(window, enable);
}

unsigned __stdcall ThreadPostRequest(void* parameter) {
  std::unique_ptr<Work> work(static_cast<Work*>(parameter));
  RequestWorker::Job& job = *work->job;
  Run& run = *work->run;
  try {
    PanelState state = job.request->Post(run.sentence);
    const WorkerWindows& w = job.windows;
    const bool picture = state == Done;
    run.Talk([&] {
      if (w.panel) SendMessageW(w.panel, kMsgRequestDone, 0, 0);
    });
    job.request->ReleaseCandidates();  // the panel has painted the picture
    if (job.request->GetChannel() == LIWU) run.Talk([&] { Enable(w.replace, picture); });
    run.Talk([&] { Enable(w.save, picture); });
    run.Talk([&] { Enable(w.copy, picture); });
    run.Talk([&] { Enable(w.send, true); });
    run.Talk([&] { Enable(w.input, true); });
    // After a failure the sentence stays selected: Enter sends it again, typing replaces it.
    const WPARAM from = picture ? static_cast<WPARAM>(-1) : 0;
    run.Talk([&] {
      if (w.input) SendMessageW(w.input, kMsgInputFocus, from, static_cast<LPARAM>(-1));
    });
  } catch (...) {
    WriteLog(Fmt("ThreadPostRequest %s", LastErrorText().c_str()));
    // The panel usable again, with the error picture (its state follows the request's).
    const WorkerWindows& w = job.windows;
    job.request->MarkFailed();
    try {
      run.Talk([&] {
        if (w.panel) SendMessageW(w.panel, kMsgRequestDone, 0, 0);
        Enable(w.send, true);
        Enable(w.input, true);
      });
    } catch (...) {
    }
  }
  job.gate.Completed(GetTickCount64());
  job.SetBusy(false);
  return 0;
}

unsigned __stdcall ThreadPostRequestCount(void* parameter) {
  std::unique_ptr<std::shared_ptr<BlendRequest>> request(static_cast<std::shared_ptr<BlendRequest>*>(parameter));
  (*request)->SendUsageReport();  // logs "ThreadPostRequestCount %s" itself
  return 0;
}

std::atomic<bool> g_usageReportStarted{false};

// Lets messages sent to this thread through for up to `ms`.
void HandleSentMessages(DWORD ms) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_SENDMESSAGE);
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

}  // namespace

RequestWorker::RequestWorker(std::shared_ptr<BlendRequest> request, WorkerWindows windows)
    : request_(std::move(request)), job_(std::make_shared<Job>()) {
  job_->request = request_;
  job_->windows = windows;
}

RequestWorker::~RequestWorker() {
  Cancel();
  if (thread_) CloseHandle(thread_);
  if (usageThread_) CloseHandle(usageThread_);
}

bool RequestWorker::Busy() const { return job_->Busy(); }

bool RequestWorker::Stopped() const { return job_->run && job_->run->cancelled && job_->Busy(); }

SendGate& RequestWorker::Gate() { return job_->gate; }

bool RequestWorker::Start(const std::string& sentence) {
  if (!job_->SetBusy(true, true)) return false;
  request_->Resume();
  if (thread_) CloseHandle(thread_);
  if (job_->run) job_->run->cancelled = true;  // the candidates of the sentence before tell nothing more
  job_->run = std::make_shared<Run>();
  job_->run->sentence = sentence;
  OfferCandidates(job_->run);
  auto* work = new Work{job_, job_->run};
  thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadPostRequest, work, 0, nullptr));
  if (!thread_) {
    WriteLog(Fmt("ThreadPostRequest %s", LastErrorText().c_str()));
    delete work;
    job_->SetBusy(false);
    return false;
  }
  return true;
}

void RequestWorker::Cancel() {
  const ULONGLONG deadline = GetTickCount64() + kWorkerStopMs;
  std::shared_ptr<Run> run = job_->run;
  if (run) run->cancelled = true;  // before the abort, which lets the worker go on at once
  request_->Abort();
  // Stopped while handling a message another thread sent, perhaps the
  // worker's own (it then waits for us): answer it now, so that the worker goes
  // on and finds itself stopped at its next message.
  if (run && run->talking && InSendMessage()) ReplyMessage(0);
  // A message on its way is delivered before the stop returns.
  if (run) {
    bool locked = false;
    while (!(locked = run->sendLock.try_lock()) && GetTickCount64() < deadline) HandleSentMessages(10);
    if (locked) run->sendLock.unlock();
  }
  WaitForThread(thread_, deadline);
  if (std::shared_ptr<CandidateFetch> fetch = Candidates(run)) fetch->Wait(deadline);
  WaitForThread(usageThread_, deadline);
}

void RequestWorker::OfferCandidates(const std::shared_ptr<Run>& run) {
  if (candidateCount_ <= 0) return request_->SetCandidates(0, nullptr);
  std::weak_ptr<Run> weak = run;
  const HWND panel = job_->windows.panel;
  std::weak_ptr<BlendRequest> request = request_;
  const SIZE thumbnail = thumbnailSize_;
  request_->SetCandidates(candidateCount_, [request, weak, panel, thumbnail](std::vector<CandidatePicture> candidates) {
    std::shared_ptr<Run> run = weak.lock();
    if (!run || run->cancelled) return;
    auto talk = [weak](const std::function<void()>& message) {
      if (std::shared_ptr<Run> run = weak.lock()) run->Talk(message);
    };
    std::shared_ptr<CandidateFetch> fetch = CandidateFetch::Start(request.lock(), std::move(candidates), thumbnail, panel, talk);
    std::lock_guard<std::mutex> lock(run->fetchLock);
    run->fetch = std::move(fetch);
  });
}

std::shared_ptr<CandidateFetch> RequestWorker::Candidates(const std::shared_ptr<Run>& run) {
  if (!run) return nullptr;
  std::lock_guard<std::mutex> lock(run->fetchLock);
  return run->fetch;
}

void RequestWorker::StopCandidates() {
  if (job_->run) job_->run->cancelled = true;
  request_->AbortCandidates();
}

std::unique_ptr<Gdiplus::Bitmap> RequestWorker::TakeThumbnail(size_t slot) {
  std::shared_ptr<CandidateFetch> fetch = Candidates(job_->run);
  return fetch ? fetch->TakeThumbnail(slot) : nullptr;
}

const CandidatePicture* RequestWorker::Candidate(size_t slot) const {
  std::shared_ptr<CandidateFetch> fetch = Candidates(job_->run);
  return fetch ? fetch->At(slot) : nullptr;
}

bool RequestWorker::StartUsageReportOnce() {
  if (g_usageReportStarted.exchange(true)) return false;
  auto* request = new std::shared_ptr<BlendRequest>(request_);
  usageThread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadPostRequestCount, request, 0, nullptr));
  if (!usageThread_) {
    WriteLog(Fmt("ThreadPostRequestCount %s", LastErrorText().c_str()));
    delete request;
  }
  return true;
}
