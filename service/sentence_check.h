// The checks a sentence passes before it is sent (window thread): the pace of
// requests, trimming, the empty sentence and the prompt text.
#pragma once

#include <cstdint>
#include <string>

#include "service/blend_query.h"

enum class SendRefusal {
  None,      // send it
  TooFast,   // within the minimum interval of the last completion
  Empty,     // nothing left after trimming
  Prompt,    // the sentence is the prompt text of the empty input box
};

inline constexpr uint64_t kMinimumIntervalMs = 250;

// ASCII white space at both ends, then full-width blanks "　" (GBK A1 A1),
// leading ones first, then trailing ones.
std::string TrimSentence(const std::string& gbk);

// The message box text of a refusal ("" for None).
std::string RefusalText(SendRefusal refusal, Channel channel);

// The pace of one panel's requests. Times are milliseconds of a tick count.
class SendGate {
 public:
  // True when a send at `now` comes too soon; a refused attempt restarts the
  // interval. The first send ever passes and starts it.
  bool TooFast(uint64_t now);
  // A request ended at `now`.
  void Completed(uint64_t now) { last_ = now; }

 private:
  uint64_t last_ = 0;  // 0: none yet
};

// The checks of one send in their order. `sentence` is trimmed in place (the
// caller writes it back into the input box). The hint text is the prompt of
// the empty input box ("" once a real sentence was sent).
SendRefusal CheckSentence(SendGate& gate, uint64_t now, std::string& sentence, const std::string& hint);
