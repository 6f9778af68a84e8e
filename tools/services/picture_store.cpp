/*
 * Hands out picture names, keeps only the newest pictures by deleting the oldest files, and
 * appends lines to a log, each under its own mutex.
 */
#include "tools/services/picture_store.h"

#include <cstdio>
#include <ctime>

namespace services {

std::string PictureStore::NewName() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::to_string(static_cast<unsigned long>(std::time(nullptr))) + "-" + std::to_string(++counter_) + ".png";
}

void PictureStore::Stored(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  names_.push_back(name);
  // Oldest names sit at the front; a failed remove is ignored.
  while (names_.size() > keep_) {
    std::remove(PathOf(names_.front()).c_str());
    names_.pop_front();
  }
}

void RequestLog::Write(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (FILE* f = std::fopen(path_.c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

}  // namespace services
