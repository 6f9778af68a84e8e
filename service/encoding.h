// Text encodings of the service requests: escaped UTF-8 query values and Base64.
#pragma once

#include <string>
#include <string_view>

// Bytes that must never stand raw in a request line: below 0x20, and 0x7F.
bool IsControlByte(unsigned char c);

// A value that goes into a request as it is held (partner code, machine id):
// control bytes and blanks percent-escaped, so that no value can end the
// request line; with printableOnly also every byte from 0x80 up.
std::string EscapeRawValue(std::string_view value, bool printableOnly = false);

// GBK text to a percent-escaped UTF-8 query value (control bytes escaped too); "" when the text cannot be
// converted or is too long (999 UTF-16 units, 1,999 UTF-8 bytes at most).
std::string EncodeUTF8(std::string_view gbk);

// RFC 4648 Base64 without line breaks.
std::string Base64Encode(std::string_view bytes);
// Reverses Base64Encode group by group. Characters outside the alphabet count
// as 0; an incomplete last group gives the bytes its characters hold.
std::string Base64Decode(std::string_view text);
