// What the WinInet requests and downloads share: the asynchronous sessions
// report each step through OnStatus, and the caller waits for that report,
// for a stop, or for its time bounds, whichever comes first, so that no stop
// ever waits for the network.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <string>
#include <vector>

// One request on the wire. It lives until both its caller and the request
// handle are done with it: a step given up on may still write into it.
struct Call {
  explicit Call(size_t bufferSize) : buffer(bufferSize) {}
  ~Call() { CloseHandle(done); }
  void Release() {
    if (--owners == 0) delete this;
  }

  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD error = ERROR_SUCCESS;
  DWORD read = 0;
  std::vector<char> buffer;
  std::atomic<int> owners{2};
};

// The status callback of every session: ends the wait of a Call.
void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD);

// What ends a wait besides the step's own report. Zero times mean none.
struct WaitBounds {
  HANDLE abortEvent = nullptr;                 // set by another thread
  const std::atomic<bool>* cancel = nullptr;   // looked at every few milliseconds
  ULONGLONG deadline = 0, stallAt = 0;          // GetTickCount64 times
};

enum class StepEnd { Done, Failed, Cancelled, Late, Stalled };

// Issues one asynchronous step (`start` calls WinInet) and waits for it within
// the bounds. `code` is the step's error code when it failed.
template <typename Start>
StepEnd RunStep(Call& call, const WaitBounds& bounds, DWORD& code, Start start);
StepEnd WaitStep(BOOL started, Call& call, const WaitBounds& bounds, DWORD& code);

template <typename Start>
StepEnd RunStep(Call& call, const WaitBounds& bounds, DWORD& code, Start start) {
  ResetEvent(call.done);  // a report of an earlier step that ended at once is no report of this one
  return WaitStep(start(), call, bounds, code);
}

// WinInet's own codes (12001 and up) have their messages in wininet.dll.
std::string InternetErrorText(DWORD code);

// Opens a request on the connection with the program's request headers
// (`withBodyHeaders`: also the form content type and the compressed encodings
// of the service requests). Null when it cannot be opened.
HINTERNET OpenRequest(HINTERNET connection, const wchar_t* verb, const std::wstring& object, DWORD flags, Call* call,
                      bool withBodyHeaders);

// The download of one address into a file within the limits (the session's Fetch).
struct FetchLimits;
enum class FetchEnd;
FetchEnd FetchWithSession(HINTERNET session, const std::string& address, const std::string& file,
                          const FetchLimits& limits, std::string& error);
