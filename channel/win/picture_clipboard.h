// The shown picture on the clipboard, as a browser puts one selected picture
// there: CF_DIB (alpha flattened on white), "HTML Format" (a fragment with the
// img element of the downloaded file) and "PNG".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Empties the clipboard (open with the owner, empty, close; false when it
// cannot be opened), then puts the picture on it in the three formats. False
// with a message when something failed.
bool PutPictureOnClipboard(HWND owner, const std::string& gbkPicturePath, std::string& error);

// CopyImage of a channel panel: nothing unless the first downloaded file
// exists; a failure is logged as "CopyImage %s". True when the picture is on
// the clipboard.
bool CopyImage(HWND owner, const std::vector<std::string>& downloadedFiles);
