// The signals that stop the hack (SIGTERM from the daemon, SIGINT from a terminal, SIGHUP), held
// back from the start and read from a descriptor, so the event loop sees them with the X
// connection and ends as cleanly as on any other stop.
#pragma once

class StopSignals {
 public:
  // Blocks the signals for the whole process; call first thing, before any other thread exists.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable once a stop signal is pending.
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};
