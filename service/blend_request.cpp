/*
 * Sends one sentence to the blend service and downloads the picture that its reply names.
 * SetupEndpoints must run first: it resolves the channel's endpoints and opens a blend session and
 * a usage session, each with its connection. Post looks up or reuses a template, builds the query
 * with BuildBlendRequest, sends it, splits a gift reply and fetches the picture through download_,
 * which uses the blend session. Abort marks the request aborted and aborts every connection under
 * connectionLock_, and Resume reconnects the blend connection; while the request is aborted, no
 * failure box is shown.
 */
#include "service/blend_request.h"

#include <cstdlib>

#include "common/log.h"
#include "common/read_file.h"
#include "common/syserror.h"
#include "service/encoding.h"
#include "skin/picture_info.h"
#include "zunpa_settings.h"

std::string TempFolderFailureText(const std::string& tempFolder) {
  return "Zunpa无法在临时文件夹里写入文件：\n" + tempFolder +
         "\n请检查磁盘是否已满、这个文件夹是否可以写入（是否只读、是否被其他程序占用），然后再发送一次。";
}

std::string EscapedKeywords(std::string text) {
  // Drops one trailing ";": "sun;moon;" becomes "sun;moon", while a lone ";" is kept.
  if (text.size() > 1 && text.back() == ';') text.pop_back();
  return EncodeUTF8(text);
}

BlendRequest::BlendRequest(Channel channel, ClientValues values, SentenceLookup* lookup)
    : channel_(channel),
      values_(std::move(values)),
      lookup_(lookup),
      makeSession_(CreateHttpSession),
      download_([this](const std::string& address, const std::string& file, unsigned limitMs, std::string& error) {
        // The picture comes through the blend request's own session.
        FetchLimits limits;
        limits.deadlineMs = limitMs;
        limits.cancel = &aborted_;
        // Without a blend session the file comes through DownloadToFile with the same limit and
        // abort flag; otherwise success means the fetch ended Done.
        if (!blendSession_) return DownloadToFile(address, file, limitMs, error, &aborted_);
        return blendSession_->Fetch(address, file, limits, error) == FetchEnd::Done;
      }),
      downloadLimitMs_(ZUNPA_DOWNLOAD_LIMIT_MS) {}

BlendRequest::~BlendRequest() {
  SafeDeleteConnection(blendConnection_);
  SafeDeleteConnection(usageConnection_);
}

void BlendRequest::SetupEndpoints(const ServiceAddresses& addresses) {
  endpoints_ = ResolveEndpoints(addresses, channel_);
  // Both sessions come from makeSession_, and the blend session gets kBlendTimeoutMs before it
  // connects.
  blendSession_ = makeSession_();
  usageSession_ = makeSession_();
  usageConnection_ = usageSession_->Connect(endpoints_.usage.host, endpoints_.usage.port);
  blendSession_->SetConnectTimeout(kBlendTimeoutMs);
  blendConnection_ = blendSession_->Connect(endpoints_.blend.host, endpoints_.blend.port);
}

void BlendRequest::FindTemplate(std::string& sentence, std::string& templateId, std::string& resultKind,
                                std::string& keywords) {
  // This is reset on each lookup; only a negative template id is kept in it.
  retrievalCode_ = 0;
  if (channel_ == LIWU && reuse_) {
    // Reused gift values go through atoi, so an empty saved id becomes "0"; the sentence is not
    // masked on this path.
    templateId = std::to_string(std::atoi(savedTemplateId_.c_str()));
    resultKind = std::to_string(std::atoi(savedResultKind_.c_str()));
    keywords = savedKeywords_;
    return;
  }
  // A missing lookup counts as id -1, which Post treats as having no template.
  int id = lookup_ ? lookup_->Retrieval(sentence, channel_) : -1;
  int kind = -1;
  if (id < 0) retrievalCode_ = id;
  if (id < 0) {
    WriteLog(Fmt(channel_ == TUYU ? "获取图聊模板ID失败，ErrCode %d" : "获取图礼模板ID失败，ErrCode %d", id));
  } else {
    kind = lookup_->ResultKind();
    keywords = EscapedKeywords(lookup_->Keywords());
  }
  // Masking changes the caller's sentence, which Post then encodes.
  if (lookup_) lookup_->MaskBannedPhrases(sentence);
  templateId = std::to_string(id);
  resultKind = std::to_string(kind);
  // Gift values are kept for a later reuse request.
  if (channel_ == LIWU) {
    savedTemplateId_ = templateId;
    savedResultKind_ = resultKind;
    savedKeywords_ = keywords;
  }
}

PanelState BlendRequest::Post(std::string sentence) {
  try {
    BlendQuery q;
    q.channel = channel_;
    FindTemplate(sentence, q.templateId, q.resultKind, q.keywords);
    q.path = endpoints_.blend.path.empty() ? (channel_ == TUYU ? kBlendPathChat : kBlendPathGift)
                                           : endpoints_.blend.path;
    q.sentence = EncodeUTF8(sentence);
    q.userId = values_.userId;
    q.clientName = endpoints_.clientName;
    q.reuse = reuse_;
    // Reuse holds for one request only.
    reuse_ = false;
    q.partner = values_.partner;
    q.machineId = values_.machineId;
    q.silent = values_.silent;
    lastRequest_ = BuildBlendRequest(q);
    OfferCandidates(q);  // side by side with this one, once its picture is shown

    if (!blendConnection_) {
      WriteLog("创建文字合成连接失败,重新创建");
      // The reconnection happens under connectionLock_, which Abort and Resume also take.
      std::lock_guard<std::mutex> lock(connectionLock_);
      if (blendSession_) blendConnection_ = blendSession_->Connect(endpoints_.blend.host, endpoints_.blend.port);
    }
    if (blendConnection_) blendConnection_->SetTimeouts(kBlendTimeoutMs, kBlendTimeoutMs);

    serviceReply_.clear();
    failure_ = PostFailure::None;
    // An aborted request tells nobody.
    FailureBox box = [this](const std::string& text) {
      if (box_ && !aborted_) box_(text);
    };
    if (aborted_) {
      lastReply_ = kExceptionReply;
      failure_ = PostFailure::Network;
    } else if (std::atoi(q.templateId.c_str()) >= 0 && std::atoi(q.resultKind.c_str()) >= 0) {
      // The request is sent only when both the template id and the result kind are at least 0;
      // otherwise nothing goes out and the failure is NoTemplate.
      lastReply_ = SendRequest(blendConnection_.get(), lastRequest_, ReplyCheck::Url, box, &serviceReply_);
      // An empty service reply means the network failed, while any reply text means the service
      // refused.
      if (lastReply_ == kExceptionReply) failure_ = serviceReply_.empty() ? PostFailure::Network : PostFailure::Refused;
    } else {
      lastReply_ = kExceptionReply;
      failure_ = PostFailure::NoTemplate;
    }
    if (lastReply_ == kExceptionReply || aborted_) {
      state_ = Failed;
    } else {
      std::string address = lastReply_;
      // A gift reply replaces savedTemplateId_ with the id it carries, and the address loses its
      // two trailing fields.
      if (channel_ == LIWU) SplitGiftReply(lastReply_, address, savedTemplateId_, maximumLength_);
      state_ = DownLoadFile(address) ? Done : Failed;
      if (state_ == Failed) failure_ = PostFailure::Download;
    }
  } catch (...) {
    WriteLog(Fmt("ThreadPostRequest %s", LastErrorText().c_str()));
    state_ = Failed;
    reuse_ = false;
  }
  // Any result other than Done stops the wait for a picture.
  if (state_ != Done) SetAwaitingPicture(false);
  return state_;
}

bool BlendRequest::DownLoadFile(const std::string& addresses) {
  try {
    files_.clear();
    addresses_.clear();
    // An empty address list counts as success with no files.
    if (addresses.empty()) return true;
    std::string address = FirstAddress(addresses);
    // The pre-incremented counter gives each download its own file name.
    const std::string file = DownloadFileName(values_.tempFolder, ++downloadCounter_, channel_, address);
    if (!FetchPicture(address, file, true)) return false;
    files_.push_back(file);
    addresses_.push_back(address);
    return true;
  } catch (...) {
    WriteLog(Fmt("DownLoadFile %s", LastErrorText().c_str()));
    return false;
  }
}

bool BlendRequest::FetchPicture(const std::string& address, const std::string& file, bool tellUser) {
  // A file of this name from an earlier request or run is never taken for the new picture.
  bool unwritable = !MakeRoomForFile(file);
  std::string error;
  // Nothing is downloaded when MakeRoomForFile failed, and that case is marked unwritable.
  bool downloaded = !unwritable && download_ && download_(address, file, downloadLimitMs_, error);
  // What arrived must be a picture (not an error page behind a good address, say).
  if (downloaded) {
    PictureFormat format = ReadPictureFile(file).format;
    unwritable = format == PictureFormat::Missing;  // reported done, nothing written
    // Only a known picture format counts; any other file is deleted.
    downloaded = IsPicture(format);
    if (!downloaded) RemoveFile(file);
  }
  if (!downloaded) {
    WriteLog("DownLoadFile    下载融和结果失败");
    if (unwritable) {
      WriteLog(Fmt("DownLoadFile 无法写入文件 %s", file.c_str()));
      // The user is told only about an unwritable file, and only when tellUser is set and the
      // request is not aborted.
      if (tellUser && box_ && !aborted_) box_(TempFolderFailureText(values_.tempFolder));
    }
  }
  return downloaded;
}

void BlendRequest::Abort() {
  // aborted_ is set before the lock is taken.
  aborted_ = true;
  SetAwaitingPicture(false);
  std::lock_guard<std::mutex> lock(connectionLock_);
  if (blendConnection_) blendConnection_->Abort();
  if (usageConnection_) usageConnection_->Abort();
  for (HttpConnection* candidate : candidateConnections_) candidate->Abort();
}

void BlendRequest::Resume() {
  // Does nothing unless the request is aborted; the blend connection is replaced, and the usage
  // connection is kept.
  if (!aborted_) return;
  std::lock_guard<std::mutex> lock(connectionLock_);
  aborted_ = false;
  SafeDeleteConnection(blendConnection_);
  if (blendSession_) blendConnection_ = blendSession_->Connect(endpoints_.blend.host, endpoints_.blend.port);
}

std::string BlendRequest::SendUsageReport() {
  try {
    // An aborted request sends no usage report.
    if (aborted_) return kExceptionReply;
    if (!usageConnection_ && usageSession_) {
      std::lock_guard<std::mutex> lock(connectionLock_);
      usageConnection_ = usageSession_->Connect(endpoints_.usage.host, endpoints_.usage.port);
    }
    std::string request = BuildUsageRequest(endpoints_.usage.path.empty() ? kUsagePath : endpoints_.usage.path,
                                            values_.machineId, values_.jiami, values_.partner, values_.userId,
                                            values_.cipherKey);
    lastUsageRequest_ = request;
    // The report is sent with no reply check and no failure box.
    return SendRequest(usageConnection_.get(), request, ReplyCheck::None, nullptr);
  } catch (...) {
    WriteLog(Fmt("ThreadPostRequestCount %s", LastErrorText().c_str()));
    return kExceptionReply;
  }
}
