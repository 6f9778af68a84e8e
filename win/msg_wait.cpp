/*
 * Loops on MsgWaitForMultipleObjects and dispatches queued messages whenever input arrives. It
 * stops when the handle signals, time runs out, the wait fails, or an allowed WM_QUIT ends it.
 */
#include "win/msg_wait.h"

WaitResult WaitDispatching(HANDLE handle, DWORD timeoutMs, bool stopOnQuit) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD waited = GetTickCount() - start;
    // The remaining time is recomputed each turn, so dispatching never stretches the total
    // timeout.
    DWORD left = timeoutMs == INFINITE ? INFINITE : (waited >= timeoutMs ? 0 : timeoutMs - waited);
    DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return WaitResult::Signalled;
    if (r == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT && stopOnQuit) return WaitResult::Quit;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      continue;
    }
    if (r == WAIT_TIMEOUT) return WaitResult::TimedOut;
    if (r == WAIT_FAILED) return WaitResult::Failed;
  }
}
