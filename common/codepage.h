// Conversions between the program's GBK texts (code page 936) and Unicode.
// Code page 936 is always named explicitly: the program must not depend on the
// ANSI code page of the machine it runs on.
#pragma once

#include <string>
#include <string_view>

namespace zunpa {

// GBK bytes to UTF-16. With strict set, an invalid sequence makes it fail
// (returns false); otherwise invalid bytes become U+FFFD or '?'.
bool GbkToUtf16(std::string_view gbk, std::u16string& out, bool strict = true);
// UTF-16 to GBK bytes; characters outside GBK become '?'. False on bad input.
bool Utf16ToGbk(std::u16string_view text, std::string& out);

// UTF-8 <-> UTF-16, done by hand (portable, strict).
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);
std::string Utf16ToUtf8(std::u16string_view text);

// Convenience forms; an unconvertible text gives "".
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace zunpa
