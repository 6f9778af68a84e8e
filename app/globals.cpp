/*
 * Defines the process-wide paths, site addresses, identity values and flags; every string starts
 * empty and only the own-draw flag starts true.
 */
#include "app/globals.h"

std::string g_strAppFile, g_strAppFolder, g_strTempFolder, g_strIniFile;
std::string g_strSkinFolder, g_strImageFolder, g_strUserFace;
std::string g_strUrlRingSong, g_strUrlProduct, g_strUrlHelp, g_strUrlMore, g_strVersion;
std::string g_strUserMacID, g_strPartner, g_strTUID;
bool g_bOwnDraw = true;
bool g_bSilent = false;
bool g_bInnet = false;
bool g_bAutoStart = false;
long g_nUpdaterPid = 0;
long g_nUpdaterTid = 0;
