// Resource ids of zunpa.exe.
#pragma once

#define IDR_MAINFRAME 128
#define IDI_TRAY 163

#define IDS_URL_RINGSONG 179
#define IDS_URL_PRODUCT 180
#define IDS_URL_HELP 181
#define IDS_URL_MORE 182
#define IDS_VERSION 185
