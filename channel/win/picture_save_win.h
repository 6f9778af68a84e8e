// Saving the shown picture on Windows: the file copy and the replace question
// as a message box. The save dialog itself belongs to the panel.
#pragma once

#include <windows.h>

#include "channel/picture_save.h"

// The platform's operations; the replace question is a message box owned by
// `owner` ("%s已存在。\n要替换它吗?", caption "另存为", Yes/No, warning icon).
SaveOperations WindowsSaveOperations(HWND owner);
