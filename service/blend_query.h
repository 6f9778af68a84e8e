// The texts of the picture service requests and replies: request paths and
// queries of both channels, the picture gift reply, the names of downloaded
// pictures, and the usage report.
#pragma once

#include <string>

// Channel kind: 0 picture chat (TUYU, files "YU"), 1 picture gift (LIWU, files "LI").
enum Channel { TUYU = 0, LIWU = 1 };

inline constexpr char kBlendPathChat[] = "/TextBlender?t=";
inline constexpr char kBlendPathGift[] = "/TextBlenderTuLi?t=";
inline constexpr char kUsagePath[] = "/RecUsed?t=2";

// The values of one blend request, as they travel (escaped where they must be).
struct BlendQuery {
  Channel channel = TUYU;
  std::string path;            // kBlendPathChat or kBlendPathGift
  std::string sentence;        // escaped with EncodeUTF8
  std::string userId;          // plain; escaped here
  std::string clientName;      // plain; sent in Base64 as n and pw
  std::string resultKind;      // decimal
  std::string templateId;      // decimal
  std::string keywords;        // escaped with EncodeUTF8
  bool reuse = false;          // picture gift: rt=1 (reuse the shown template) else rt=2
  std::string partner;         // only its control bytes and blanks escaped
  std::string machineId;       // as held (control bytes and blanks escaped)
  bool silent = false;         // escape the machine id
};

// The request of one sentence, parameters in the service's order.
std::string BuildBlendRequest(const BlendQuery& query);

// Splits a picture gift reply "address|template id|maximum length" at its last
// "|", then again: each split happens only where a "|" exists and only then
// replaces the value it yields.
void SplitGiftReply(const std::string& reply, std::string& address, std::string& templateId,
                    std::string& maximumLength);

// The address to download from: the text up to the first ";".
std::string FirstAddress(const std::string& addresses);

// The extension of a picture address: the text after its last ".". When there
// is none, or it cannot be part of a file name (it holds "/", "?" and the
// like), the pictures of our service are PNG: "png".
std::string AddressExtension(const std::string& address);

// "%s%d-YU.%s" or "%s%d-LI.%s": folder (ends in a separator), counter, extension.
std::string DownloadFileName(const std::string& folder, int counter, Channel channel, const std::string& address);

// The usage report: "/RecUsed?t=2", "&tuid=" when there is a user id, "&p="
// and the partner, "&c=" and the plain machine id (deciphered when the stored
// "JIAMI" value is "TRUE"); anything but printable ASCII in the id is
// percent-escaped.
std::string BuildUsageRequest(const std::string& path, const std::string& heldMachineId, const std::string& jiami,
                              const std::string& partner, const std::string& userId, const std::string& cipherKey);
