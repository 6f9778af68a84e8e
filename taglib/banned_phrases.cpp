/*
 * Keeps the current banned-phrase list and builds it from either the built-in table or a list
 * file. The built-in UTF-8 table is converted to GBK once, on first request. The current list is a
 * function-local vector that starts as a copy of that result and is replaced whole by
 * SetBannedPhrases, where an empty replacement restores the built-in copy. LoadBannedPhraseFile
 * reads, parses and installs a file in one step.
 */
#include "taglib/banned_phrases.h"

#include "common/codepage.h"
#include "common/read_file.h"
#include "taglib/gbk_chars.h"

namespace taglib {
namespace {

// UTF-8 here so that the table does not depend on the compiler's execution
// character set; converted to GBK once.
const char8_t* const kDefaultPhrases[] = {
    u8"傻逼",     u8"煞笔",     u8"傻屄",     u8"操你妈",       u8"草泥马",   u8"他妈的",
    u8"你妈的",   u8"狗日的",   u8"王八蛋",   u8"贱人",         u8"婊子",     u8"杂种",
    u8"畜生",     u8"脑残",     u8"智障",     u8"白痴",         u8"弱智",     u8"鸡巴",
    u8"强奸",     u8"卖淫",     u8"嫖娼",     u8"淫荡",         u8"骚货",     u8"贱货",
    u8"狗娘养的", u8"婊子养的", u8"日你妈",   u8"干你娘",       u8"屁眼",     u8"妈逼",
    u8"操蛋",     u8"蠢货",     u8"人渣",     u8"龟孙子",       u8"狗东西",   u8"死全家",
    u8"臭婊子",   u8"烂货",     u8"淫妇",     u8"色情",         u8"做爱",     u8"性交",
    u8"口交",     u8"自慰",     u8"阴茎",     u8"滚你妈的",     u8"去你妈的", u8"我操你大爷",
    u8"生儿子没屁眼", u8"王八羔子", u8"狗杂种", u8"死变态",     u8"下贱",     u8"傻逼",
};

bool IsPhrase(std::string_view text) {
  // Four to fourteen bytes, even in number, with each byte pair a GBK Chinese character: two to
  // seven characters. For example, a 5-byte line is rejected at once.
  if (text.size() < 4 || text.size() > 14 || text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2)
    if (!IsChineseChar(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]))) return false;
  return true;
}

std::vector<std::string>& Current() {
  // First use copies the converted built-in list.
  static std::vector<std::string> phrases = DefaultBannedPhrases();
  return phrases;
}

}  // namespace

const std::vector<std::string>& DefaultBannedPhrases() {
  static const std::vector<std::string> phrases = [] {
    std::vector<std::string> list;
    for (const char8_t* phrase : kDefaultPhrases) list.push_back(zunpa::Utf8ToGbk(reinterpret_cast<const char*>(phrase)));
    return list;
  }();
  return phrases;
}

std::vector<std::string> ParseBannedPhraseList(std::string_view text, std::vector<std::string>* rejected) {
  std::vector<std::string> phrases;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is taken whole.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Trimming comes first, so a '#' after leading blanks still marks a comment. Duplicates are
    // kept as given.
    if (line.empty() || line.front() == '#') continue;
    if (IsPhrase(line))
      phrases.emplace_back(line);
    else if (rejected)
      rejected->emplace_back(line);
  }
  return phrases;
}

const std::vector<std::string>& BannedPhrases() { return Current(); }

void SetBannedPhrases(std::vector<std::string> phrases) {
  Current() = phrases.empty() ? DefaultBannedPhrases() : std::move(phrases);
}

bool LoadBannedPhraseFile(const std::string& gbkPath) {
  std::string bytes;
  std::vector<std::string> phrases;
  // An unreadable file, or one where every line is skipped, leaves `phrases` empty. That installs
  // the built-in list and returns false.
  if (ReadWholeFile(gbkPath, bytes)) phrases = ParseBannedPhraseList(bytes);
  bool found = !phrases.empty();
  SetBannedPhrases(std::move(phrases));
  return found;
}

}  // namespace taglib
