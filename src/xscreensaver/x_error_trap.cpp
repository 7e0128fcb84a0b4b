#include "x_error_trap.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace {

// Xlib's error handler is a plain function with no user data, so the one trap in use is found
// here.
XErrorTrap* activeTrap = nullptr;

// Xlib calls this when the connection breaks (the server died or went away) and ends the program
// if it returns; we end it ourselves, with one line instead of Xlib's several.
int LostConnection(Display*) {
  static constexpr char kLine[] = "vintrella: lost the connection to the X server\n";
  const ssize_t written = write(STDERR_FILENO, kLine, std::strlen(kLine));
  static_cast<void>(written);
  _exit(1);
}

}  // namespace

LostConnectionHandler::LostConnectionHandler() : previous_(XSetIOErrorHandler(&LostConnection)) {}

LostConnectionHandler::~LostConnectionHandler() {
  XSetIOErrorHandler(previous_);
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  assert(activeTrap == nullptr);
  activeTrap = this;
  previous_ = XSetErrorHandler(&XErrorTrap::Handle);
}

XErrorTrap::~XErrorTrap() {
  XSetErrorHandler(previous_);
  activeTrap = nullptr;
}

std::vector<XErrorRecord> XErrorTrap::Take() {
  return std::exchange(errors_, {});
}

std::vector<XErrorRecord> XErrorTrap::Sync() {
  XSync(display_, False);
  return Take();
}

bool XErrorTrap::Failed(unsigned long firstSerial) {
  XSync(display_, False);
  const auto later = std::remove_if(errors_.begin(), errors_.end(),
                                    [&](const XErrorRecord& e) { return e.serial >= firstSerial; });
  const bool failed = later != errors_.end();
  errors_.erase(later, errors_.end());
  return failed;
}

int XErrorTrap::Handle(Display* display, XErrorEvent* event) {
  if (activeTrap != nullptr && activeTrap->display_ == display) {
    activeTrap->errors_.push_back({event->error_code, event->request_code, event->minor_code,
                                   event->resourceid, event->serial});
  }
  return 0;
}
