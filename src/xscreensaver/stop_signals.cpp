/*
 * Turns SIGTERM, SIGINT and SIGHUP from interruptions into data read from a descriptor. The
 * constructor blocks them and opens the descriptor, and Take polls it. Deadline and DieOf then
 * give one signal its default action back, so that it can end the process.
 */
#include "stop_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

void Unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = StopSet();
  // Blocking comes before signalfd, since an unblocked signal would take its default action
  // instead of waiting to be read.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd_ < 0) {
    throw std::runtime_error(std::string("signalfd: ") + std::strerror(errno));
  }
}

StopSignals::~StopSignals() {
  if (deadline_) {
    timer_delete(*deadline_);
  }
  close(fd_);
}

int StopSignals::Take() const {
  signalfd_siginfo info;
  if (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    return static_cast<int>(info.ssi_signo);
  }
  return 0;
}

void StopSignals::Deadline(int signal, std::chrono::milliseconds limit) {
  ::signal(signal, SIG_DFL);
  Unblock(signal);
  // A second call still unblocks its signal, but the first timer keeps running with its own signal
  // and limit.
  if (deadline_) {
    return;
  }
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = signal;
  timer_t timer;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
    return;  // no deadline then; the clean-up is still tried
  }
  deadline_ = timer;
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(limit).count();
  itimerspec when{};
  // 2500 ms becomes 2 s and 500000000 ns. A limit of zero would leave the timer disarmed.
  when.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
  when.it_value.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  timer_settime(timer, 0, &when, nullptr);
}

void StopSignals::DieOf(int signal) {
  ::signal(signal, SIG_DFL);
  // While blocked, a raised signal would only stay pending and raise would return.
  Unblock(signal);
  raise(signal);
  // Only if the signal could not end us.
  std::_Exit(128 + signal);
}
