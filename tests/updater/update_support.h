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

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Forms paths and addresses again (after a profile change such as innet).
  void Configure();
  std::string Log() const { return wintest::ReadFile(program_.path() + "zunpaUpdate.txt"); }

  CWinApp app_;
  wintest::TempFolder program_, temp_;
  std::unique_ptr<CUpdater> u_;
};

}  // namespace updtest
