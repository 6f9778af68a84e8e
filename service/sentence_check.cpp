/*
 * Runs the checks before a send. The pace gate comes first, so even an empty or prompt sentence
 * restarts the interval; trimming, the empty test and the prompt comparison follow.
 */
#include "service/sentence_check.h"

namespace {

constexpr char kFullWidthBlank[] = "\xA1\xA1";

// '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Start of the last character, walking the GBK text from its beginning.
size_t LastCharacterStart(const std::string& text) {
  size_t pos = 0, last = 0;
  while (pos < text.size()) {
    last = pos;
    // A lead byte at the very end counts as one byte, so a dangling byte never pairs with nothing.
    pos += (IsLeadByte(text[pos]) && pos + 1 < text.size()) ? 2 : 1;
  }
  return last;
}

}  // namespace

std::string TrimSentence(const std::string& gbk) {
  size_t begin = 0, end = gbk.size();
  while (begin < end && IsAsciiSpace(gbk[begin])) ++begin;
  while (end > begin && IsAsciiSpace(gbk[end - 1])) --end;
  std::string text = gbk.substr(begin, end - begin);
  while (text.compare(0, 2, kFullWidthBlank) == 0) text.erase(0, 2);
  // The start check keeps a trailing A1 A1 from being the tail of another character. Example: B0
  // A1 A1 walks as B0A1, then A1, so the last start is 2, not 1, and nothing is cut.
  while (text.size() >= 2 && LastCharacterStart(text) == text.size() - 2 &&
         text.compare(text.size() - 2, 2, kFullWidthBlank) == 0)
    text.resize(text.size() - 2);
  return text;
}

std::string RefusalText(SendRefusal refusal, Channel channel) {
  switch (refusal) {
    case SendRefusal::TooFast: return "您发的太快了，等一下吧!";
    case SendRefusal::Empty: return "发送内容不可为空！";
    case SendRefusal::Prompt: return channel == TUYU ? "需要在输入框写一句话哦！" : "请输入礼物名称！";
    case SendRefusal::None: break;
  }
  return "";
}

bool SendGate::TooFast(uint64_t now) {
  if (last_ == 0) {
    last_ = now;
    return false;
  }
  // A refused attempt also moves last_, so clicks every 200 ms keep being refused.
  if (now - last_ < kMinimumIntervalMs) {
    last_ = now;
    return true;
  }
  return false;
}

SendRefusal CheckSentence(SendGate& gate, uint64_t now, std::string& sentence, const std::string& hint) {
  if (gate.TooFast(now)) return SendRefusal::TooFast;
  sentence = TrimSentence(sentence);
  if (sentence.empty()) return SendRefusal::Empty;
  if (!hint.empty() && sentence == hint) return SendRefusal::Prompt;
  return SendRefusal::None;
}
