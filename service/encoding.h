// Text encodings of the service requests: escaped UTF-8 query values and Base64.
#pragma once

#include <string>
#include <string_view>

// GBK text to a percent-escaped UTF-8 query value; "" when the text cannot be
// converted or is too long (999 UTF-16 units, 1,999 UTF-8 bytes at most).
std::string EncodeUTF8(std::string_view gbk);

// RFC 4648 Base64 without line breaks.
std::string Base64Encode(std::string_view bytes);
// Reverses Base64Encode group by group. Characters outside the alphabet count
// as 0; an incomplete last group gives the bytes its characters hold.
std::string Base64Decode(std::string_view text);
