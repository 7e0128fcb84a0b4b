/*
 * Fetches the desktop picture from one of two places, a capture of the root window or, when the
 * daemon runs the hack, the image loader, with a 0 by 0 surface standing for black. The scaling
 * functions copy single source pixels without blending: the covering fit first cuts a part to the
 * target's shape, then uses the same loop as whole-picture scaling.
 */
#include "desktop_picture.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "daemon_image.h"
#include "x_capture.h"
#include "x_colours.h"
#include "x_image.h"
#include "x_resource.h"

namespace {

Surface OrBlack(std::optional<Surface> picture) {
  return picture ? std::move(*picture) : Surface(0, 0);
}

Surface RootPicture(Display* display, XErrorTrap& trap) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  // A root window past the drawing bound gives black without a message, while the same problem
  // with the hack's own drawing area ends the hack.
  if (DrawingAreaProblem(attributes.width, attributes.height)) {
    return Surface(0, 0);
  }
  // The root's pixels are encoded by its own visual and colormap, which may differ from those of
  // the window the hack draws on.
  ColourConverter colours(display, attributes.visual, attributes.depth, attributes.colormap);
  return OrBlack(
      CaptureDrawable(display, root, attributes.width, attributes.height, colours, trap));
}

}  // namespace

Surface CaptureDesktop(const TargetWindow& target, int stopDescriptor, XErrorTrap& trap) {
  if (!target.UnderDaemon()) {
    return RootPicture(target.GetDisplay(), trap);
  }
  DaemonImage image = LoadDaemonImage(target, stopDescriptor, trap);
  switch (image.source) {
    case DaemonImageSource::Desktop:
    case DaemonImageSource::File:
    case DaemonImageSource::Stopped:
      break;
    case DaemonImageSource::NoSource:
      Complain(
          "the background is black: XScreenSaver's settings allow no picture of the desktop or "
          "of your images (Advanced: Grab Desktop Images, Choose Random Images)");
      break;
    case DaemonImageSource::Failed:
      Complain("the background is black: " + image.detail);
      break;
  }
  return std::move(image.picture);
}

bool ScalesToScreen(DrawTarget kind) {
  return kind == DrawTarget::GivenWindow;
}

Surface ScaledPart(const Surface& picture, const PixelRect& part, int width, int height) {
  Surface scaled(width, height);
  if (part.Empty()) {
    return scaled;
  }
  for (int y = 0; y < height; ++y) {
    // The centre of target row y, (y + 0.5) * part height / height, in whole numbers by doubling
    // both sides. Scaling 4 rows to 2 reads source rows 1 and 3. As y is below height, the row
    // stays inside the part.
    const auto sourceY =
        part.top + static_cast<int>((2 * static_cast<std::int64_t>(y) + 1) * part.Height() /
                                    (2 * static_cast<std::int64_t>(height)));
    const std::uint32_t* source = picture.Row(sourceY);
    std::uint32_t* row = scaled.Row(y);
    for (int x = 0; x < width; ++x) {
      row[x] = source[part.left + (2 * static_cast<std::int64_t>(x) + 1) * part.Width() /
                                      (2 * static_cast<std::int64_t>(width))];
    }
  }
  return scaled;
}

Surface ScaledPicture(const Surface& picture, int width, int height) {
  return ScaledPart(picture, picture.Bounds(), width, height);
}

Surface CoveringPicture(const Surface& picture, const PixelRect& part, int width, int height) {
  if (part.Empty() || width <= 0 || height <= 0) {
    return Surface(std::max(width, 0), std::max(height, 0));
  }
  PixelRect cut = part;
  // Cross-multiplying compares the shapes without rounding. A 1920 x 1080 part for a 1024 x 768
  // target gives 1474560 against 1105920, so it is wider: 1440 columns stay, starting 240 in.
  const std::int64_t wide = static_cast<std::int64_t>(part.Width()) * height;
  const std::int64_t tall = static_cast<std::int64_t>(part.Height()) * width;
  if (wide > tall) {
    // Wider than the target: the middle columns, as many as the target's shape takes.
    const auto columns = static_cast<int>(std::max<std::int64_t>(1, tall / height));
    cut.left = part.left + (part.Width() - columns) / 2;
    cut.right = cut.left + columns;
  } else if (tall > wide) {
    // The division can round to 0 for a very tall part, so at least one row is kept.
    const auto rows = static_cast<int>(std::max<std::int64_t>(1, wide / width));
    cut.top = part.top + (part.Height() - rows) / 2;
    cut.bottom = cut.top + rows;
  }
  return ScaledPart(picture, cut, width, height);
}
