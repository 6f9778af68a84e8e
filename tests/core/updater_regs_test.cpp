/*
 * Checks the pieces that read an update script of registry and process commands. IsRegsFileName
 * accepts a script by its ending, and ScriptCommandLines keeps only the trimmed command lines.
 * Words, OptionValue, ParseKeyPath and ValueKindOf each read one part of a line, and ParseCommand
 * joins them into a command that DescribeCommand renders as text. IsZunpaKey limits the keys a
 * command may touch to the program's own ones under two roots.
 */
#include <gtest/gtest.h>

#include "updater/regs.h"

// The path must end in exactly ".regs", lower case; a bare ".regs" counts, while "regs" without
// the dot or a name with more text after it does not.
TEST(RegsScript, FileNameRule) {
  EXPECT_TRUE(IsRegsFileName("C:\\zunpa\\update.regs"));
  EXPECT_FALSE(IsRegsFileName("C:\\zunpa\\update.REGS"));
  EXPECT_FALSE(IsRegsFileName("update.regs.txt"));
  EXPECT_FALSE(IsRegsFileName("regs"));
  EXPECT_TRUE(IsRegsFileName(".regs"));
}

TEST(RegsScript, LinesSkippedAndTrimmed) {
  std::string text =
      "<Registry changes>\r\n"
      "// a comment\n"
      "x\n"
      "\n"
      "  regex ADD hkcu\\Software\\Test /v Name /d Blue /t reg_sz  \r\n"
      "\t<heading with blanks>\t\n"
      "   \n"
      "Process kill /name a.exe";  // no final line break
  // Lines in angle brackets, lines starting with "//", the lone "x" and blank lines are dropped;
  // the rest lose surrounding blanks, tabs and the "\r" of a CRLF break, and the last line counts
  // without a final break.
  std::vector<std::string> lines = ScriptCommandLines(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "regex ADD hkcu\\Software\\Test /v Name /d Blue /t reg_sz");
  EXPECT_EQ(lines[1], "Process kill /name a.exe");
}

TEST(RegsScript, WordsOptionsAndKeyPaths) {
  // Runs of blanks separate words and case is kept.
  EXPECT_EQ(Words("  Regex   add  x "), (std::vector<std::string>{"Regex", "add", "x"}));
  std::string value;
  EXPECT_TRUE(OptionValue("Regex delete HKCU\\T /va", "/v", value));  // found inside "/va"
  EXPECT_EQ(value, "");
  // The value is the single word after the option, so "Name" stops at the next blank.
  EXPECT_TRUE(OptionValue("a /v Name /d x", "/v", value));
  EXPECT_EQ(value, "Name");
  EXPECT_TRUE(OptionValue("a /d  x", "/d", value));  // two spaces: the value is the empty word
  EXPECT_EQ(value, "");
  EXPECT_FALSE(OptionValue("a /D x", "/d", value));  // case-sensitive

  // ParseKeyPath reads the third word as root and sub key. It does not collapse blanks the way
  // Words does. An unknown root, an empty part on either side of the backslash, or no third word
  // fails.
  struct Case {
    const char* line;
    bool ok;
    RegRoot root;
    const char* subKey;
  } cases[] = {
      {"Regex add HKCU\\Software\\Test /v a", true, RegRoot::CurrentUser, "Software\\Test"},
      {"Regex add hklm\\SOFTWARE\\x", true, RegRoot::LocalMachine, "SOFTWARE\\x"},
      {"Regex add HKCR\\.txt", true, RegRoot::ClassesRoot, ".txt"},
      {"Regex add HKU\\.DEFAULT\\x", true, RegRoot::Users, ".DEFAULT\\x"},
      {"Regex add HKCC\\System", true, RegRoot::CurrentConfig, "System"},
      {"Regex add XYZ\\Software\\Test /v a /d b /t REG_SZ", false, RegRoot::None, ""},
      {"Regex  add HKCU\\Software\\Test", false, RegRoot::None, ""},  // the third word is "add"
      {"Regex add HKCU\\", false, RegRoot::None, ""},
      {"Regex add \\Software", false, RegRoot::None, ""},
      {"Regex add", false, RegRoot::None, ""},
  };
  for (const auto& c : cases) {
    RegRoot root;
    std::string subKey;
    EXPECT_EQ(ParseKeyPath(c.line, root, subKey), c.ok) << c.line;
    // Root and sub key are compared only on success, since a failed parse promises nothing about
    // them.
    if (c.ok) {
      EXPECT_EQ(root, c.root) << c.line;
      EXPECT_EQ(subKey, c.subKey) << c.line;
    }
  }
}

// ValueKindOf ignores case: plain REG_DWORD alone is Dword, the string types, REG_BINARY and the
// DWORD types with an endianness suffix are Text, and anything else, the empty string included, is
// Unknown.
TEST(RegsScript, ValueTypesAndNumbers) {
  EXPECT_EQ(ValueKindOf("REG_DWORD"), ValueKind::Dword);
  EXPECT_EQ(ValueKindOf("reg_dword"), ValueKind::Dword);
  for (const char* t : {"REG_SZ", "reg_multi_sz", "REG_EXPAND_SZ", "REG_DWORD_BIG_ENDIAN", "REG_DWORD_LITTLE_ENDIAN",
                        "REG_BINARY"})
    EXPECT_EQ(ValueKindOf(t), ValueKind::Text) << t;
  EXPECT_EQ(ValueKindOf("REG_QWORD"), ValueKind::Unknown);
  EXPECT_EQ(ValueKindOf(""), ValueKind::Unknown);
  // DwordOfData reads decimal, or hex after "0x", and stops at the first character that does not
  // fit, giving 0 if none fit; "12ab" is 12 because decimal reading stops at 'a'. LeadingNumber
  // does the same for decimal only.
  EXPECT_EQ(DwordOfData("5"), 5u);
  EXPECT_EQ(DwordOfData("0x1F"), 31u);
  EXPECT_EQ(DwordOfData("12ab"), 12u);
  EXPECT_EQ(DwordOfData("abc"), 0u);
  EXPECT_EQ(LeadingNumber("18"), 18);
  EXPECT_EQ(LeadingNumber("1234x"), 1234);
  EXPECT_EQ(LeadingNumber("x"), 0);
  EXPECT_EQ(LeadingNumber(""), 0);
}

TEST(RegsScript, CommandsAsTheInterpreterReadsThem) {
  struct Case {
    const char* line;
    const char* understood;
  } cases[] = {
      {"regex ADD hkcu\\Software\\Test /v Name /d Blue /t reg_sz",
       "add HKCU\\Software\\Test value \"Name\" = REG_SZ \"Blue\""},
      {"Regex add HKCU\\Software\\Test /v Count /d 5 /t REG_DWORD",
       "add HKCU\\Software\\Test value \"Count\" = REG_DWORD 5"},
      {"Regex add HKCU\\Software\\Test /v Count /d 5 /t REG_QWORD",
       "add HKCU\\Software\\Test (type REG_QWORD unknown: nothing written)"},
      {"Regex add HKCU\\Software\\Test /v Count /d 5", "add HKCU\\Software\\Test (incomplete: nothing written)"},
      {"Regex add XYZ\\Software\\Test /v a /d b /t REG_SZ", "add <bad key path> value \"a\" = REG_SZ \"b\""},
      {"Regex delete HKCU\\Software\\Test /va", "delete all values of HKCU\\Software\\Test"},
      {"Regex delete HKCU\\Software\\Test /v Name", "delete value \"Name\" of HKCU\\Software\\Test"},
      {"Regex delete HKCU\\Software\\Test", "delete key HKCU\\Software\\Test with its sub keys"},
      {"Regex Rename HKCU\\Software\\Old New", "rename HKCU\\Software\\Old to HKCU\\Software\\New"},
      {"Regex rename HKCU\\Software New", "rename HKCU\\Software (no parent key: nothing done)"},
      {"Process kill /name ZUNPA.EXE", "kill processes named ZUNPA.EXE"},
      {"Process kill /name a.exe /pid 77", "kill process 77"},  // /pid wins
      {"Process kill", "kill (no target: nothing done)"},
      {"Process SafeKill /msg 18 /pid 1234", "post message 18 to the threads of process 1234"},
      {"Process SafeKill /pid 1234", "post message 0 (no /msg) to the threads of process 1234"},
      {"process safekill /msg 18 /name zunpa.exe", "post message 18 to the threads of processes named zunpa.exe"},
      {"Regex", "unsupported"},
      {"Regex move HKCU\\a b", "unsupported"},
      {"Reg add HKCU\\a", "unsupported"},
  };
  // Verbs and roots ignore case while names and data keep theirs. A missing /t or an unknown type
  // writes nothing, while a bad root is still described. Rename places the new name under the old
  // key's parent, and without a parent it does nothing. Kill prefers /pid over /name, and SafeKill
  // without /msg posts 0.
  for (const auto& c : cases) EXPECT_EQ(DescribeCommand(ParseCommand(c.line)), c.understood) << c.line;
}

TEST(RegsScript, OnlyZunpasOwnKeys) {
  struct Case {
    RegRoot root;
    const char* subKey;
    bool allowed;
  } cases[] = {
      {RegRoot::CurrentUser, "Software\\RUVO", true},
      {RegRoot::CurrentUser, "software\\ruvo\\zunpa\\config", true},
      {RegRoot::LocalMachine, "SOFTWARE\\RUVO\\zunpaUpdate\\main", true},
      {RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zunpa", true},
      {RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zunpa\\Sub", true},
      {RegRoot::CurrentUser, "Software\\RUVOX", false},  // a key that only begins alike
      {RegRoot::CurrentUser, "Software", false},
      {RegRoot::CurrentUser, "\\Software\\RUVO", false},
      {RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", false},
      {RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zunpa", false},
      {RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZunpaX", false},
      {RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services", false},
      {RegRoot::ClassesRoot, "Software\\RUVO", false},
      {RegRoot::Users, "Software\\RUVO", false},
      {RegRoot::CurrentConfig, "Software\\RUVO", false},
  };
  // Only the vendor key under the current user or local machine (any case, with its sub keys) and
  // the uninstall entry under the local machine are allowed. Keys that merely begin alike, a
  // leading backslash, other roots, and the uninstall entry under the current user are refused.
  for (const auto& c : cases) EXPECT_EQ(IsZunpaKey(c.root, c.subKey), c.allowed) << RootName(c.root) << "\\" << c.subKey;
}
