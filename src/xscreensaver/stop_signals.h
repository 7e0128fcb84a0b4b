// The signals that stop the hack (SIGTERM from the daemon, SIGINT from a terminal, SIGHUP), held
// back from the start and read from a descriptor, so the event loop sees them with the X
// connection and cleans up as on any other stop; then the hack dies of the signal, as hacks do.
#pragma once

#include <time.h>

#include <chrono>
#include <optional>

class StopSignals {
 public:
  // Blocks the signals for the whole process and ignores SIGPIPE, so that a server that goes
  // away is a failed write the hack reports; call first thing, before any other thread exists.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable once a stop signal is pending.
  int Descriptor() const { return fd_; }
  // The stop signal that has come, taken off the descriptor, or 0; never blocks.
  int Take() const;
  // For the clean-up after a stop: the signal acts again from now on (a second one ends the hack
  // at once), and comes by itself after limit, so a server that no longer answers cannot hold
  // the hack.
  void Deadline(int signal, std::chrono::milliseconds limit);
  // Ends the process by the signal, with its default action.
  [[noreturn]] void DieOf(int signal);

 private:
  int fd_;
  std::optional<timer_t> deadline_;
};
