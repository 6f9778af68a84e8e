// The picture service: the road of one sentence (blend) and the usage report.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/identity.h"
#include "catalogue_lookup.h"
#include "cli.h"
#include "library_option.h"
#include "service/blend_request.h"
#include "service/sentence_check.h"
#include "service/tag_lookup.h"

namespace cli {
namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// "<system temp>/zunpa/", created when missing.
std::string DefaultTempFolder() {
  // The error_code overloads keep failures from throwing; if the temp folder cannot be found, the
  // path is empty and "zunpa" ends up relative to the current folder.
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec) / "zunpa";
  std::filesystem::create_directories(folder, ec);
  return folder.string() + kSeparator;
}

// The values every command takes: service address and identity.
struct Common {
  ServiceAddresses addresses = DefaultServiceAddresses();
  ClientValues values;
};

// Removes every common option from args so the command can count what is left. --service sets both
// addresses and --usage then overrides only the usage server, whatever their order on the command
// line. Unset identity values default to machine id "0" and partner "1000".
void TakeCommon(Args& args, Common& c) {
  if (auto service = TakeOption(args, "--service")) c.addresses.blendService = c.addresses.usageServer = *service;
  if (auto usage = TakeOption(args, "--usage")) c.addresses.usageServer = *usage;
  c.addresses.innet = TakeFlag(args, "--innet");
  c.values.machineId = ToGbk(TakeOption(args, "--machine-id").value_or("0"));
  c.values.jiami = ToGbk(TakeOption(args, "--jiami").value_or(""));
  c.values.partner = ToGbk(TakeOption(args, "--partner").value_or("1000"));
  c.values.userId = ToGbk(TakeOption(args, "--tuid").value_or(""));
  c.values.silent = TakeFlag(args, "--silent");
  c.values.cipherKey = DefaultCipherKey();
  c.values.tempFolder = ToGbk(TakeOption(args, "--temp").value_or(""));
  if (c.values.tempFolder.empty()) c.values.tempFolder = DefaultTempFolder();
  // The folder is non-empty by now, so back() is valid; a given folder gains the separator so file
  // names can be appended.
  if (c.values.tempFolder.back() != kSeparator) c.values.tempFolder += kSeparator;
  std::error_code ec;
  std::filesystem::create_directories(FromGbk(c.values.tempFolder), ec);
}

void PrintBox(const std::string& gbk) { std::fprintf(stderr, "box: %s\n", FromGbk(gbk).c_str()); }

// Why a request failed, in words.
std::string FailureText(const BlendRequest& request, const taglib::TagIndex& library, const std::string& sentence) {
  // For NoTemplate the library's no-room explanation wins, and only when it is empty does the text
  // fall back to the retrieval code. A refused reply beginning with '<' is reported as a web page
  // rather than printed.
  switch (request.LastFailure()) {
    case PostFailure::NoTemplate: {
      std::string noRoom = NoRoomText(library, sentence);
      return noRoom.empty() ? "no template for the sentence (retrieval code " + std::to_string(request.RetrievalCode()) + ")"
                            : noRoom;
    }
    case PostFailure::Network: return "no reply from the service";
    case PostFailure::Refused: {
      const std::string& reply = request.ServiceReply();
      if (!reply.empty() && reply[0] == '<') return "the service answered with a web page";
      return "the service refused the sentence: " + FromGbk(reply);
    }
    case PostFailure::Download: return "the picture could not be downloaded, or what came was no picture";
    case PostFailure::None: break;
  }
  return "";
}

int BlendCommand(const Args& arguments) {
  Args args = arguments;
  Common c;
  TakeCommon(args, c);
  LibraryChoice choice;
  if (!TakeLibrary(args, choice)) return Usage("blend");
  int repeat = std::atoi(TakeOption(args, "--repeat").value_or("1").c_str());
  bool reuse = TakeFlag(args, "--reuse");
  if (args.size() != 1 || repeat < 1) return Usage("blend");
  Channel channel = choice.gift ? LIWU : TUYU;

  // The channel's library; without one, the template catalogue DIR/catalogue.tsv stands in for it.
  taglib::TagIndex library;
  TagIndexLookup tagLookup(library);
  CatalogueLookup catalogueLookup;
  SentenceLookup* lookup = &tagLookup;
  // Falls back to the catalogue both when tag.bin is missing and when it fails to load; a
  // catalogue with no usable line ends the command with 2.
  bool shipped = std::ifstream(choice.folder + "tag.bin").good();
  if (!shipped || LoadLibrary(choice, library) != 0) {
    std::string catalogue = choice.root + "/catalogue.tsv";
    if (!catalogueLookup.Load(ToGbk(catalogue))) {
      std::fprintf(stderr, "zunpa-cli blend: no tag library in %s and no templates in %s\n", choice.folder.c_str(),
                   catalogue.c_str());
      return 2;
    }
    lookup = &catalogueLookup;
  }
  BlendRequest request(channel, c.values, lookup);
  request.SetFailureBox(PrintBox);
  request.SetupEndpoints(c.addresses);

  int failures = 0;
  for (int i = 0; i < repeat; ++i) {
    // Converted afresh each round because the lookup takes the sentence by reference and may
    // change it in place, as the catalogue lookup lowercases it.
    std::string sentence = ToGbk(args[0]);
    SendGate gate;
    // A refused sentence ends the command at once with 1, skipping any remaining repeats.
    if (SendRefusal refusal = CheckSentence(gate, 1, sentence, ""); refusal != SendRefusal::None) {
      PrintBox(RefusalText(refusal, channel));
      return 1;
    }
    // The first round never reuses, so --reuse only affects rounds two onward.
    request.SetReuse(reuse && i > 0);
    CollectLibraryTexts();
    PanelState state = request.Post(sentence);
    std::string why = state == Done ? "" : FailureText(request, library, sentence);
    // The collected library texts are printed, except when the failure text starts with "no
    // template can hold", where they are dropped.
    if (request.LastFailure() == PostFailure::NoTemplate && why.find("no template can hold") == 0)
      DropLibraryTexts();  // the fallback's note would only mislead
    else
      PrintLibraryTexts();
    PrintLine("request: " + FromGbk(request.LastRequest()));
    PrintLine("reply: " + FromGbk(request.LastReply()));
    // A round counts as done only with a downloaded file: Done with an empty file list prints a
    // bare "failed" and adds to failures.
    if (state == Done && !request.DownloadedFiles().empty()) {
      PrintLine("picture: " + FromGbk(request.DownloadedFiles()[0]));
    } else {
      PrintLine(why.empty() ? "failed" : "failed: " + why);
      ++failures;
    }
  }
  // With --repeat 3 and one failed round, the exit code is 1.
  return failures ? 1 : 0;
}

int UsageReportCommand(const Args& arguments) {
  Args args = arguments;
  Common c;
  TakeCommon(args, c);
  if (!args.empty()) return Usage("usage-report");
  BlendRequest request(TUYU, c.values, nullptr);
  request.SetupEndpoints(c.addresses);
  std::string reply = request.SendUsageReport();
  PrintLine("request: " + FromGbk(request.LastUsageRequest()));
  PrintLine("reply: " + FromGbk(reply));
  // Only the literal reply "exception" gives exit code 1; any other reply, including an empty one,
  // counts as success.
  return reply == "exception" ? 1 : 0;
}

const char kCommonUsage[] =
    "[--service URL] [--usage URL] [--innet] [--machine-id ID] [--jiami TRUE] [--partner P] [--tuid U] "
    "[--silent] [--temp DIR]";

Registrar r1({"blend", "[--lib DIR] [--channel chat|gift] [--repeat N] [--reuse] [service options] SENTENCE",
              BlendCommand});
Registrar r2({"usage-report", kCommonUsage, UsageReportCommand});

}  // namespace
}  // namespace cli
