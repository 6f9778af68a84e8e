// The system's message for an error code, as GBK text.
#pragma once

#include <string>

// Message for a system error code; "" for an unknown code.
std::string ErrorText(unsigned long code);
// Message for the calling thread's last system error (GetLastError / errno).
std::string LastErrorText();
