// The user picture of the owner-drawn bar without the window: which files
// may replace it and the open-file filter that offers them.
#pragma once

#include <string>

// The open-file filter for the accepted picture types, '|' between fields:
// "(*.jpg,*.png,*.bmp,*.gif)|*.jpg;*.png;*.bmp;*.gif|(*.jpg)|*.jpg|...||".
std::string UserFaceFilter();
// True when the path's extension (after its last '.', any letter case) is an accepted picture type.
bool UserFaceTypeAccepted(const std::string& path);
// The name a replaced user picture is kept under in the image folder, whatever its type.
inline constexpr const char* kUploadedFaceName = "faceUpload.png";
