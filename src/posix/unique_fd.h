// A file descriptor that is closed when it goes out of scope, unless it was released or closed
// first.
#pragma once

#include <unistd.h>

#include <utility>

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  // Closes now and says whether the system took every byte: a full disk may say so only here.
  bool Close() { return ::close(Release()) == 0; }

 private:
  int fd_;
};
