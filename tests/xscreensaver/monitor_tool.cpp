// Splits an X server's screen into monitors, as a machine with several displays shows it to
// clients through RandR:
//   monitor_tool NAME X Y W H [NAME X Y W H]...
// The first monitor takes the server's one output, so that the screen-wide monitor of that output
// gives way; the others are monitors without outputs. Prints each monitor the server then lists,
// one "NAME WxH+X+Y" a line.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "monitor_tool: %s\n", message.c_str());
  std::exit(1);
}

struct MonitorsFree {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};
using Monitors = std::unique_ptr<XRRMonitorInfo, MonitorsFree>;

struct ResourcesFree {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 1) % 5 != 0) {
    Fail("usage: monitor_tool NAME X Y W H [NAME X Y W H]...");
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    Fail("cannot open the display");
  }
  const Window root = DefaultRootWindow(display);
  const std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
      XRRGetScreenResources(display, root));
  if (!resources || resources->noutput < 1) {
    Fail("the server has no RandR output");
  }
  for (int i = 1; i < argc; i += 5) {
    const bool first = i == 1;
    const Monitors monitor(XRRAllocateMonitor(display, first ? 1 : 0));
    monitor->name = XInternAtom(display, argv[i], False);
    monitor->x = std::atoi(argv[i + 1]);
    monitor->y = std::atoi(argv[i + 2]);
    monitor->width = std::atoi(argv[i + 3]);
    monitor->height = std::atoi(argv[i + 4]);
    // About 100 pixels an inch, in millimetres.
    monitor->mwidth = monitor->width / 4;
    monitor->mheight = monitor->height / 4;
    if (first) {
      monitor->outputs[0] = resources->outputs[0];
    }
    XRRSetMonitor(display, root, monitor.get());
  }
  XSync(display, False);
  int count = 0;
  const Monitors all(XRRGetMonitors(display, root, False, &count));
  for (int i = 0; i < count; ++i) {
    char* name = XGetAtomName(display, all.get()[i].name);
    std::printf("%s %dx%d+%d+%d\n", name, all.get()[i].width, all.get()[i].height, all.get()[i].x,
                all.get()[i].y);
    XFree(name);
  }
  XCloseDisplay(display);
  return 0;
}
