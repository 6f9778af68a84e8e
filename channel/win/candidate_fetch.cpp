/*
 * Fetches a sentence's extra candidate pictures, one thread each, and reports each result through
 * talk_ as a message sent to the panel window. Each thread's FetchWork holds a shared reference to
 * the CandidateFetch, so the object and its handles live until the last thread and the caller let
 * go. thumbnails_ is sized before any thread starts and each thread writes only its own slot. The
 * window thread takes each thumbnail with TakeThumbnail after that slot's message arrives.
 */
#include "channel/win/candidate_fetch.h"

#include <process.h>

#include "channel/win/picture_decode.h"
#include "common/log.h"
#include "common/syserror.h"

namespace {

struct FetchWork {
  std::shared_ptr<CandidateFetch> fetch;
  size_t slot;
};

}  // namespace

std::shared_ptr<CandidateFetch> CandidateFetch::Start(std::shared_ptr<BlendRequest> request,
                                                      std::vector<CandidatePicture> candidates, SIZE thumbnail,
                                                      HWND panel, Talk talk) {
  if (!request) return nullptr;
  std::shared_ptr<CandidateFetch> fetch(new CandidateFetch);
  fetch->request_ = std::move(request);
  fetch->candidates_ = std::move(candidates);
  fetch->thumbnails_.resize(fetch->candidates_.size());
  fetch->thumbnailSize_ = thumbnail;
  fetch->panel_ = panel;
  fetch->talk_ = std::move(talk);
  for (size_t slot = 0; slot < fetch->candidates_.size(); ++slot) {
    auto* work = new FetchWork{fetch, slot};
    auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Fetch, work, 0, nullptr));
    if (!thread) {
      WriteLog(Fmt("FetchCandidate %s", LastErrorText().c_str()));
      // Deleting the work drops its reference to the fetch; this slot then never reports.
      delete work;
      continue;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    fetch->threads_.push_back(thread);
  }
  // When no thread started, the only reference is the local one, so the fetch is destroyed on
  // return.
  return fetch->threads_.empty() ? nullptr : fetch;
}

CandidateFetch::~CandidateFetch() {
  for (HANDLE thread : threads_) CloseHandle(thread);
}

unsigned __stdcall CandidateFetch::Fetch(void* parameter) {
  std::unique_ptr<FetchWork> work(static_cast<FetchWork*>(parameter));
  CandidateFetch& fetch = *work->fetch;
  try {
    const size_t slot = work->slot;
    bool arrived = fetch.request_->FetchCandidate(fetch.candidates_[slot]);
    if (arrived) {
      std::unique_ptr<Gdiplus::Bitmap> picture = DecodePictureFile(fetch.candidates_[slot].file);
      if (picture)
        fetch.thumbnails_[slot] = ThumbnailOnWhite(*picture, fetch.thumbnailSize_.cx, fetch.thumbnailSize_.cy);
      // A picture that downloaded but could not be decoded or made into a thumbnail counts as
      // failed.
      arrived = fetch.thumbnails_[slot] != nullptr;
    }
    fetch.talk_([&] {
      // SendMessageW blocks this thread until the panel handles the message, which is why waiting
      // on these threads must handle sent messages (WaitForThread).
      if (fetch.panel_) SendMessageW(fetch.panel_, kMsgCandidateDone, work->slot, arrived ? 1 : 0);
    });
  } catch (...) {
    WriteLog(Fmt("FetchCandidate %s", LastErrorText().c_str()));
  }
  return 0;
}

std::unique_ptr<Gdiplus::Bitmap> CandidateFetch::TakeThumbnail(size_t slot) {
  // Moving the thumbnail out leaves the slot null, so a second call returns null.
  return slot < thumbnails_.size() ? std::move(thumbnails_[slot]) : nullptr;
}

void CandidateFetch::Wait(ULONGLONG deadline) const {
  for (HANDLE thread : threads_) WaitForThread(thread, deadline);
}

void WaitForThread(HANDLE thread, ULONGLONG deadline) {
  while (thread) {
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    // Waking on QS_SENDMESSAGE lets the waiting window thread answer a worker's SendMessageW;
    // without it the two threads would wait on each other until the deadline.
    DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, static_cast<DWORD>(deadline - now), QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) return;  // ended, timed out or failed
    MSG msg;
    // PeekMessageW handles the pending sent messages; the loop then waits again with the time
    // left.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}
