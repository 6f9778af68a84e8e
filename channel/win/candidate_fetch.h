// The further candidates of one sentence, fetched side by side: one thread per
// candidate, each telling the panel when its picture arrived or failed.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "service/blend_request.h"

// To the panel: candidate `wParam` ended; lParam 1 when its picture is on disk.
inline constexpr UINT kMsgCandidateDone = WM_USER + 18;

class CandidateFetch {
 public:
  // Runs one message to a window unless the request was stopped.
  using Talk = std::function<void(const std::function<void()>&)>;

  // Starts a thread per candidate (worker thread). Null when none could start.
  // Each thread fetches its picture and makes its thumbnail of `thumbnail`
  // size, at a lower priority than the sentence's own worker.
  static std::shared_ptr<CandidateFetch> Start(std::shared_ptr<BlendRequest> request,
                                               std::vector<CandidatePicture> candidates, SIZE thumbnail, HWND panel,
                                               Talk talk);
  ~CandidateFetch();

  // Window thread, once the candidate's message came.
  const CandidatePicture* At(size_t slot) const { return slot < candidates_.size() ? &candidates_[slot] : nullptr; }
  // The candidate's thumbnail, handed over once (null when it has none).
  std::unique_ptr<Gdiplus::Bitmap> TakeThumbnail(size_t slot);
  // Waits for the threads until the deadline, handling sent messages.
  void Wait(ULONGLONG deadline) const;

 private:
  CandidateFetch() = default;
  static unsigned __stdcall Fetch(void* parameter);

  std::shared_ptr<BlendRequest> request_;
  std::vector<CandidatePicture> candidates_;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> thumbnails_;  // one per candidate
  SIZE thumbnailSize_ = {};
  HWND panel_ = nullptr;
  Talk talk_;
  std::vector<HANDLE> threads_;
};

// Waits for a thread until the deadline, handling messages sent to this thread meanwhile.
void WaitForThread(HANDLE thread, ULONGLONG deadline);
