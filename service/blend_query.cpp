/*
 * Builds the texts sent to the picture service and takes its replies apart: the blend query for
 * either channel, the gift reply, the download address and file name, and the usage report.
 */
#include "service/blend_query.h"

#include "app/identity.h"
#include "service/encoding.h"

std::string BuildBlendRequest(const BlendQuery& q) {
  // The same Base64 client name is sent as both n and pw.
  std::string client = Base64Encode(q.clientName);
  std::string r = q.path + q.sentence;
  if (!q.userId.empty()) r += "&tuid=" + EncodeUTF8(q.userId);
  r += "&n=" + client;
  r += "&pw=" + client;
  r += "&sr=" + q.resultKind;
  // The chat channel sends tid before tag, while the gift channel sends tag, then tid, then rt.
  std::string keywords = q.keywords.empty() ? "" : "&tag=" + q.keywords;
  if (q.channel == TUYU) {
    r += "&tid=" + q.templateId + keywords;
  } else {
    r += keywords + "&tid=" + q.templateId;
    r += q.reuse ? "&rt=1" : "&rt=2";
  }
  r += "&s=2&p=" + EscapeRawValue(q.partner);
  // A silent client sends the machine id through EncodeUTF8; other clients send it only
  // raw-escaped.
  r += "&c=" + (q.silent ? EncodeUTF8(q.machineId) : EscapeRawValue(q.machineId));
  return r;
}

void SplitGiftReply(const std::string& reply, std::string& address, std::string& templateId,
                    std::string& maximumLength) {
  // For "a|12|300" this gives maximumLength "300", templateId "12" and address "a"; for "a|12"
  // only maximumLength becomes "12" and templateId keeps its value.
  address = reply;
  size_t bar = address.rfind('|');
  if (bar == std::string::npos) return;
  maximumLength = address.substr(bar + 1);
  address.resize(bar);
  bar = address.rfind('|');
  if (bar == std::string::npos) return;
  templateId = address.substr(bar + 1);
  address.resize(bar);
}

// With no ";" in the text, find gives npos and the whole text is kept.
std::string FirstAddress(const std::string& addresses) { return addresses.substr(0, addresses.find(';')); }

std::string AddressExtension(const std::string& address) {
  size_t dot = address.rfind('.');
  if (dot == std::string::npos) return "png";
  std::string ext = address.substr(dot + 1);
  if (ext.empty() || ext.find_first_of("/\\:*?\"<>|") != std::string::npos) return "png";
  return ext;
}

std::string DownloadFileName(const std::string& folder, int counter, Channel channel, const std::string& address) {
  // Folder "tmp/", counter 3, the chat channel and "x/a.jpg" give "tmp/3-YU.jpg".
  return folder + std::to_string(counter) + (channel == TUYU ? "-YU." : "-LI.") + AddressExtension(address);
}

std::string BuildUsageRequest(const std::string& path, const std::string& heldMachineId, const std::string& jiami,
                              const std::string& partner, const std::string& userId, const std::string& cipherKey) {
  // Only the exact value "TRUE" deciphers the held id.
  std::string machineId = jiami == "TRUE" ? DecipherMachineId(heldMachineId, cipherKey) : heldMachineId;
  std::string r = path;
  if (!userId.empty()) r += "&tuid=" + EncodeUTF8(userId);
  r += "&p=" + EscapeRawValue(partner) + "&c=" + EscapeRawValue(machineId, true);
  return r;
}
