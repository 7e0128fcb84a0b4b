// What the hack's end-to-end tests need of an X server that the stock tools don't give exactly:
//   shot DRAWABLE OUT.png [X Y W H]   the pixels of "root" or a window id, as PNG; prints a digest
//   digest W H FILE.png...             the digest of each PNG's pixels, one "DIGEST FILE" a line
//   screen-digest W H FILE.png...      the same, of each picture as the display's default visual
//                                      shows it: each channel to the visual's bits and back
//   region-digest W H X Y RW RH FILE.png...  the digest of each picture's RW x RH part at (X, Y)
//   window X Y W H RRGGBB|input-only   makes and maps a window, prints its id, then obeys stdin:
//                                      "resize W H", "destroy" (each answered "ok"); EOF ends;
//                                      "storm N W H": N random sizes up to W x H sent at once;
//                                      "screenshot W H [DEPTH]": a W x H pixmap of the root
//                                      pattern named as the daemon names its desktop grab; of
//                                      another depth, the same pixel values cut to its bits
//   close ID                           asks a window to close, as a window manager's close box
//   root-pattern                       gives the root window a still, many-coloured picture
//   cursor-pixels                      how many pixels of the pointer's cursor now show
//   halve W H IN.png OUT.png           every other pixel of each other row: a W x H picture
//                                      (W and H even) at half its size
//   text-line W H MARGIN TEXT...       each TEXT as a line of the server's "fixed" font, white
//                                      on a black box as high as the font, and where that box
//                                      lies in a W x H window when its bottom-left corner is
//                                      MARGIN pixels in from the window's: "DIGEST X Y BW BH"
// Digests are FNV-1a over the 0x00RRGGBB pixels, so equal digests mean equal pictures.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "png_file.h"
#include "render_options.h"
#include "surface.h"

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "x_test_tool: " << message << '\n';
  std::exit(1);
}

DisplayHandle Open() {
  DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) {
    Fail("cannot open the display");
  }
  return display;
}

int ToInt(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 0);
  if (end == text || *end != '\0') {
    Fail(std::string("not a number: ") + text);
  }
  return static_cast<int>(value);
}

Window ToWindow(Display* display, const std::string& text) {
  if (text == "root") {
    return DefaultRootWindow(display);
  }
  return static_cast<Window>(std::stoul(text, nullptr, 0));
}

std::uint64_t Digest(const Surface& surface) {
  std::uint64_t hash = 14695981039346656037ull;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      const std::uint32_t pixel = surface.Pixel(x, y);
      for (int byte = 0; byte < 4; ++byte) {
        hash = (hash ^ ((pixel >> (8 * byte)) & 0xFF)) * 1099511628211ull;
      }
    }
  }
  return hash;
}

void PrintDigest(const Surface& surface, const std::string& name) {
  std::printf("%016llx%s%s\n", static_cast<unsigned long long>(Digest(surface)),
              name.empty() ? "" : " ", name.c_str());
}

// The colour a pixel value of a visual shows, as 0x00RRGGBB: a TrueColor channel of n bits
// scaled to 8 by rounding, a colour-map cell as the map holds it.
class PixelColours {
 public:
  PixelColours(Display* display, Visual* visual, Colormap colormap)
      : display_(display), visual_(visual), colormap_(colormap) {}

  std::uint32_t Of(unsigned long pixel) {
    if (visual_->c_class == TrueColor || visual_->c_class == DirectColor) {
      return Channel(pixel, visual_->red_mask) << 16 | Channel(pixel, visual_->green_mask) << 8 |
             Channel(pixel, visual_->blue_mask);
    }
    const auto known = cells_.find(pixel);
    if (known != cells_.end()) {
      return known->second;
    }
    XColor colour{};
    colour.pixel = pixel;
    XQueryColor(display_, colormap_, &colour);
    const std::uint32_t rgb = (std::uint32_t{colour.red} >> 8) << 16 |
                              (std::uint32_t{colour.green} >> 8) << 8 | (colour.blue >> 8);
    cells_.emplace(pixel, rgb);
    return rgb;
  }

  // An 8-bit colour as this visual shows it: on TrueColor, each channel at the visual's bits.
  // Colour-map visuals are taken to hold the colour itself.
  std::uint32_t Shown(std::uint32_t rgb) const {
    if (visual_->c_class != TrueColor && visual_->c_class != DirectColor) {
      return rgb;
    }
    return Level(rgb >> 16 & 0xFF, visual_->red_mask) << 16 |
           Level(rgb >> 8 & 0xFF, visual_->green_mask) << 8 | Level(rgb & 0xFF, visual_->blue_mask);
  }

 private:
  static std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
    const std::uint64_t max = mask >> std::countr_zero(mask);
    const std::uint64_t level = (pixel & mask) >> std::countr_zero(mask);
    return static_cast<std::uint32_t>((level * 255 + max / 2) / max);
  }
  // To the channel's nearest level and back to 8 bits.
  static std::uint32_t Level(std::uint32_t value, unsigned long mask) {
    const std::uint64_t max = mask >> std::countr_zero(mask);
    const std::uint64_t level = (value * max + 127) / 255;
    return static_cast<std::uint32_t>((level * 255 + max / 2) / max);
  }

  Display* display_;
  Visual* visual_;
  Colormap colormap_;
  std::unordered_map<unsigned long, std::uint32_t> cells_;
};

int Shot(int argc, char** argv) {
  if (argc != 4 && argc != 8) {
    Fail("usage: shot DRAWABLE OUT.png [X Y W H]");
  }
  const DisplayHandle display = Open();
  const Window window = ToWindow(display.get(), argv[2]);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display.get(), window, &attributes) == 0) {
    Fail("no such window");
  }
  int x = 0;
  int y = 0;
  int width = attributes.width;
  int height = attributes.height;
  if (argc == 8) {
    x = ToInt(argv[4]);
    y = ToInt(argv[5]);
    width = ToInt(argv[6]);
    height = ToInt(argv[7]);
  }
  XImage* image = XGetImage(display.get(), window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    Fail("the server gave no image");
  }
  PixelColours colours(display.get(), attributes.visual, attributes.colormap);
  Surface surface(width, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      surface.Row(row)[column] = colours.Of(XGetPixel(image, column, row));
    }
  }
  XDestroyImage(image);
  if (const auto failure = WritePng(argv[3], surface)) {
    Fail(*failure);
  }
  PrintDigest(surface, "");
  return 0;
}

int DigestFiles(int argc, char** argv, bool asScreen) {
  if (argc < 5) {
    Fail("usage: digest|screen-digest W H FILE.png...");
  }
  DisplayHandle display;
  std::optional<PixelColours> colours;
  if (asScreen) {
    display = Open();
    const int screen = DefaultScreen(display.get());
    colours.emplace(display.get(), DefaultVisual(display.get(), screen),
                    DefaultColormap(display.get(), screen));
  }
  const int width = ToInt(argv[2]);
  const int height = ToInt(argv[3]);
  for (int i = 4; i < argc; ++i) {
    PngReadResult read = ReadPng(argv[i], {width, height, kRenderSideMax});
    if (!read.surface) {
      Fail(read.error);
    }
    if (colours) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          read.surface->Row(y)[x] = colours->Shown(read.surface->Pixel(x, y));
        }
      }
    }
    PrintDigest(*read.surface, argv[i]);
  }
  return 0;
}

// Blocks of colours that are neither black nor the crystals' pale grey-blue (red never equals
// green), so that a crystal pixel over it and the picture itself can't be mistaken.
void DrawPattern(Display* d, Drawable drawable, int width, int height) {
  const GC gc = XCreateGC(d, drawable, 0, nullptr);
  constexpr int kBlock = 16;
  for (int by = 0; by * kBlock < height; ++by) {
    for (int bx = 0; bx * kBlock < width; ++bx) {
      const unsigned red = (40 + 6 * bx) % 240 & ~1u;
      const unsigned green = (41 + 8 * by + 4 * bx) % 240 | 1u;
      const unsigned blue = (60 + 12 * ((bx + 2 * by) % 16)) % 256;
      XSetForeground(d, gc, (red << 16) | (green << 8) | blue);
      XFillRectangle(d, drawable, gc, bx * kBlock, by * kBlock, kBlock, kBlock);
    }
  }
  XFreeGC(d, gc);
}

// At the screen's depth, or another (depth > 0) whose pixels are the same values cut to its bits.
Pixmap PatternPixmap(Display* d, int width, int height, int depth = 0) {
  const int screen = DefaultScreen(d);
  const Pixmap pixmap = XCreatePixmap(
      d, RootWindow(d, screen), static_cast<unsigned>(width), static_cast<unsigned>(height),
      static_cast<unsigned>(depth > 0 ? depth : DefaultDepth(d, screen)));
  DrawPattern(d, pixmap, width, height);
  return pixmap;
}

int DigestRegions(int argc, char** argv) {
  if (argc < 9) {
    Fail("usage: region-digest W H X Y RW RH FILE.png...");
  }
  const int width = ToInt(argv[2]);
  const int height = ToInt(argv[3]);
  const PixelRect part{ToInt(argv[4]), ToInt(argv[5]), ToInt(argv[4]) + ToInt(argv[6]),
                       ToInt(argv[5]) + ToInt(argv[7])};
  if (part.left < 0 || part.top < 0 || part.right > width || part.bottom > height || part.Empty()) {
    Fail("the region is not inside the picture");
  }
  for (int i = 8; i < argc; ++i) {
    PngReadResult read = ReadPng(argv[i], {width, height, kRenderSideMax});
    if (!read.surface) {
      Fail(read.error);
    }
    Surface region(part.Width(), part.Height());
    for (int y = 0; y < region.Height(); ++y) {
      for (int x = 0; x < region.Width(); ++x) {
        region.Row(y)[x] = read.surface->Pixel(part.left + x, part.top + y);
      }
    }
    PrintDigest(region, argv[i]);
  }
  return 0;
}

int Halve(int argc, char** argv) {
  if (argc != 6) {
    Fail("usage: halve W H IN.png OUT.png");
  }
  PngReadResult read = ReadPng(argv[4], {ToInt(argv[2]), ToInt(argv[3]), kRenderSideMax});
  if (!read.surface) {
    Fail(read.error);
  }
  const Surface& whole = *read.surface;
  Surface half(whole.Width() / 2, whole.Height() / 2);
  for (int y = 0; y < half.Height(); ++y) {
    for (int x = 0; x < half.Width(); ++x) {
      half.Row(y)[x] = whole.Pixel(2 * x, 2 * y);
    }
  }
  if (const auto failure = WritePng(argv[5], half)) {
    Fail(*failure);
  }
  return 0;
}

int MakeWindow(int argc, char** argv) {
  if (argc != 7) {
    Fail("usage: window X Y W H RRGGBB");
  }
  const DisplayHandle display = Open();
  Display* d = display.get();
  // "input-only" instead of a colour: a window that takes input and cannot be drawn on.
  const bool inputOnly = std::string_view(argv[6]) == "input-only";
  const Window window =
      inputOnly ? XCreateWindow(d, DefaultRootWindow(d), ToInt(argv[2]), ToInt(argv[3]),
                                static_cast<unsigned>(ToInt(argv[4])),
                                static_cast<unsigned>(ToInt(argv[5])), 0, 0, InputOnly,
                                CopyFromParent, 0, nullptr)
                : XCreateSimpleWindow(d, DefaultRootWindow(d), ToInt(argv[2]), ToInt(argv[3]),
                                      static_cast<unsigned>(ToInt(argv[4])),
                                      static_cast<unsigned>(ToInt(argv[5])), 0, 0,
                                      static_cast<unsigned long>(std::stoul(argv[6], nullptr, 16)));
  XStoreName(d, window, "vintrella test window");
  XSelectInput(d, window, StructureNotifyMask);
  XMapWindow(d, window);
  for (XEvent event;;) {
    XNextEvent(d, &event);
    if (event.type == MapNotify && event.xmap.window == window) {
      break;
    }
  }
  XSync(d, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "resize") {
      unsigned width = 0;
      unsigned height = 0;
      words >> width >> height;
      XResizeWindow(d, window, width, height);
    } else if (command == "destroy") {
      XDestroyWindow(d, window);
    } else if (command == "storm") {
      unsigned count = 0;
      unsigned width = 0;
      unsigned height = 0;
      words >> count >> width >> height;
      std::uint32_t state = 12345;
      const auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 8) % range;
      };
      for (unsigned i = 0; i < count; ++i) {
        const unsigned w = next(width);
        XResizeWindow(d, window, w, next(height));
      }
    } else if (command == "screenshot") {
      int width = 0;
      int height = 0;
      int depth = 0;
      words >> width >> height;
      words >> depth;
      // Kept for the window's life: the daemon's grab outlives the hack that reads it.
      const Pixmap pixmap = PatternPixmap(d, width, height, depth);
      const auto id = static_cast<long>(pixmap);
      XChangeProperty(d, window, XInternAtom(d, "_SCREENSAVER_SCREENSHOT", False), XA_PIXMAP, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
    } else {
      Fail("unknown command: " + line);
    }
    XSync(d, False);
    std::printf("ok\n");
    std::fflush(stdout);
  }
  return 0;
}

int Close(int argc, char** argv) {
  if (argc != 3) {
    Fail("usage: close ID");
  }
  const DisplayHandle display = Open();
  Display* d = display.get();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = ToWindow(d, argv[2]);
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, event.xclient.window, False, NoEventMask, &event);
  XSync(d, False);
  return 0;
}

// The pattern of DrawPattern as the root window's picture.
int RootPattern() {
  const DisplayHandle display = Open();
  Display* d = display.get();
  const int screen = DefaultScreen(d);
  const Pixmap pixmap = PatternPixmap(d, DisplayWidth(d, screen), DisplayHeight(d, screen));
  const Window root = RootWindow(d, screen);
  XSetWindowBackgroundPixmap(d, root, pixmap);
  XClearWindow(d, root);
  XFreePixmap(d, pixmap);
  XSync(d, False);
  return 0;
}

int TextLine(int argc, char** argv) {
  if (argc < 6) {
    Fail("usage: text-line W H MARGIN TEXT...");
  }
  const int height = ToInt(argv[3]);
  const int margin = ToInt(argv[4]);
  const DisplayHandle display = Open();
  Display* d = display.get();
  const int screen = DefaultScreen(d);
  XFontStruct* font = XLoadQueryFont(d, "fixed");
  if (font == nullptr) {
    Fail("the server has no font \"fixed\"");
  }
  const Window root = RootWindow(d, screen);
  GC gc = XCreateGC(d, root, 0, nullptr);
  XSetForeground(d, gc, WhitePixel(d, screen));
  XSetBackground(d, gc, BlackPixel(d, screen));
  XSetFont(d, gc, font->fid);
  PixelColours colours(d, DefaultVisual(d, screen), DefaultColormap(d, screen));
  for (int i = 5; i < argc; ++i) {
    const std::string text = argv[i];
    const int boxWidth = XTextWidth(font, text.data(), static_cast<int>(text.size()));
    const int boxHeight = font->ascent + font->descent;
    const Pixmap pixmap =
        XCreatePixmap(d, root, static_cast<unsigned>(boxWidth), static_cast<unsigned>(boxHeight),
                      static_cast<unsigned>(DefaultDepth(d, screen)));
    XDrawImageString(d, pixmap, gc, 0, font->ascent, text.data(), static_cast<int>(text.size()));
    XImage* image = XGetImage(d, pixmap, 0, 0, static_cast<unsigned>(boxWidth),
                              static_cast<unsigned>(boxHeight), AllPlanes, ZPixmap);
    Surface surface(boxWidth, boxHeight);
    for (int row = 0; row < boxHeight; ++row) {
      for (int column = 0; column < boxWidth; ++column) {
        surface.Row(row)[column] = colours.Of(XGetPixel(image, column, row));
      }
    }
    XDestroyImage(image);
    XFreePixmap(d, pixmap);
    std::printf("%016llx %d %d %d %d\n", static_cast<unsigned long long>(Digest(surface)), margin,
                height - margin - boxHeight, boxWidth, boxHeight);
  }
  XFreeGC(d, gc);
  XFreeFont(d, font);
  return 0;
}

// The cursor the server shows now, where the pointer is: its pixels that are not fully clear.
int CursorPixels() {
  const DisplayHandle display = Open();
  XFixesCursorImage* image = XFixesGetCursorImage(display.get());
  if (image == nullptr) {
    Fail("the server gave no cursor image");
  }
  int shown = 0;
  for (int i = 0; i < image->width * image->height; ++i) {
    if ((image->pixels[i] >> 24) != 0) {
      ++shown;
    }
  }
  std::printf("%d\n", shown);
  XFree(image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "shot") {
    return Shot(argc, argv);
  }
  if (command == "digest" || command == "screen-digest") {
    return DigestFiles(argc, argv, command == "screen-digest");
  }
  if (command == "region-digest") {
    return DigestRegions(argc, argv);
  }
  if (command == "window") {
    return MakeWindow(argc, argv);
  }
  if (command == "close") {
    return Close(argc, argv);
  }
  if (command == "root-pattern") {
    return RootPattern();
  }
  if (command == "cursor-pixels") {
    return CursorPixels();
  }
  if (command == "halve") {
    return Halve(argc, argv);
  }
  if (command == "text-line") {
    return TextLine(argc, argv);
  }
  Fail(
      "usage: x_test_tool shot|digest|screen-digest|region-digest|window|close|root-pattern|"
      "cursor-pixels|halve|text-line ...");
}
