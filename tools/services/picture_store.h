// The stand-in's files folder (blended pictures, newest N kept) and its
// request log (one line per request, read by the tests).
#pragma once

#include <deque>
#include <mutex>
#include <string>

namespace services {

class PictureStore {
 public:
  PictureStore(std::string folder, size_t keep) : folder_(std::move(folder)), keep_(keep) {}
  // A new, unique file name ("<n>.png") inside the folder.
  std::string NewName();
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  // Records a stored picture; removes the oldest ones beyond the limit.
  void Stored(const std::string& name);

 private:
  std::string folder_;
  size_t keep_;
  std::mutex mutex_;
  unsigned long counter_ = 0;
  std::deque<std::string> names_;
};

class RequestLog {
 public:
  explicit RequestLog(std::string path) : path_(std::move(path)) {}
  void Write(const std::string& line);

 private:
  std::string path_;
  std::mutex mutex_;
};

}  // namespace services
