// Start-up configuration of the main program: paths, registry profile, the
// identity file, the browser emulation value and the pending updater file.
#pragma once

#include <windows.h>
#include <nb30.h>

#include <string>

BOOL InitPaths();
BOOL ReadAppFolder();
BOOL ReadProfile();
// Loads the active skin's layout file; a skin that cannot be drawn is replaced
// by the shipped default skin (the user told, the log says why, the profile
// written back). FALSE when the default skin cannot be drawn either.
BOOL LoadActiveSkin();
// Machine identity, partner and referral id from "ruvo.ini" (created at the
// first start; the identity enciphered at the first start that finds JIAMI empty).
void InitIdentity();
// Replaces "zunpaUpdate.exe" by a waiting "zunpaUpdate.exe.temp", closing the
// running updater first. A file that cannot be put in place is logged and the
// old updater kept: always TRUE (the program starts).
BOOL ReplacePendingUpdater();

std::string GetMacAddress();
BOOL SetRegOfIEMode();
void OpenUrlInIE(const std::string& address);

// Replaceable in tests: the NetBIOS call and the tick count.
using NetbiosFn = UCHAR(APIENTRY*)(PNCB);
using TickCountFn = DWORD(WINAPI*)();
extern NetbiosFn g_pfnNetbios;
extern TickCountFn g_pfnGetTickCount;

// Updater coordination.
int CloseUpdater();
int KillUpdaterByName();
// How long CloseUpdater waits for the updater to end after asking it to quit.
extern DWORD g_dwCloseUpdaterWaitMs;

// Reads one key of section "zunpa" of the identity file (260-byte buffer).
std::string ReadIdentityValue(const char* key);
void WriteIdentityValue(const char* key, const std::string& value);

// True when the path names an existing file or folder.
bool PathExists(const std::string& path);
