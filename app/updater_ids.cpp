/*
 * Reads the updater's process and thread ids as command-line numbers.
 */
#include "app/updater_ids.h"

#include "common/command_line.h"

UpdaterIds ParseUpdaterIds(std::string_view commandLine) {
  return UpdaterIds{CommandLineNumber(commandLine, "pID"), CommandLineNumber(commandLine, "tID")};
}
