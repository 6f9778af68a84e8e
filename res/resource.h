// Resource ids of zunpa.exe.
#pragma once

#define IDD_ZUNPA_DIALOG 102
#define IDD_ZUNPA_DLG_CHNNL 133
#define IDD_HOTKEY_SET 176
#define IDD_ZUNPA_DLG_CHNNL_FUNC 138
#define IDD_ZUNPA_DLG_CHNNL_WEB 166
#define IDD_EXSKIN 153
#define IDD_EXSKIN_FUNC 154
#define IDD_LING_FUNC 156
#define IDD_LING 160
#define IDD_ABOUT 172
#define IDD_EXTXT 149
#define IDD_EXTXT_FUNC 159
#define IDD_COPYSET 155
#define IDD_COPYSET_FUNC 158
#define IDR_MAINFRAME 128
#define IDR_MENU_MAIN 141
#define IDI_TRAY 163

#define IDS_URL_RINGSONG 179
#define IDS_URL_PRODUCT 180
#define IDS_URL_HELP 181
#define IDS_URL_MORE 182
#define IDS_VERSION 185

// Controls of the channel panel (138) and of its page view's dialog (166).
#define IDC_BN_SEND 1003
#define IDC_PAGE_VIEW 1005
#define IDC_EDIT_INPUT 1006
#define IDC_BN_COPY 1007
#define IDC_BN_EXTXT 1010
#define IDC_BN_SAVE 1011

// Controls of the replace-text panel (159) and the copy settings panel (158).
#define IDC_EXTXT_INPUT 1014
#define IDC_EXTXT_OK 1015
#define IDC_COPY_CHECK 1020
#define IDC_COPY_OK 1021

// Commands of menu 141.
#define ID_MENU_PROMOTE 32782
#define ID_MENU_SITE 32783
#define ID_MENU_SKIN 32785
#define ID_MENU_AUTOSTART 32786
#define ID_MENU_HELP 32787
#define ID_MENU_EXIT 32788
#define ID_MENUTRAY_TOWINDOW 32795
#define ID_MENU_PIC_REPLACE 32796
#define ID_MENU_PIC_SEND 32797
#define ID_MENU_PIC_SAVE 32798
#define ID_MENU_ABOUT 32809
#define ID_MENU_HOTKEY 32814

// Controls of the hotkey settings dialog 176.
#define IDC_HOTKEY_OK 1033
#define IDC_HOTKEY_DEFAULT 1034
#define IDC_HOTKEY_PICTURE 1036
#define IDC_HOTKEY_MAIN 1045
#define IDC_HOTKEY_HELP 1046
#define IDC_HOTKEY_TIP 1048
