// The further candidates of a sentence: their requests, sent side by side
// with the sentence's own once its picture is shown, each on a connection of its own.
#include <algorithm>
#include <chrono>

#include "common/log.h"
#include "common/syserror.h"
#include "service/blend_request.h"

// Builds one request per further template the lookup offers: a copy of the sentence's query with
// that template's id and escaped keywords swapped in. Nothing is offered when candidates are off,
// no callback or lookup is set, the query reuses the shown template, or the found template id or
// result kind parses below zero.
void BlendRequest::OfferCandidates(const BlendQuery& query) {
  if (candidateCount_ <= 0 || !candidatesReady_ || !lookup_ || query.reuse) return;
  if (std::atoi(query.templateId.c_str()) < 0 || std::atoi(query.resultKind.c_str()) < 0) return;
  std::vector<CandidatePicture> candidates;
  for (const SentenceLookup::Template& t : lookup_->NextTemplates(candidateCount_)) {
    BlendQuery repeat = query;  // what asking again with the sentence sends
    repeat.templateId = std::to_string(t.id);
    repeat.keywords = EscapedKeywords(t.keywords);
    CandidatePicture candidate;
    candidate.request = BuildBlendRequest(repeat);
    candidate.templateId = repeat.templateId;
    candidate.keywords = repeat.keywords;
    candidates.push_back(std::move(candidate));
  }
  if (candidates.empty()) return;
  // Set before the callback runs, so a fetch started from it already finds the wait flag up.
  SetAwaitingPicture(true);
  candidatesReady_(std::move(candidates));
}

// Only clearing the flag wakes waiters, since only clearing can end their wait.
void BlendRequest::SetAwaitingPicture(bool awaiting) {
  {
    std::lock_guard<std::mutex> lock(pictureLock_);
    awaitingPicture_ = awaiting;
  }
  if (!awaiting) pictureCame_.notify_all();
}

bool BlendRequest::FetchCandidate(CandidatePicture& candidate) {
  try {
    {
      std::unique_lock<std::mutex> lock(pictureLock_);
      // Waits until the flag is cleared or 150 ms pass; the predicate also covers a release that
      // came before the wait. A timeout is no failure: the fetch goes on either way.
      pictureCame_.wait_for(lock, std::chrono::milliseconds(kCandidateHeadStartMs), [this] { return !awaitingPicture_; });
    }
    std::unique_ptr<HttpConnection> connection;
    {
      // The abort check and the registration share connectionLock_ with AbortCandidates, which
      // therefore reaches every connection registered here.
      std::lock_guard<std::mutex> lock(connectionLock_);
      if (aborted_ || !blendSession_) return false;
      connection = blendSession_->Connect(endpoints_.blend.host, endpoints_.blend.port);
      if (!connection) return false;
      candidateConnections_.push_back(connection.get());
    }
    std::string reply;
    try {
      // A thrown send becomes kExceptionReply, so the connection is still unregistered and deleted
      // below.
      connection->SetTimeouts(kBlendTimeoutMs, kBlendTimeoutMs);
      reply = SendRequest(connection.get(), candidate.request, ReplyCheck::Url, nullptr);
    } catch (...) {
      reply = kExceptionReply;
    }
    {
      std::lock_guard<std::mutex> lock(connectionLock_);
      // Removed from the list before deletion, so AbortCandidates cannot reach a deleted
      // connection.
      candidateConnections_.erase(
          std::find(candidateConnections_.begin(), candidateConnections_.end(), connection.get()));
    }
    SafeDeleteConnection(connection);
    // aborted_ is checked again: an abort during the send fails the candidate even when a reply
    // came.
    if (reply == kExceptionReply || aborted_) return false;
    std::string address = reply;
    // For LIWU the gift reply is split into the address, template id and maximum length, written
    // straight into the candidate.
    if (channel_ == LIWU) SplitGiftReply(reply, address, candidate.templateId, candidate.maximumLength);
    address = FirstAddress(address);
    // Numbered apart from the sentence's own pictures, which keep their numbers.
    const std::string file = DownloadFileName(values_.tempFolder + "c", ++candidateCounter_, channel_, address);
    // On failure file and address stay empty, which ShowCandidate treats as nothing to show.
    if (address.empty() || !FetchPicture(address, file, false)) return false;
    candidate.file = file;
    candidate.address = address;
    return true;
  } catch (...) {
    WriteLog(Fmt("FetchCandidate %s", LastErrorText().c_str()));
    return false;
  }
}

// Reaches only requests being sent; it sets no flag, so candidates still waiting or downloading go
// on.
void BlendRequest::AbortCandidates() {
  std::lock_guard<std::mutex> lock(connectionLock_);
  for (HttpConnection* candidate : candidateConnections_) candidate->Abort();
}

CandidatePicture BlendRequest::ShownPicture() const {
  CandidatePicture shown;
  // Both lists must hold a picture; otherwise the empty candidate comes back, which ShowCandidate
  // ignores.
  if (files_.empty() || addresses_.empty()) return shown;
  shown.file = files_[0];
  shown.address = addresses_[0];
  shown.templateId = savedTemplateId_;
  shown.keywords = savedKeywords_;
  shown.maximumLength = maximumLength_;
  return shown;
}

// Replaces the shown picture lists with the candidate's single file and address and marks the
// panel Done. Only LIWU takes over template and keywords; an empty maximum length keeps the
// current one.
void BlendRequest::ShowCandidate(const CandidatePicture& candidate) {
  if (candidate.file.empty()) return;
  files_.assign(1, candidate.file);
  addresses_.assign(1, candidate.address);
  if (channel_ == LIWU) {
    savedTemplateId_ = candidate.templateId;
    savedKeywords_ = candidate.keywords;
    if (!candidate.maximumLength.empty()) maximumLength_ = candidate.maximumLength;
  }
  state_ = Done;
}
