// Registry profile defaults, the identity file and the adapter address, against
// Wine's real registry and files.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstring>

#include "app/globals.h"
#include "app/identity.h"
#include "app/win/config.h"
#include "mainwnd/win/autostart.h"
#include "support/win_test_support.h"
#include "win/afx.h"

namespace {

class ProfileTest : public testing::Test {
 protected:
  // The profile key is deleted before each test so that ReadProfile starts from an empty profile.
  // The globals are preset to values ReadProfile must visibly change or keep, for example
  // g_bOwnDraw is true so that clearing it shows.
  void SetUp() override {
    app_.m_strProfileName = "zunpa_profile_test";
    app_.SetRegistryKey("RUVO");
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa_profile_test");
    g_strAppFolder = folder_.path();
    g_bOwnDraw = true;
    g_bSilent = g_bInnet = false;
  }
  void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa_profile_test"); }

  std::string Get(const char* section, const char* entry) { return app_.GetProfileString(section, entry, "<none>"); }
  void Set(const char* section, const char* entry, const std::string& value) {
    app_.WriteProfileString(section, entry, value.c_str());
  }

  CWinApp app_;
  wintest::TempFolder folder_;
};

TEST_F(ProfileTest, EmptyProfileGetsItsDefaultsWrittenBack) {
  ReadProfile();
  const std::string& f = folder_.path();
  EXPECT_EQ(g_strSkinFolder, f + "skin\\default\\");
  EXPECT_EQ(Get("skin", "path"), f + "skin\\default\\");
  EXPECT_EQ(Get("image", "path"), f + "image\\");
  EXPECT_EQ(Get("image", "userface"), f + "image\\face.png");
  EXPECT_EQ(Get("skin", "style"), "NORMAL");
  EXPECT_FALSE(g_bOwnDraw);
  EXPECT_FALSE(g_bSilent);
  EXPECT_FALSE(g_bInnet);
  // The flags are read from the profile but never written back.
  EXPECT_EQ(Get("config", "silent"), "<none>");  // flags are only read
}

TEST_F(ProfileTest, StyleRules) {
  struct Case {
    const char* stored;
    bool ownDraw;
    const char* after;
  } cases[] = {
      {"NORMAL", false, "NORMAL"}, {"OWNDRAW", true, "OWNDRAW"}, {"owndraw", true, "owndraw"}, {"", false, "NORMAL"}};
  // g_bOwnDraw is set back to true each round, so a false result can only come from ReadProfile.
  // The style is matched without regard to case, because "owndraw" turns owner drawing on and is
  // kept as stored. An empty style is rewritten as "NORMAL".
  for (const auto& c : cases) {
    g_bOwnDraw = true;
    Set("skin", "style", c.stored);
    ReadProfile();
    EXPECT_EQ(g_bOwnDraw, c.ownDraw) << c.stored;
    EXPECT_EQ(Get("skin", "style"), c.after) << c.stored;
  }
}

// A stored path is kept only while it exists. The skin folder and the user picture exist and stay,
// while the image path names a deleted folder and is reset to the default under the app folder.
TEST_F(ProfileTest, ExistingPathsAreKeptMissingOnesReset) {
  wintest::TempFolder skin;
  Set("skin", "path", skin.path());
  Set("image", "path", folder_.path() + "deleted\\");
  wintest::WriteFile(skin.path() + "me.png", "x");
  Set("image", "userface", skin.path() + "me.png");
  ReadProfile();
  EXPECT_EQ(g_strSkinFolder, skin.path());
  EXPECT_EQ(Get("skin", "path"), skin.path());
  EXPECT_EQ(Get("image", "path"), folder_.path() + "image\\");
  EXPECT_EQ(g_strUserFace, skin.path() + "me.png");
}

// Only the exact text "TRUE" sets a flag, so the lower-case "true" leaves g_bInnet false.
TEST_F(ProfileTest, SilentAndInnetNeedExactlyTRUE) {
  Set("config", "silent", "TRUE");
  Set("config", "innet", "true");
  ReadProfile();
  EXPECT_TRUE(g_bSilent);
  EXPECT_FALSE(g_bInnet);
}

// A NetBIOS stand-in: adapter list, resets and status as the test sets them.
struct FakeNetbios {
  UCHAR enumResult = NRC_GOODRET;
  std::string lanas = "\x03\x05";  // adapter numbers
  std::string resettable = "\x05";
  UCHAR statusResult = NRC_GOODRET;
  UCHAR statusLana = 255;
  UCHAR address[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
};
FakeNetbios g_fake;

// Each supported NetBIOS command is answered from g_fake. An enumeration copies the adapter list,
// with an empty list giving length zero. A reset succeeds only for adapters listed in resettable
// and gives NRC_BRIDGE for the rest. Any other command gives NRC_ILLCMD.
UCHAR APIENTRY FakeNetbiosCall(PNCB ncb) {
  switch (ncb->ncb_command) {
    case NCBENUM: {
      auto* e = reinterpret_cast<LANA_ENUM*>(ncb->ncb_buffer);
      e->length = static_cast<UCHAR>(g_fake.lanas.size());
      for (size_t i = 0; i < g_fake.lanas.size(); ++i) e->lana[i] = static_cast<UCHAR>(g_fake.lanas[i]);
      return g_fake.enumResult;
    }
    case NCBRESET:
      for (char l : g_fake.resettable)
        if (static_cast<UCHAR>(l) == ncb->ncb_lana_num) return NRC_GOODRET;
      return NRC_BRIDGE;
    case NCBASTAT:
      // statusLana is recorded before the checks, so tests can see which adapter was asked even
      // when the query is refused.
      g_fake.statusLana = ncb->ncb_lana_num;
      // The status query is refused unless the buffer holds a whole ADAPTER_STATUS and the call
      // name starts with "*".
      if (ncb->ncb_length < sizeof(ADAPTER_STATUS) || std::memcmp(ncb->ncb_callname, "*", 1) != 0) return NRC_BUFLEN;
      std::memcpy(reinterpret_cast<ADAPTER_STATUS*>(ncb->ncb_buffer)->adapter_address, g_fake.address, 6);
      return g_fake.statusResult;
  }
  return NRC_ILLCMD;
}

// A fixed tick value keeps the machine id the same on every run.
DWORD WINAPI FakeTick() { return 0x1234AB; }

class IdentityTest : public testing::Test {
 protected:
  void SetUp() override {
    g_fake = FakeNetbios();
    g_pfnNetbios = FakeNetbiosCall;
    g_pfnGetTickCount = FakeTick;
    // Each test gets its own identity file inside its temporary folder.
    g_strIniFile = folder_.path() + "ruvo.ini";
    g_bSilent = false;
  }
  void TearDown() override {
    // The real functions are put back because these globals outlive the test.
    g_pfnNetbios = Netbios;
    g_pfnGetTickCount = GetTickCount;
  }
  wintest::TempFolder folder_;
};

// The first listed adapter fails its reset, so the address comes from the next one, as statusLana
// shows. With no adapters listed, adapter 0 is queried without any reset. A failed reset on every
// adapter, a failed enumeration or a failed status query each give an empty string.
TEST_F(IdentityTest, AdapterAddressFromTheFirstAdapterThatResets) {
  EXPECT_EQ(GetMacAddress(), "001A2B3C4D5E");
  EXPECT_EQ(g_fake.statusLana, 5);
  g_fake.lanas.clear();  // an empty list: adapter 0 without a reset
  EXPECT_EQ(GetMacAddress(), "001A2B3C4D5E");
  EXPECT_EQ(g_fake.statusLana, 0);
  g_fake = FakeNetbios();
  g_fake.resettable.clear();
  EXPECT_EQ(GetMacAddress(), "");
  g_fake = FakeNetbios();
  g_fake.enumResult = NRC_SYSTEM;
  EXPECT_EQ(GetMacAddress(), "");
  g_fake = FakeNetbios();
  g_fake.statusResult = NRC_SYSTEM;
  EXPECT_EQ(GetMacAddress(), "");
}

TEST_F(IdentityTest, RealAdapterAddressIsTwelveHexDigitsOrEmpty) {
  g_pfnNetbios = Netbios;
  std::string mac = GetMacAddress();
  EXPECT_TRUE(mac.empty() || (mac.size() == 12 && mac.find_first_not_of("0123456789ABCDEF") == std::string::npos))
      << mac;
}

TEST_F(IdentityTest, FirstStartCreatesAndEnciphersTheIdentity) {
  InitIdentity();
  // The id is the address as twelve upper-case hex digits followed by FakeTick's value 0x1234AB in
  // hex, which gives "001A2B3C4D5E" plus "1234AB". It is then enciphered with the default key.
  std::string stored = EncipherMachineId("001A2B3C4D5E1234AB", DefaultCipherKey());
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(g_strUserMacID, stored);
  EXPECT_EQ(ReadIdentityValue("UserMacID"), stored);
  EXPECT_EQ(ReadIdentityValue("JIAMI"), "TRUE");
  EXPECT_EQ(ReadIdentityValue("Partner"), "ruvo");
  EXPECT_EQ(g_strPartner, "ruvo");
  EXPECT_EQ(g_strTUID, "");
  EXPECT_TRUE(GetFileAttributesW(Wide(g_strIniFile).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(DecipherMachineId(stored, DefaultCipherKey()), "001A2B3C4D5E1234AB");

  // Later starts keep it, whatever the adapter says now.
  g_fake.address[5] = 0x99;
  // An identity that is already stored is reused, even though the adapter's address has changed.
  InitIdentity();
  EXPECT_EQ(g_strUserMacID, stored);
}

TEST_F(IdentityTest, SilentModeUsesTheAddressAlone) {
  g_bSilent = true;
  InitIdentity();
  // In silent mode the tick suffix is left off, so only the twelve-digit address is enciphered.
  EXPECT_EQ(g_strUserMacID, EncipherMachineId("001A2B3C4D5E", DefaultCipherKey()));
}

// A partner value containing a backslash is used as read for this run, but the file is rewritten
// with the default, so the next start reads "ruvo". A stored TUID of "NULL" is read as empty.
TEST_F(IdentityTest, PartnerWithBackslashAndTuidNull) {
  WriteIdentityValue("UserMacID", "ABC");
  WriteIdentityValue("JIAMI", "TRUE");
  WriteIdentityValue("Partner", "a\\b");
  WriteIdentityValue("TUID", "NULL");
  InitIdentity();
  EXPECT_EQ(g_strUserMacID, "ABC");
  EXPECT_EQ(g_strPartner, "a\\b");  // sent as read in this run
  EXPECT_EQ(ReadIdentityValue("Partner"), "ruvo");
  EXPECT_EQ(g_strTUID, "");
  WriteIdentityValue("TUID", "42");
  InitIdentity();
  EXPECT_EQ(g_strTUID, "42");
  EXPECT_EQ(g_strPartner, "ruvo");
}

}  // namespace

namespace {

TEST(AutoStart, TheRunValueSetsTheFlagAndTheWriterQuotesThePath) {
  // The Run value under HKEY_LOCAL_MACHINE must hold this module's own path in double quotes. size
  // is given in bytes, and RRF_RT_REG_SZ accepts only a string value.
  ASSERT_TRUE(WriteAutoStart(true));
  wchar_t value[MAX_PATH + 4] = {};
  DWORD size = sizeof value;
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"zunpa",
                         RRF_RT_REG_SZ, nullptr, value, &size),
            ERROR_SUCCESS);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_EQ(std::wstring(value), L"\"" + std::wstring(self) + L"\"");
  g_bAutoStart = false;
  // CheckAutoStart sets the flag from whether the Run value is present, which is why the flag is
  // cleared first each time.
  CheckAutoStart();
  EXPECT_TRUE(g_bAutoStart);

  ASSERT_TRUE(WriteAutoStart(false));
  g_bAutoStart = false;
  CheckAutoStart();
  EXPECT_FALSE(g_bAutoStart);
}

}  // namespace
