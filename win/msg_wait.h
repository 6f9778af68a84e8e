// Waiting for a process while the calling thread keeps dispatching its messages.
#pragma once

#include <windows.h>

enum class WaitResult { Signalled, Quit, Failed, TimedOut };

// Waits for `handle` with MsgWaitForMultipleObjects; on input removes and
// dispatches every queued message. A WM_QUIT among them ends the wait with
// Quit when `stopOnQuit` is set (otherwise it is dispatched like the others).
WaitResult WaitDispatching(HANDLE handle, DWORD timeoutMs, bool stopOnQuit);
