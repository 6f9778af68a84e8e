// Named values on a command line, as both programs pass them to each other
// (" /pID 1234 /tID 5678 /up 020").
#pragma once

#include <string>
#include <string_view>

// The text after the first occurrence of `name` up to the next "/" or the end
// of the line, blanks trimmed on both sides; "" when the name is absent.
// Names are case-sensitive.
std::string CommandLineText(std::string_view line, std::string_view name);
// The same text converted like atoi (0 when absent or not a number).
long CommandLineNumber(std::string_view line, std::string_view name);
