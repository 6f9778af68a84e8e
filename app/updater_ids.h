// The updater's process and thread ids on the main program's command line
// ("/pID 1234 /tID 5678" when the updater starts the program).
#pragma once

#include <string_view>

struct UpdaterIds {
  long pid = 0;
  long tid = 0;
};

// For each of "pID" and "tID": the text after its first occurrence up to the
// next "/" or the end, blanks trimmed, converted like atoi (0 when absent).
UpdaterIds ParseUpdaterIds(std::string_view commandLine);
