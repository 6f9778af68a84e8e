// The request state of one channel panel and the road of one sentence without
// windows: look-up in the tag library, masking, the blend request, the reply
// check and split, and the download into the temp folder. The channel panel
// runs Post on its worker thread; zunpa-cli and the tests run it directly.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/blend_query.h"
#include "service/endpoints.h"
#include "service/http.h"

enum PanelState { Initial = 0, Loading = 1, Done = 2, Failed = 3 };

// Why the last request ended in Failed (for tools and tests; the panel only shows the error picture).
enum class PostFailure { None, NoTemplate, Network, Refused, Download };

// The tag library as the road uses it (TagIndex).
class SentenceLookup {
 public:
  virtual ~SentenceLookup() = default;
  // Lower-cases the sentence in place; a template id (0 or more) or a negative code.
  virtual int Retrieval(std::string& sentence, int channel) = 0;
  // Of the last successful retrieval.
  virtual int ResultKind() const = 0;
  virtual std::string Keywords() const = 0;
  // Banned phrases become stars, in place.
  virtual void MaskBannedPhrases(std::string& sentence) = 0;
  // Of the last successful retrieval: at most `wanted` further templates (id
  // and keyword text), those that asking again with the sentence would give.
  struct Template {
    int id;
    std::string keywords;
  };
  virtual std::vector<Template> NextTemplates(int wanted) const { return {}; }
};

// A further candidate picture of a sentence: the request a repeat of the
// sentence would send for its template and, once fetched, its picture.
struct CandidatePicture {
  std::string request;
  std::string templateId;     // decimal; picture gift: as the reply names it
  std::string keywords;       // escaped
  std::string file, address;  // the downloaded picture; empty until it arrived
  std::string maximumLength;  // picture gift: from the reply
};

// Values of the configuration (process-wide values of the program).
struct ClientValues {
  std::string tempFolder;  // ends with a path separator
  std::string machineId;   // UserMacID as held (enciphered once "JIAMI" is "TRUE")
  std::string jiami;       // the stored "JIAMI" value, read when the report goes out
  std::string partner;
  std::string userId;      // TUID, may be empty
  bool silent = false;
  std::string cipherKey;
};

// What the user is told when the temp folder takes no file (pictures, pages).
std::string TempFolderFailureText(const std::string& tempFolder);

// The keyword text of a retrieval as it travels: without its last ";", escaped.
std::string EscapedKeywords(std::string text);

using Downloader = std::function<bool(const std::string& address, const std::string& file, unsigned limitMs,
                                      std::string& error)>;

class BlendRequest {
 public:
  BlendRequest(Channel channel, ClientValues values, SentenceLookup* lookup);
  ~BlendRequest();

  // Platform parts, replaceable for tests.
  void SetSessionFactory(std::function<std::unique_ptr<HttpSession>()> factory) { makeSession_ = std::move(factory); }
  void SetDownloader(Downloader downloader) { download_ = std::move(downloader); }
  void SetFailureBox(FailureBox box) { box_ = std::move(box); }
  void SetDownloadLimit(unsigned ms) { downloadLimitMs_ = ms; }

  // Endpoints, sessions and the two connections (once, when the panel opens).
  void SetupEndpoints(const ServiceAddresses& addresses);

  // The road of one sentence (a sentence that passed CheckSentence). Returns
  // the new state; the picture is DownloadedFiles()[0] when it is Done.
  PanelState Post(std::string sentence);

  // Further candidates per sentence (0: none). With some, Post hands their
  // requests to `ready` (on its own thread) before it sends its own request;
  // FetchCandidate then holds each back until the sentence's own picture is
  // shown (ReleaseCandidates) or failed, for kCandidateHeadStartMs at most:
  // where the service renders on the same machine, they would otherwise slow
  // the first picture down.
  static constexpr unsigned kCandidateHeadStartMs = 150;
  using CandidatesReady = std::function<void(std::vector<CandidatePicture>)>;
  void SetCandidates(int count, CandidatesReady ready) {
    candidateCount_ = count;
    candidatesReady_ = std::move(ready);
  }
  // From any thread: after the head start, sends a candidate's request on a connection of its own
  // and downloads its picture (no failure box). True when it is on disk.
  bool FetchCandidate(CandidatePicture& candidate);
  // From any thread: the sentence's own picture is shown; its candidates go.
  void ReleaseCandidates() { SetAwaitingPicture(false); }
  // From any thread: the candidate requests on their way fail at once.
  void AbortCandidates();
  // While nothing runs: the candidate becomes the picture that copy, save and
  // replace-text act on (picture gift: its template and maximum length too).
  void ShowCandidate(const CandidatePicture& candidate);
  // The shown picture as a candidate (to show it again later); no file when none.
  CandidatePicture ShownPicture() const;

  // The usage report (once per run); the reply is ignored and returned.
  std::string SendUsageReport();

  // From any thread: a running Post or usage report ends at once (its request
  // or download fails, no failure box), and every later one fails until Resume.
  void Abort();
  bool Aborted() const { return aborted_; }
  // While nothing runs: undoes an Abort and opens the blend connection anew.
  void Resume();

  // Picture gift: the next Post reuses the shown template ("&rt=1").
  void SetReuse(bool reuse) { reuse_ = reuse; }
  bool Reuse() const { return reuse_; }

  // Downloads the first of the addresses; true when a new picture file is on
  // disk (or the text was empty). A file that cannot be replaced or written
  // is a failure that the failure box tells the user about.
  bool DownLoadFile(const std::string& addresses);

  Channel GetChannel() const { return channel_; }
  PanelState State() const { return state_; }
  // A request that ended in an unexpected error counts as failed.
  void MarkFailed() { state_ = Failed; }
  const std::string& LastRequest() const { return lastRequest_; }
  const std::string& LastReply() const { return lastReply_; }
  PostFailure LastFailure() const { return failure_; }
  // The retrieval's code when it found no template.
  int RetrievalCode() const { return retrievalCode_; }
  // The service's reply as read, before the checks (its error text when it refused).
  const std::string& ServiceReply() const { return serviceReply_; }
  const std::string& LastUsageRequest() const { return lastUsageRequest_; }
  const Endpoints& GetEndpoints() const { return endpoints_; }
  const std::vector<std::string>& DownloadedFiles() const { return files_; }
  const std::vector<std::string>& DownloadedAddresses() const { return addresses_; }
  const std::string& SavedTemplateId() const { return savedTemplateId_; }
  const std::string& SavedKeywords() const { return savedKeywords_; }
  const std::string& SavedResultKind() const { return savedResultKind_; }
  const std::string& MaximumLength() const { return maximumLength_; }

 private:
  void FindTemplate(std::string& sentence, std::string& templateId, std::string& resultKind, std::string& keywords);
  // The candidates' requests: the query with each further template in place of the found one.
  void OfferCandidates(const BlendQuery& query);
  // The sentence's own picture is on its way (the candidates wait) or not.
  void SetAwaitingPicture(bool awaiting);
  // Downloads the address into the file and checks that a picture came.
  // `tellUser`: a temp folder that takes no file is told in the failure box.
  bool FetchPicture(const std::string& address, const std::string& file, bool tellUser);

  Channel channel_;
  ClientValues values_;
  SentenceLookup* lookup_;
  std::function<std::unique_ptr<HttpSession>()> makeSession_;
  Downloader download_;
  FailureBox box_;
  unsigned downloadLimitMs_;

  Endpoints endpoints_;
  std::unique_ptr<HttpSession> blendSession_, usageSession_;
  std::unique_ptr<HttpConnection> blendConnection_, usageConnection_;
  std::mutex connectionLock_;  // the connections are replaced and aborted under it
  std::atomic<bool> aborted_{false};

  PanelState state_ = Initial;
  bool reuse_ = false;
  std::string savedTemplateId_, savedKeywords_, savedResultKind_;
  std::string maximumLength_ = "15";
  int downloadCounter_ = 0;
  std::atomic<int> candidateCounter_{0};  // numbers the candidates' pictures ("c1-YU.png", ...)
  int candidateCount_ = 0;
  CandidatesReady candidatesReady_;
  std::mutex pictureLock_;
  std::condition_variable pictureCame_;
  bool awaitingPicture_ = false;  // under pictureLock_
  std::vector<HttpConnection*> candidateConnections_;  // running candidate requests (under connectionLock_)
  std::vector<std::string> files_, addresses_;
  std::string lastRequest_, lastReply_;
  PostFailure failure_ = PostFailure::None;
  int retrievalCode_ = 0;
  std::string serviceReply_;
  std::string lastUsageRequest_;  // written by the usage report thread only
};
