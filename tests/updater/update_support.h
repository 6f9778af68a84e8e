// The updater tests' fixture: an engine on a fresh program folder and temp
// folder, with the updater's and the main program's registry profile cleared.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "support/win_test_support.h"
#include "updater/win/updater_engine.h"

namespace updtest {

inline const char kMainVersion[] = "1.0.2.3.4";
inline const char kChatVersion[] = "1.0.0.0.7";
inline const char kGiftVersion[] = "1.0.0.0.8";

std::string Release(const std::string& file = "");  // the served release folder (GBK, ends with '\' when file is "")
std::string Innet(const std::string& file = "");    // the innet copy that tests tamper with
void CopyRelease(const std::string& fromFolder, const std::string& file, const std::string& toInnetFile);
// Puts the current release back into the innet folder.
void ResetInnet();

std::string ReadRegString(HKEY root, const std::string& key, const std::string& name);
// The updater's machine-wide state value of a package section ("<missing>" when absent).
inline std::string StateValue(const char* section, const char* name) {
  return ReadRegString(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\RUVO\\zunpaUpdate\\") + section, name);
}
// Slows every answer of the stand-in server at host by ms (0: none).
void SetServerDelay(const std::string& host, int ms);

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Forms paths and addresses again (after a profile change such as innet);
  // honourInnet false: as a release build, which ignores the innet switch.
  void Configure(bool honourInnet = true);
  // Points the engine at the innet server's copy (which tests tamper with),
  // still expecting packages of the public channel.
  void ServeInnetCopyAsPublic();
  void SetState(const char* section, const char* name, const std::string& value) {
    int p = std::string(section) == "main" ? 0 : std::string(section) == "tuliao" ? 1 : 2;
    u_->SetState(p, name, value);
  }
  std::string Log() const { return wintest::ReadFile(program_.path() + "zunpaUpdate.txt"); }

  CWinApp app_;
  wintest::TempFolder program_, temp_;
  std::unique_ptr<CUpdater> u_;
};

}  // namespace updtest
