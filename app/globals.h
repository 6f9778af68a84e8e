// Process-wide values of the main program, set once by the start-up
// configuration and read everywhere else. Texts are GBK; folder paths end with
// a backslash.
#pragma once

#include <string>

extern std::string g_strAppFile;     // full path of the program file
extern std::string g_strAppFolder;   // program folder
extern std::string g_strTempFolder;  // "%szunpa\\" under the user's temporary folder
extern std::string g_strIniFile;     // identity file "ruvo.ini" in the system folder
extern std::string g_strSkinFolder;  // active skin folder (profile skin/path)
extern std::string g_strImageFolder; // profile image/path
extern std::string g_strUserFace;    // profile image/userface

// Built-in site addresses and the version (string table 179-182, 185).
extern std::string g_strUrlRingSong;  // 179
extern std::string g_strUrlProduct;   // 180
extern std::string g_strUrlHelp;      // 181
extern std::string g_strUrlMore;      // 182
extern std::string g_strVersion;      // 185

// Machine identity from "ruvo.ini" (UserMacID in its held, possibly enciphered form).
extern std::string g_strUserMacID;
extern std::string g_strPartner;
extern std::string g_strTUID;

extern bool g_bOwnDraw;    // skin/style; initial true
extern bool g_bSilent;     // config/silent == "TRUE"
extern bool g_bInnet;      // config/innet == "TRUE"
extern bool g_bAutoStart;  // Run value present at start-up

// The updater's ids from the command line (0 when absent).
extern long g_nUpdaterPid;
extern long g_nUpdaterTid;
