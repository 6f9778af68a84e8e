/*
 * Turns the catalogue table and the library source text into structures, checks a parsed source
 * and writes it as the tag and template files, and writes a loaded library back as source. Every
 * entry point appends its messages to the caller's error vector and succeeds when that vector did
 * not grow, so messages already in it never count against a call. CompileLibrary runs all its
 * checks before writing and writes nothing when one fails. Tags and templates are numbered by
 * their position in the source, and DumpLibrary rebuilds the tag-to-template lists from the
 * template-to-tag lists to find files where they disagree.
 */
#include "taglib/library_source.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

#include "common/codepage.h"
#include "taglib/tag_index.h"
#include "taglib/text_rules.h"

namespace taglib {
namespace {

// Splits at every separator and keeps empty fields: "a\t\tb" gives three fields, a trailing
// separator gives a trailing empty field, and an empty line gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (pos <= line.size()) {
    size_t end = line.find(separator, pos);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return fields;
}

// Words are runs of bytes other than space and tab; leading, trailing and repeated blanks yield no
// empty word, so an all-blank line gives none.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    size_t end = pos;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > pos) words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// Calls fn(number, line) for each line that is not blank or a comment.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline the rest of the text is the last line and is consumed whole.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // Drops a carriage return so CRLF text parses like LF text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    // Skipped lines still advance the number, so messages name the line of the file; only a '#' as
    // the first non-blank byte makes a comment line.
    if (first == std::string_view::npos || line[first] == '#') continue;
    fn(number, line);
  }
}

// At most 10 digits keeps the value below 10^10, so it cannot overflow before the inclusive limit
// check; signs, blanks and empty text are refused.
bool ParseUnsigned(std::string_view text, uint64_t limit, uint64_t& value) {
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit;
}

// strtof needs a terminated string, hence the copy; unread trailing text, empty text, and the
// infinities or NaN that strtof accepts are all refused.
bool ParseWeight(std::string_view text, float& weight) {
  std::string copy(text);
  char* end = nullptr;
  weight = std::strtof(copy.c_str(), &end);
  return !copy.empty() && *end == '\0' && std::isfinite(weight);
}

std::string LineError(int line, const std::string& message) { return "line " + std::to_string(line) + ": " + message; }

// False when the text has a character outside GBK: it would be stored as '?'
// and match question marks instead of itself.
bool ToGbk(std::string_view utf8, std::string& gbk) {
  gbk = zunpa::Utf8ToGbk(utf8);
  // An empty result for nonempty input counts as failure, and the text must come back unchanged
  // from GBK, which catches replaced characters.
  return (!gbk.empty() || utf8.empty()) && zunpa::GbkToUtf8(gbk) == utf8;
}

template <typename T>
void Put(std::string& out, T value) {
  // Copies the value's bytes in the host's own byte order, with no padding between values.
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

void PutVersion(std::string& out, const std::string& version) {
  // A 32-bit byte count, then the bytes, with no terminator.
  Put<uint32_t>(out, static_cast<uint32_t>(version.size()));
  out += version;
}

std::string FormatWeight(float weight) {
  char text[32];
  // Nine significant digits are enough to read back the same float, so a dumped weight compiles to
  // the weight it came from.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(weight));
  return text;
}

}  // namespace

bool ParseCatalogue(std::string_view utf8, Catalogue& catalogue, std::vector<std::string>& errors) {
  size_t before = errors.size();
  ForEachLine(utf8, [&](int number, std::string_view line) {
    std::vector<std::string_view> fields = SplitFields(line, '\t');
    uint64_t id = 0, capacity = 0;
    // A line needs exactly seven tab-separated fields; the id must fit 32 bits, the capacity 0 to
    // 32767, and the channel must be exactly "chat" or "gift".
    if (fields.size() != 7 || !ParseUnsigned(fields[0], UINT32_MAX, id) ||
        !ParseUnsigned(fields[2], INT16_MAX, capacity) || (fields[1] != "chat" && fields[1] != "gift")) {
      errors.push_back(LineError(number, "expected id, chat|gift, capacity, theme, emoji, bg, accent"));
      return;
    }
    CatalogueEntry entry{static_cast<uint32_t>(id), std::string(fields[1]), static_cast<int32_t>(capacity),
                         std::string(fields[3]), std::string(fields[4]), std::string(fields[5]),
                         std::string(fields[6])};
    // On a repeated id, including one added by an earlier call into the same catalogue, the first
    // entry stays.
    if (!catalogue.emplace(entry.id, entry).second) errors.push_back(LineError(number, "template id used twice"));
  });
  return errors.size() == before;
}

bool ParseLibrarySource(std::string_view utf8, LibrarySource& source, std::vector<std::string>& errors) {
  size_t before = errors.size();
  bool haveVersion = false;
  ForEachLine(utf8, [&](int number, std::string_view line) {
    std::vector<std::string_view> words = SplitBlanks(line);
    // ForEachLine passes only lines with a non-blank byte, so a first word always exists.
    std::string_view keyword = words[0];
    if (keyword == "version") {
      if (words.size() != 2 || haveVersion || !ToGbk(words[1], source.version))
        errors.push_back(LineError(number, "expected one version text, once"));
      // Set even when the line is malformed, so a second version line is still reported and "no
      // version line" is not added on top.
      haveVersion = true;
    } else if (keyword == "tag") {
      SourceTag tag;
      tag.line = number;
      // Exactly three words are needed; the text is converted only after the weight parses, and
      // the tag is kept only when both succeed.
      if (words.size() != 3 || !ParseWeight(words[2], tag.weight)) {
        errors.push_back(LineError(number, "expected: tag <text> <weight>"));
        return;
      }
      if (!ToGbk(words[1], tag.text)) {
        errors.push_back(LineError(number, "tag text with a character outside GBK"));
        return;
      }
      source.tags.push_back(std::move(tag));
    } else if (keyword == "template") {
      SourceTemplate item;
      item.line = number;
      uint64_t value = 0;
      // Options start after the id and run up to the ":" word, which must stand alone between
      // blanks; a repeated option overwrites the earlier value.
      size_t k = 2;
      bool ok = words.size() >= 3 && ParseUnsigned(words[1], UINT32_MAX, value);
      item.id = static_cast<uint32_t>(value);
      for (; ok && k < words.size() && words[k] != ":"; ++k) {
        std::string_view option = words[k];
        if (option.starts_with("capacity=") && ParseUnsigned(option.substr(9), INT16_MAX, value))
          item.capacity = static_cast<int32_t>(value);
        else if (option.starts_with("reserved=") && ParseUnsigned(option.substr(9), UINT32_MAX, value))
          item.reserved = static_cast<uint32_t>(value);
        else
          ok = false;
      }
      // A line without ":" is refused; capacity=0 and an empty tag list pass here and are refused
      // by CompileLibrary.
      ok = ok && k < words.size();
      for (++k; ok && k < words.size(); ++k) {
        std::string gbk;
        ok = ToGbk(words[k], gbk);
        item.tags.push_back(std::move(gbk));
      }
      if (!ok) {
        errors.push_back(LineError(number, "expected: template <id> [capacity=N] [reserved=N] : <tag>..."));
        return;
      }
      source.templates.push_back(std::move(item));
    } else {
      errors.push_back(LineError(number, "unknown statement '" + std::string(keyword) + "'"));
    }
  });
  if (!haveVersion) errors.push_back("no version line");
  return errors.size() == before;
}

bool CompileLibrary(const LibrarySource& source, const Catalogue* catalogue, const std::string& channel,
                    LibraryFiles& files, std::vector<std::string>& errors) {
  size_t before = errors.size();
  // Every check runs before any output, so one call reports all faults.
  if (source.version.size() > kMaxTextLength) errors.push_back("version longer than 255 bytes");
  if (source.tags.empty()) errors.push_back("no tags");
  if (source.templates.empty()) errors.push_back("no templates");

  // Maps tag text to its position in source.tags; after a duplicate, later numbers stop matching
  // positions, but the duplicate's error stops the output.
  std::unordered_map<std::string, uint32_t> tagNumbers;
  for (const SourceTag& tag : source.tags) {
    if (tag.text.empty() || tag.text.size() > kMaxTextLength)
      errors.push_back(LineError(tag.line, "tag text must be 1 to 255 bytes"));
    std::string lowered = tag.text;
    LowercaseAscii(lowered.data());
    if (lowered != tag.text) errors.push_back(LineError(tag.line, "tag with an upper-case letter never matches"));
    if (!tagNumbers.emplace(tag.text, static_cast<uint32_t>(tagNumbers.size())).second)
      errors.push_back(LineError(tag.line, "tag defined twice"));
  }
  if (!tagNumbers.count("public")) errors.push_back("the tag \"public\" is missing");

  std::vector<std::vector<uint32_t>> templatesOfTag(source.tags.size());
  std::vector<std::vector<uint32_t>> tagsOfTemplate(source.templates.size());
  std::vector<int32_t> capacities(source.templates.size(), 0);
  std::set<uint32_t> ids;
  for (size_t i = 0; i < source.templates.size(); ++i) {
    const SourceTemplate& item = source.templates[i];
    if (!ids.insert(item.id).second) errors.push_back(LineError(item.line, "template id used twice"));
    const CatalogueEntry* entry = nullptr;
    if (catalogue) {
      auto it = catalogue->find(item.id);
      if (it == catalogue->end())
        errors.push_back(LineError(item.line, "template id not in the catalogue"));
      else
        entry = &it->second;
      // The channel check applies only to ids found in a given catalogue, and an empty channel
      // allows both channels.
      if (entry && !channel.empty() && entry->channel != channel)
        errors.push_back(LineError(item.line, "template of the other channel"));
    }
    // A capacity given in the source wins, even 0, which then fails; otherwise the catalogue's is
    // used, otherwise -1. Without a catalogue, a template lacking capacity= fails. The accepted
    // range 1 to 32767 fits the uint16 written below.
    capacities[i] = item.capacity >= 0 ? item.capacity : entry ? entry->capacity : -1;
    if (capacities[i] < 1) errors.push_back(LineError(item.line, "no capacity (1 to 32767)"));
    if (item.tags.empty()) errors.push_back(LineError(item.line, "template without tags"));
    // Tags per template and templates per tag are written as uint16 counts, hence both limits.
    if (item.tags.size() > UINT16_MAX) errors.push_back(LineError(item.line, "too many tags"));
    std::set<uint32_t> listed;
    for (const std::string& text : item.tags) {
      auto it = tagNumbers.find(text);
      if (it == tagNumbers.end()) {
        errors.push_back(LineError(item.line, "unknown tag '" + zunpa::GbkToUtf8(text) + "'"));
        continue;
      }
      // A tag listed twice on one template is reported and not added again, so each tag-template
      // pair appears once in both lists.
      if (!listed.insert(it->second).second) {
        errors.push_back(LineError(item.line, "tag listed twice '" + zunpa::GbkToUtf8(text) + "'"));
        continue;
      }
      tagsOfTemplate[i].push_back(it->second);
      // Templates are visited in ascending order, so each tag's list comes out in template order,
      // the order DumpLibrary checks for.
      templatesOfTag[it->second].push_back(static_cast<uint32_t>(i));
    }
  }
  for (size_t t = 0; t < source.tags.size(); ++t)
    if (templatesOfTag[t].size() > UINT16_MAX) errors.push_back(LineError(source.tags[t].line, "tag on too many templates"));
  // Files are left untouched on any fault.
  if (errors.size() != before) return false;

  std::string& tagFile = files.tagFile;
  tagFile.clear();
  // Tag file: version, tag count, then per tag its number, text length and bytes, weight, template
  // count and template positions.
  PutVersion(tagFile, source.version);
  Put<int32_t>(tagFile, static_cast<int32_t>(source.tags.size()));
  for (size_t t = 0; t < source.tags.size(); ++t) {
    Put<uint32_t>(tagFile, static_cast<uint32_t>(t));
    Put<uint16_t>(tagFile, static_cast<uint16_t>(source.tags[t].text.size()));
    tagFile += source.tags[t].text;
    Put<float>(tagFile, source.tags[t].weight);
    Put<uint16_t>(tagFile, static_cast<uint16_t>(templatesOfTag[t].size()));
    for (uint32_t index : templatesOfTag[t]) Put<uint32_t>(tagFile, index);
  }
  std::string& templateFile = files.templateFile;
  templateFile.clear();
  PutVersion(templateFile, source.version);
  Put<int32_t>(templateFile, static_cast<int32_t>(source.templates.size()));
  for (size_t i = 0; i < source.templates.size(); ++i) {
    // Template file: version, count, then per template its position, id, reserved value, capacity,
    // tag count and tag numbers.
    Put<uint32_t>(templateFile, static_cast<uint32_t>(i));
    Put<uint32_t>(templateFile, source.templates[i].id);
    Put<uint32_t>(templateFile, source.templates[i].reserved);
    Put<uint16_t>(templateFile, static_cast<uint16_t>(capacities[i]));
    Put<uint16_t>(templateFile, static_cast<uint16_t>(tagsOfTemplate[i].size()));
    for (uint32_t tag : tagsOfTemplate[i]) Put<uint32_t>(templateFile, tag);
  }
  return true;
}

bool DumpLibrary(const TagIndex& library, std::string& out, std::vector<std::string>& errors) {
  size_t before = errors.size();
  // Reports text that cannot round-trip through the source: a failed conversion, blanks, newlines
  // or '#' that would split or comment the line, or a lone ":" read as the separator; only the
  // version may be ":".
  auto utf8 = [&](std::string_view gbk, const std::string& what) {
    std::string text = zunpa::GbkToUtf8(gbk);
    if (text.empty() != gbk.empty() || text.find_first_of(" \t\r\n#") != std::string::npos ||
        (what != "version" && text == ":"))
      errors.push_back(what + " cannot be written as source: " + zunpa::GbkToUtf8(gbk));
    return text;
  };
  out = "version " + utf8(library.Version(), "version") + "\n\n";
  // The source form gives each tag the templates that list it, in template order.
  std::vector<std::vector<uint32_t>> implied(library.TagCount());
  for (int32_t i = 0; i < library.TemplateCount(); ++i)
    for (uint32_t tag : library.TagsOfTemplate(i)) implied[tag].push_back(static_cast<uint32_t>(i));
  for (int32_t t = 0; t < library.TagCount(); ++t) {
    std::string text = utf8(library.TagText(t), "tag");
    out += "tag " + text + " " + FormatWeight(library.Tag(t).weight) + "\n";
    IndexList templates = library.TemplatesOfTag(t);
    // A mismatch means compiling the dump would build a different tag file.
    if (!std::equal(templates.begin(), templates.end(), implied[t].begin(), implied[t].end()))
      errors.push_back("tag " + text + ": its template list differs from the templates that list it");
  }
  out += "\n";
  for (int32_t i = 0; i < library.TemplateCount(); ++i) {
    const TemplateRecord& record = library.Template(i);
    // Capacity is always written, so the dump compiles without a catalogue.
    out += "template " + std::to_string(record.id) + " capacity=" + std::to_string(record.capacity);
    // A negative capacity is still written but reported, since the parser accepts no sign.
    if (record.capacity < 0) errors.push_back("template " + std::to_string(record.id) + ": negative capacity");
    // Omitted when 0, the parser's default.
    if (record.reserved) out += " reserved=" + std::to_string(record.reserved);
    out += " :";
    for (uint32_t tag : library.TagsOfTemplate(i)) out += " " + zunpa::GbkToUtf8(library.TagText(tag));
    out += "\n";
  }
  // The text is produced in full even when errors were added.
  return errors.size() == before;
}

}  // namespace taglib
