// Skin layout files: the skin checker and the XML reader for scripts.
#include "cli.h"
#include "skin/skin_check.h"
#include "xml/xml_reader.h"

namespace cli {
namespace {

int SkinCommand(const Args& args) {
  if (args.size() != 2 || args[0] != "check") return Usage("skin");
  std::string folder = ToGbk(args[1]);
  // An empty folder stays empty; otherwise the platform separator is appended unless the folder
  // already ends with either slash.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
#ifdef _WIN32
    folder += '\\';
#else
    folder += '/';
#endif
  }
  SkinCheckResult result = CheckSkin(folder);
  for (const auto& line : result.lines) PrintLine(FromGbk(line));
  for (const auto& problem : result.problems) PrintLine("PROBLEM " + FromGbk(problem));
  PrintLine(result.problems.empty() ? "skin ok" : std::to_string(result.problems.size()) + " problem(s)");
  // Exit code 1 when any problem was found, after the checker's lines, each problem and the count
  // are printed.
  return result.problems.empty() ? 0 : 1;
}

int XmlCommand(const Args& args) {
  if (args.size() >= 2 && args[0] == "load") {
    if (args.size() != 2) return Usage("xml");
    CXmlReader reader;
    bool ok = reader.LoadFile(ToGbk(args[1]));
    PrintLine(std::string("well-formed=") + (ok ? "1" : "0") + " report=" + FromGbk(reader.ParseReport()));
    // Always returns 0; the well-formed flag in the output, not the exit code, carries the result.
    return 0;
  }
  if (args.size() >= 2 && args[0] == "walk") {
    CXmlReader reader;
    // The load result is ignored, so the steps run even on an unreadable file and report whatever
    // the reader then answers.
    reader.LoadFile(ToGbk(args[1]));
    for (size_t i = 2; i < args.size(); ++i) {
      const std::string& step = args[i];
      size_t colon = step.find(':');
      std::string verb = step.substr(0, colon);
      // For "child:item" the verb is "child" and the name is "item" in GBK; a step without a colon
      // keeps the whole step as its verb and gets an empty name.
      std::string name = colon == std::string::npos ? "" : ToGbk(step.substr(colon + 1));
      bool result;
      if (step == "rewind") {
        reader.Rewind();
        result = true;
      } else if (verb == "next" && colon != std::string::npos) {
        result = reader.FindNext(name);
      } else if (verb == "child" && colon != std::string::npos) {
        result = reader.FindNextChild(name);
      } else if (step == "enter") {
        result = reader.EnterElement();
      } else if (step == "leave") {
        result = reader.LeaveElement();
      } else if (verb == "attr" && colon != std::string::npos) {
        PrintLine(FromGbk(reader.GetAttribute(name)));
        continue;
      } else {
        // Any other step, such as "next" without a name, ends the walk with the usage text and
        // exit code 1, after the output of the earlier steps.
        return Usage("xml");
      }
      PrintLine(result ? "true" : "false");
    }
    return 0;
  }
  return Usage("xml");
}

Registrar r1({"skin", "check DIR", SkinCommand});
Registrar r2({"xml", "load FILE | walk FILE STEP... (rewind, next:NAME, child:NAME, enter, leave, attr:NAME)",
              XmlCommand});

}  // namespace
}  // namespace cli
