// Collects the X errors of a display instead of letting Xlib's default handler print them and
// end the program, so the hack can tell "our window is gone" from a real fault; and ends the
// program with one line and status 1 when a connection breaks.
#pragma once

#include <X11/Xlib.h>

#include <vector>

struct XErrorRecord {
  unsigned char code;     // BadWindow, BadDrawable, ...
  unsigned char request;  // major opcode
  unsigned char minor;    // minor opcode, for extension requests
  XID resource;
  unsigned long serial;
};

// While it lives, a broken connection to any display (the server died or went away) ends the
// program with one line and status 1 instead of Xlib's own message. Xlib's handler is one for the
// whole program: made before the first display is opened and kept until the last is closed, it
// covers the connection's set-up and its closing, where a server can go away too.
class LostConnectionHandler {
 public:
  LostConnectionHandler();
  ~LostConnectionHandler();
  LostConnectionHandler(const LostConnectionHandler&) = delete;
  LostConnectionHandler& operator=(const LostConnectionHandler&) = delete;

 private:
  XIOErrorHandler previous_;
};

class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // The errors that arrived since the last call, oldest first.
  std::vector<XErrorRecord> Take();
  // Waits until the server has handled every request sent so far, then takes the errors.
  std::vector<XErrorRecord> Sync();
  // Waits as Sync does, then tells whether any request from firstSerial on (NextRequest before
  // the first of them) failed; those errors are dropped, earlier ones stay for Take.
  bool Failed(unsigned long firstSerial);

 private:
  static int Handle(Display* display, XErrorEvent* event);

  Display* display_;
  std::vector<XErrorRecord> errors_;
  XErrorHandler previous_;
};
