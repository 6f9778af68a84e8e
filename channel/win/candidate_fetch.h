// The further candidates of one sentence, fetched side by side: one thread per
// candidate, each telling the panel when its picture arrived or failed.
#pragma once

#include <windows.h>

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
  static std::shared_ptr<CandidateFetch> Start(std::shared_ptr<BlendRequest> request,
                                               std::vector<CandidatePicture> candidates, HWND panel, Talk talk);
  ~CandidateFetch();

  // Window thread, once the candidate's message came.
  const CandidatePicture* At(size_t slot) const { return slot < candidates_.size() ? &candidates_[slot] : nullptr; }
  // Waits for the threads until the deadline, handling sent messages.
  void Wait(ULONGLONG deadline) const;

 private:
  CandidateFetch() = default;
  static unsigned __stdcall Fetch(void* parameter);

  std::shared_ptr<BlendRequest> request_;
  std::vector<CandidatePicture> candidates_;
  HWND panel_ = nullptr;
  Talk talk_;
  std::vector<HANDLE> threads_;
};

// Waits for a thread until the deadline, handling messages sent to this thread meanwhile.
void WaitForThread(HANDLE thread, ULONGLONG deadline);
