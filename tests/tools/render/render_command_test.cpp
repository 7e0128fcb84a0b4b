/*
 * Runs the render command inside the test process and judges it by what it leaves: exit status,
 * two text streams and the PNG files in the test's folder. Argument lists go through Run to
 * RunRender. The pictures it writes are read back with ReadPng and compared pixel by pixel, or
 * byte by byte where two files must be identical. The fixture's helpers carry that path, and three
 * parameterised suites build on it: when the screen is wiped, which kinds of PNG serve as
 * background, and how refused runs end. Cases that need input files write them into the folder
 * before the command runs.
 */
#include "render_command.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "png_file.h"
#include "render_options.h"
#include "render_test_folder.h"
#include "surface.h"

namespace {

namespace fs = std::filesystem;

// The screen size that Load assumes unless told otherwise, and the one Ticks renders at, so the
// two must stay in step.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// What one run gave. The two streams are kept apart so that a test can demand text on one and
// nothing on the other.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// A background that no crystal pixel can match: crystal colours have equal red and green, here
// red is always even and green always odd.
Surface PatternPicture(int width, int height) {
  // The loops below set each pixel, so what a new surface holds does not matter here.
  Surface picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The products outgrow a byte on wide pictures, so the masks wrap them as well as fixing the
      // lowest bit. At x = 37, y = 2: red is 259 & 0xFE = 0x02, green is (10 | 1) = 0x0B, blue is
      // 39 = 0x27, giving 0x020B27.
      const std::uint32_t r = (x * 7) & 0xFE;
      const std::uint32_t g = ((y * 5) | 1) & 0xFF;
      const std::uint32_t b = (x + y) & 0xFF;
      picture.Row(y)[x] = (r << 16) | (g << 8) | b;
    }
  }
  return picture;
}

// The first pixel where two surfaces of one size differ, for the failure message.
std::string FirstDifference(const Surface& a, const Surface& b) {
  // The bounds come from a alone, so b must be at least as large. The search goes row by row, so
  // the pixel named is the topmost one, and the leftmost in its row.
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "none";
}

// The helpers that every suite here shares. Those that need no folder are static; the others work
// under dir_.
class RenderCommandTest : public RenderFolderTest {
 protected:
  // The name may hold slashes, as in "pictures/user.png". The path converts to std::string by
  // itself on POSIX, which is why some argument lists take In(...) directly.
  fs::path In(std::string_view name) const { return dir_ / name; }

  static Outcome Run(const std::vector<std::string>& args) {
    // The views point into the strings of args, which the caller keeps alive until the call is
    // over.
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out;
    std::ostringstream err;
    // The command runs in this process, not in a child, so state it kept between runs would reach
    // the next run; SameArgumentsGiveTheSameFileInEveryRun watches for that.
    const int status = RunRender(views, out, err);
    return {status, out.str(), err.str()};
  }

  // Runs a command that must succeed.
  static void Render(const std::vector<std::string>& args) {
    const Outcome outcome = Run(args);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and may report follow-up failures. ASSERT also needs a function returning void, which is why
    // Render gives nothing back.
    ASSERT_EQ(outcome.status, kRenderExitOk) << outcome.err;
    ASSERT_EQ(outcome.err, "");
  }

  // Puts the size options first and the caller's own after them, so that a test spells out only
  // what it is about.
  static std::vector<std::string> Screen(int width, int height, std::vector<std::string> more) {
    std::vector<std::string> args = {"--width", std::to_string(width), "--height",
                                     std::to_string(height)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // The size passed is the size the picture must have: ReadPng refuses any other, so a render of
  // the wrong size fails here.
  static Surface Load(const fs::path& path, int width = kWidth, int height = kHeight) {
    PngReadResult read = ReadPng(path, {width, height, kRenderSideMax});
    // EXPECT rather than ASSERT, because this function returns a value. After a failure the caller
    // gets an empty surface in place of a picture.
    EXPECT_TRUE(read.surface) << read.error;
    return read.surface ? std::move(*read.surface) : Surface(0, 0);
  }

  // Calls that leave the name out share picture.png, so a test that needs two pictures at once
  // must name one of them.
  fs::path WritePicture(const Surface& picture, std::string_view name = "picture.png") const {
    const fs::path path = In(name);
    const auto failure = WritePng(path, picture);
    // WritePng gives back a reason only when it fails; an empty result is success.
    EXPECT_FALSE(failure) << *failure;
    return path;
  }

  // The screens after ticks 0 .. ticks of one --every run.
  std::vector<Surface> Ticks(std::vector<std::string> settings, int ticks,
                             std::string_view folder) const {
    // The result holds ticks + 1 surfaces, and the index is the tick: 0 is the screen before any
    // tick. The folder must differ between runs whose files are both still needed.
    settings.insert(settings.end(),
                    {"--ticks", std::to_string(ticks), "--every", "--output", In(folder).string()});
    Render(Screen(kWidth, kHeight, settings));
    std::vector<Surface> screens;
    for (int tick = 0; tick <= ticks; ++tick) {
      // Room for any int: the longest text is eleven characters of number, four of ".png" and the
      // closing zero. Tick 7 gives "0007.png".
      char name[16];
      std::snprintf(name, sizeof name, "%04d.png", tick);
      screens.push_back(Load(In(folder) / name));
    }
    return screens;
  }
};

TEST_F(RenderCommandTest, SameArgumentsGiveTheSameFileInEveryRun) {
  // Only the output name varies, so any difference between the two files comes from the command
  // and not from its arguments.
  const auto args = [this](std::string_view name) {
    return Screen(1024, 768,
                  {"--count", "3", "--size", "120", "--ticks", "6", "--output", In(name).string()});
  };
  Render(args("first.png"));
  // Another render in between must not leave its random state or crystal count behind.
  Render(Screen(1024, 768, {"--count", "1", "--ticks", "5", "--output", In("other.png")}));
  Render(args("again.png"));
  // Whole files are compared, not just pixels, so anything in the file that varied from run to
  // run, such as a time stamp, would fail this too.
  EXPECT_EQ(FileBytes(In("first.png")), FileBytes(In("again.png")));
  // A guard on the check above: different arguments must show in the bytes, or equal files would
  // prove little.
  EXPECT_NE(FileBytes(In("first.png")), FileBytes(In("other.png")));
}

TEST_F(RenderCommandTest, FirstCrystalStandsWhereTheSaversFirstDrawsPutIt) {
  // From seed 0 the first draw is always 0 and the second, for 768, is 24: the centre of the
  // first crystal, whose arms start there.
  Render(Screen(1024, 768, {"--output", In("one.png")}));
  // Draw 0 is the column and draw 24 the row, hence pixel (0, 24) below. Neither --ticks nor
  // --background is given, so the check leans on their defaults: a crystal drawn, over black.
  const Surface one = Load(In("one.png"), 1024, 768);
  EXPECT_NE(one.Pixel(0, 24), kBlackPixel);
}

TEST_F(RenderCommandTest, EveryWritesTheStartAndEachTickAsTheSingleRendersDo) {
  // Zero ticks is the edge case: the folder must still hold the start, 0000.png, and nothing else.
  for (const int ticks : {0, 1, 4}) {
    SCOPED_TRACE("ticks " + std::to_string(ticks));
    const std::string folder = "every-" + std::to_string(ticks);
    Render(Screen(kWidth, kHeight,
                  {"--count", "2", "--ticks", std::to_string(ticks), "--every", "--output",
                   In(folder).string()}));
    std::set<std::string> names;
    // The folder is listed before the single renders are made, and those go beside the folder, so
    // they cannot slip into the set of names.
    for (const fs::directory_entry& entry : fs::directory_iterator(In(folder))) {
      names.insert(entry.path().filename().string());
    }
    std::set<std::string> expected;
    // The bound is inclusive because the start counts as a frame: 4 ticks give the five files
    // 0000.png to 0004.png.
    for (int tick = 0; tick <= ticks; ++tick) {
      char name[16];
      std::snprintf(name, sizeof name, "%04d.png", tick);
      expected.insert(name);
      // One file serves all ticks of this folder, each single render replacing the one before.
      const fs::path single = In(folder + "-single.png");
      Render(
          Screen(kWidth, kHeight,
                 {"--count", "2", "--ticks", std::to_string(tick), "--output", single.string()}));
      EXPECT_EQ(FileBytes(In(folder) / name), FileBytes(single)) << name;
    }
    // Comparing sets catches both a missing frame and an extra one; the loop above looks only at
    // the frames it expects.
    EXPECT_EQ(names, expected);
  }
}

TEST_F(RenderCommandTest, TickZeroIsTheBackground) {
  const Surface picture = PatternPicture(kWidth, kHeight);
  const fs::path picturePath = WritePicture(picture);
  // Nothing is drawn on it: a new surface is taken to be black all over.
  Surface black(kWidth, kHeight);
  for (const bool useBlack : {true, false}) {
    SCOPED_TRACE(useBlack ? "black" : "picture");
    const std::string background = useBlack ? "black" : picturePath.string();
    Render(Screen(kWidth, kHeight,
                  {"--background", background, "--ticks", "0", "--output", In("start.png")}));
    const Surface start = Load(In("start.png"));
    EXPECT_TRUE(start.SamePixels(useBlack ? black : picture))
        << "first difference at " << FirstDifference(start, useBlack ? black : picture);
    // Both passes of the loop use the folder "start", so the second one writes its frames over
    // those of the first. One tick is enough to show that the start is unchanged by --every and
    // that the next frame is not.
    const std::vector<Surface> every = Ticks({"--background", background}, 1, "start");
    EXPECT_TRUE(every[0].SamePixels(start));
    EXPECT_FALSE(every[1].SamePixels(start)) << "the first tick drew nothing";
  }
}

// The random draws do not depend on the count, so a run with a small count shows, after each
// wipe, exactly the crystals that a run of the same length with count 500 drew since then, over
// the background; before the first wipe the two runs are the same.
struct WipeCase {
  // The value of --count. The wipe comes with the tick after count + 1 crystals, so 1 means that
  // two crystals stand before the screen is cleared.
  int count;
  bool black;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of WipeCase. Without
// it a failure would show the parameter as raw bytes.
void PrintTo(const WipeCase& c, std::ostream* os) {
  *os << "count " << c.count << (c.black ? " on black" : " on a picture");
}

class RenderWipeTest : public RenderCommandTest, public testing::WithParamInterface<WipeCase> {};

// Renders the same ticks twice, once with the small count and once with a count too high to wipe,
// and holds each frame of the first against the same frame of the second.
TEST_P(RenderWipeTest, ComesAfterCountPlusOneCrystals) {
  const auto [count, black] = GetParam();
  const Surface picture = PatternPicture(kWidth, kHeight);
  const std::string background = black ? "black" : WritePicture(picture).string();
  const Surface blackScreen(kWidth, kHeight);
  // Both choices are const surfaces, so this refers to one of them without copying; they must
  // outlive it.
  const Surface& backdrop = black ? blackScreen : picture;
  // Long enough for two wipes and one tick after the second. With count 1 there are 6 ticks and
  // the wipes fall on 3 and 5; with count 3 there are 10 and they fall on 5 and 9.
  const int ticks = 2 * (count + 1) + 2;
  const std::vector<std::string> settings = {"--size", "60", "--background", background};
  auto small = settings;
  small.insert(small.end(), {"--count", std::to_string(count)});
  const std::vector<Surface> wiping = Ticks(small, ticks, "small");
  auto big = settings;
  // The longest run here is 10 ticks, far below 500, so these frames pile up crystals without a
  // wipe.
  big.insert(big.end(), {"--count", "500"});
  const std::vector<Surface> piling = Ticks(big, ticks, "big");

  // Zero stands for no wipe yet, which works because no wipe can fall on tick 0.
  int lastWipe = 0;
  for (int tick = 1; tick <= ticks; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    // Tick 1 has to be left out by hand, since 0 is a multiple of everything. With count 2 the
    // remainder is zero at ticks 4 and 7.
    if (tick > 1 && (tick - 1) % (count + 1) == 0) {
      lastWipe = tick;
    }
    const Surface& shown = wiping[static_cast<std::size_t>(tick)];
    const Surface& all = piling[static_cast<std::size_t>(tick)];
    if (lastWipe == 0) {
      EXPECT_TRUE(shown.SamePixels(all)) << "differs at " << FirstDifference(shown, all);
      continue;
    }
    // Every pixel is the background or what the crystals since the wipe made of it; at the wipe
    // the crystals from before it are gone, and between wipes nothing is lost.
    const Surface& before = wiping[static_cast<std::size_t>(tick - 1)];
    // The previous frame of the pile shows which pixels this tick's crystal changed.
    const Surface& allBefore = piling[static_cast<std::size_t>(tick - 1)];
    int stray = 0;
    int cleared = 0;
    int lost = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t p = shown.Pixel(x, y);
        // Each comparison adds 0 or 1, so the three sums count pixels. A stray pixel is neither
        // backdrop nor pile, a colour that no crystal since the wipe accounts for.
        stray += p != backdrop.Pixel(x, y) && p != all.Pixel(x, y);
        // The pile has something here but the screen shows the backdrop again. Between wipes this
        // is normal too, left from the crystals wiped earlier, so the count is used only at a
        // wipe.
        cleared += p == backdrop.Pixel(x, y) && p != all.Pixel(x, y);
        // Where the pile stayed as it was, this tick changed nothing, so the small run must have
        // kept its pixel as well. A wipe breaks that by design, so this count is used only between
        // wipes.
        lost += all.Pixel(x, y) == allBefore.Pixel(x, y) && p != before.Pixel(x, y);
      }
    }
    EXPECT_EQ(stray, 0);
    if (tick == lastWipe) {
      EXPECT_GT(cleared, 0) << "the screen was not wiped";
      // The tick that wipes also draws its own crystal, so the frame must not be the bare
      // backdrop.
      EXPECT_FALSE(shown.SamePixels(backdrop)) << "the tick after the wipe drew nothing";
    } else {
      EXPECT_EQ(lost, 0) << "pixels lost without a wipe";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderWipeTest,
                         testing::Values(WipeCase{1, true}, WipeCase{2, true}, WipeCase{1, false},
                                         WipeCase{3, false}),
                         [](const testing::TestParamInfo<WipeCase>& info) {
                           // Test names must be unique and hold only letters and digits. Count 1
                           // appears twice in the table, so the backdrop is part of the name.
                           return "Count" + std::to_string(info.param.count) +
                                  (info.param.black ? "OnBlack" : "OnPicture");
                         });

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes can be read straight afterwards.
void WriteText(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A replaced file keeps what the user gave it: its links, its permissions.
TEST_F(RenderCommandTest, ReplacesAFileThroughItsLinksAndKeepsItsMode) {
  // The arguments are the same apart from the output, so expected.png is what each later render
  // must give, whichever name it goes through.
  const auto render = [this](const fs::path& output) {
    Render(Screen(64, 48, {"--ticks", "2", "--output", output.string()}));
  };
  render(In("expected.png"));
  const std::string expected = FileBytes(In("expected.png"));
  // The old picture differs from the rendered one, so it can be told whether a file was replaced
  // or left alone.
  const std::string old = FileBytes(WritePicture(PatternPicture(64, 48), "old.png"));

  // Two symbolic links, one relative to its folder, one absolute: both stay links.
  fs::create_directory(In("pictures"));
  WriteText(In("pictures/user.png"), old);
  // Mode 0640, which a new file under the common umask 022 would not get (that is 0644), so a mode
  // that was not carried over shows.
  fs::permissions(In("pictures/user.png"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("user.png", In("pictures/near.png"));
  fs::create_symlink(In("pictures/near.png"), In("far.png"));
  // The chain is far.png, pictures/near.png, pictures/user.png. Only the last is a regular file,
  // and it is the one that must change.
  render(In("far.png"));
  EXPECT_TRUE(fs::is_symlink(In("far.png")));
  EXPECT_TRUE(fs::is_symlink(In("pictures/near.png")));
  // A plain comparison inside EXPECT_TRUE keeps the bytes of a PNG out of the failure message.
  EXPECT_TRUE(FileBytes(In("pictures/user.png")) == expected);
  EXPECT_EQ(fs::status(In("pictures/user.png")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A hard link: the name written gets the new picture, the other name keeps the old one.
  WriteText(In("one.png"), old);
  fs::create_hard_link(In("one.png"), In("two.png"));
  render(In("one.png"));
  EXPECT_TRUE(FileBytes(In("one.png")) == expected);
  EXPECT_TRUE(FileBytes(In("two.png")) == old);

  // Nothing is left beside them.
  std::set<std::string> names;
  // The walk is recursive so that a scratch file left in pictures, next to the real target, would
  // be found as well as one beside the link.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
    names.insert(entry.path().lexically_relative(dir_).string());
  }
  EXPECT_EQ(names,
            (std::set<std::string>{"expected.png", "old.png", "pictures", "pictures/user.png",
                                   "pictures/near.png", "far.png", "one.png", "two.png"}));
}

TEST_F(RenderCommandTest, HelpPrintsTheUsage) {
  // No size and no output are given: --help has to work without the options that a render
  // requires.
  const Outcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.status, kRenderExitOk);
  EXPECT_TRUE(outcome.out.starts_with("Usage: vintrella-render --width W --height H"))
      << outcome.out;
  EXPECT_EQ(outcome.err, "");
}

// Writes a PNG of any colour type and depth from its raw rows, as other programs write them.
void WriteRawPng(const fs::path& path, int width, int height, int colourType, int depth,
                 bool interlaced, const std::vector<png_byte>& data,
                 const std::vector<png_color>& palette = {},
                 const std::vector<png_byte>& paletteAlpha = {}) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // ASSERT returns from this helper only. The test then goes on and fails when the command cannot
  // read the picture.
  ASSERT_NE(file, nullptr);
  // With no handlers passed and no jump set, an error in libpng aborts the process, so a table row
  // must describe a picture that libpng accepts.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  // The header comes first: libpng checks the palette and its alpha against the colour type and
  // depth set here, and png_write_info then writes out all that was set.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  // The alpha list may be shorter than the palette; PNG takes the colours beyond its end as
  // opaque.
  if (!paletteAlpha.empty()) {
    png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
  }
  png_write_info(png, info);
  // Derived from the data, so it holds for every depth: two rows of 1-bit grey are 2 bytes, 1 a
  // row, and a 2 x 2 picture of 16-bit RGB is 24 bytes, 12 a row. The data must hold whole rows,
  // each padded to a full byte.
  const std::size_t rowBytes = data.size() / static_cast<std::size_t>(height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < height; ++y) {
    // libpng's signature asks for pointers to non-const bytes, though writing only reads them. The
    // pointers go into data, which must stay alive until the image is written.
    rows.push_back(const_cast<png_bytep>(data.data()) + static_cast<std::size_t>(y) * rowBytes);
  }
  // Takes whole rows for interlaced pictures too and makes the seven passes itself, so both forms
  // of Rgb8 share one set of data.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last bytes; the command must not read the picture before that.
  std::fclose(file);
}

// One kind of PNG and the pixels it must turn into. Palette and alpha default to empty, so only
// the palette rows need to give them.
struct KindCase {
  const char* name;
  int colourType;
  int depth;
  bool interlaced;
  std::vector<png_byte> data;  // a 2 x 2 picture
  // Each value is 0xRRGGBB. In Palette2Bit the first row 0b00110000 holds the indices 0 and 3, so
  // its pixels are the first and the fourth colour, 0x0A0B0C and 0x707172.
  std::vector<std::uint32_t> expected;
  std::vector<png_color> palette = {};
  std::vector<png_byte> paletteAlpha = {};
};

void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderPictureKindTest : public RenderCommandTest,
                              public testing::WithParamInterface<KindCase> {};

TEST_P(RenderPictureKindTest, StartsFromItsPixelsAsEightBitRgb) {
  const KindCase& c = GetParam();
  WriteRawPng(In("kind.png"), 2, 2, c.colourType, c.depth, c.interlaced, c.data, c.palette,
              c.paletteAlpha);
  // With no ticks the output is the background alone, so the pixels show just how the picture was
  // read.
  Render(Screen(2, 2, {"--background", In("kind.png"), "--ticks", "0", "--output", In("o.png")}));
  const Surface start = Load(In("o.png"), 2, 2);
  // Left to right, then down, the order in which the table lists them.
  const std::vector<std::uint32_t> got = {start.Pixel(0, 0), start.Pixel(1, 0), start.Pixel(0, 1),
                                          start.Pixel(1, 1)};
  // For example, grey 0xC8 with alpha 0x7F is 200 * 127 / 255 = 99.6, so 100, or 0x64 in each
  // channel.
  EXPECT_EQ(got, c.expected);
}

// Each a 2 x 2 picture: its kind, its raw rows, the pixels expected in reading order, and for a
// palette its colours and their alpha.
// clang-format off
const KindCase kKinds[] = {
    {"Rgb8", PNG_COLOR_TYPE_RGB, 8, false,
     {1, 2, 3, 250, 251, 252, 0, 0, 0, 255, 128, 0},
     {0x010203, 0xFAFBFC, 0x000000, 0xFF8000}},
    {"Rgb8Interlaced", PNG_COLOR_TYPE_RGB, 8, true,
     {1, 2, 3, 250, 251, 252, 0, 0, 0, 255, 128, 0},
     {0x010203, 0xFAFBFC, 0x000000, 0xFF8000}},
    // 16-bit samples to the nearest 8-bit value, v * 255 / 65535.
    {"Rgb16ScaledToEightBits", PNG_COLOR_TYPE_RGB, 16, false,
     {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x7F, 0x7F, 0x80,
      0x00, 0x80, 0x01, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {0x12ABFF, 0x00807F, 0x0001FE, 0x000000}},
    // Low bytes far from the high ones: 0x00FF is 1 and 0xFF00 is 254, where dropping the low
    // byte would give 0 and 255.
    {"Rgb16LowBytesCount", PNG_COLOR_TYPE_RGB, 16, false,
     {0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00,
      0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF},
     {0x01FE01, 0xFE01FE, 0xFEFEFE, 0x010101}},
    {"Grey16LowBytesCount", PNG_COLOR_TYPE_GRAY, 16, false,
     {0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x80},
     {0x010101, 0xFEFEFE, 0xFFFFFF, 0x000000}},
    // Alpha 0xFF00 is 254: each channel times 254 / 255, rounded.
    {"GreyAlpha16LowBytesCount", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false,
     {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF},
     {0x010101, 0xFEFEFE, 0xFEFEFE, 0x010101}},
    {"Rgba16LowBytesCount", PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
     {0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
      0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
     {0x01FEFF, 0xFEFEFE, 0xFE01FF, 0xFDFDFD}},
    {"Grey8", PNG_COLOR_TYPE_GRAY, 8, false,
     {0x00, 0x80, 0xFF, 0x11},
     {0x000000, 0x808080, 0xFFFFFF, 0x111111}},
    {"Grey1", PNG_COLOR_TYPE_GRAY, 1, false,
     {0b10000000, 0b01000000},
     {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF}},
    // Over black: each channel times alpha / 255, rounded.
    {"GreyAlphaOverBlack", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
     {0xFF, 0x80, 0x40, 0xFF, 0xFF, 0x00, 0xC8, 0x7F},
     {0x808080, 0x404040, 0x000000, 0x646464}},
    {"RgbaOverBlack", PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
     {0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 200, 100, 50, 128, 255, 255, 255, 1},
     {0x102030, 0x000000, 0x643219, 0x010101}},
    {"PaletteWithTransparency", PNG_COLOR_TYPE_PALETTE, 8, false,
     {0, 1, 2, 1},
     {0x010203, 0x643219, 0x000000, 0x643219},
     {{1, 2, 3}, {200, 100, 50}, {9, 9, 9}},
     {255, 128, 0}},
    {"Palette2Bit", PNG_COLOR_TYPE_PALETTE, 2, false,
     {0b00110000, 0b10010000},
     {0x0A0B0C, 0x707172, 0x404142, 0x1A1B1C},
     {{10, 11, 12}, {26, 27, 28}, {64, 65, 66}, {112, 113, 114}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, RenderPictureKindTest, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase>& info) {
                           // The name becomes part of the test's name, so it has to be unique in
                           // the table and free of spaces and punctuation.
                           return std::string(info.param.name);
                         });

// A command that must fail, and how. The table is built before a test has its folder, so each row
// carries a function that is given the folder once the test runs.
struct FailureCase {
  const char* name;
  // Writes what the case needs into the folder and returns the arguments.
  std::function<std::vector<std::string>(const fs::path& dir)> prepare;
  int status;
  std::string error;  // the one line written to the error stream, without the path's folder
};

// Every path under the folder, to see that a failed run leaves nothing behind and removes nothing.
std::set<fs::path> Tree(const fs::path& dir) {
  // Holds paths only, so it shows files that appear or vanish, not ones whose bytes change.
  std::set<fs::path> paths;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    paths.insert(entry.path());
  }
  return paths;
}

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderFailureTest : public RenderCommandTest,
                          public testing::WithParamInterface<FailureCase> {};

TEST_P(RenderFailureTest, SaysWhyInOneLineAndWritesNothing) {
  const FailureCase& c = GetParam();
  // The case's own files are made here, so this must come before the first listing or they would
  // count as left behind by the command.
  const std::vector<std::string> args = c.prepare(dir_);
  const std::set<fs::path> before = Tree(dir_);
  const Outcome outcome = Run(args);
  EXPECT_EQ(Tree(dir_), before) << "a file was made or removed";
  EXPECT_EQ(outcome.status, c.status);
  // The whole stream is compared, so a second line or a missing line end fails as well.
  EXPECT_EQ(Relative(outcome.err), "vintrella-render: " + c.error + "\n");
  EXPECT_EQ(outcome.out, "");
}

// A picture of width x height pixels, named so.
fs::path Picture(const fs::path& dir, int width, int height) {
  // The name matters: the expected messages quote it, as in "6x8.png", while the sizes they state
  // are written with the sign ×.
  const fs::path path = dir / (std::to_string(width) + "x" + std::to_string(height) + ".png");
  EXPECT_FALSE(WritePng(path, PatternPicture(width, height)));
  return path;
}

// The output is a path that could be written, so a failure in these cases comes from the picture.
std::vector<std::string> RenderOver(const fs::path& dir, const fs::path& picture) {
  return {"--width",      "8",
          "--height",     "6",
          "--background", picture.string(),
          "--output",     (dir / "out.png").string()};
}

// A run with --every on a screen of 8 x 6, its frames going into the folder frames.
std::vector<std::string> EveryInto(const fs::path& frames) {
  // The caller chooses a frames path that cannot become a folder; the rest of the arguments are
  // valid.
  return {"--width", "8", "--height", "6", "--every", "--output", frames.string()};
}

// A picture of width x height as the background of a screen of 8 x 6.
FailureCase WrongSize(const char* name, int width, int height, std::string error) {
  // The lambda copies both numbers, because it runs long after this call has returned.
  return {
      name,
      [width, height](const fs::path& dir) { return RenderOver(dir, Picture(dir, width, height)); },
      kRenderExitBadInput, std::move(error)};
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderFailureTest,
    testing::Values(
        FailureCase{"BadValue",
                    [](const fs::path& dir) -> std::vector<std::string> {
                      // Zero is just below the allowed range of 1 to 500; all the other arguments
                      // are valid, so the message must be about --count.
                      return {"--width", "8", "--height", "6",
                              "--count", "0", "--output", (dir / "out.png").string()};
                    },
                    kRenderExitBadInput,
                    "--count takes a whole number from 1 to 500, not '0' (see --help)"},
        FailureCase{"NoOutput",
                    [](const fs::path&) -> std::vector<std::string> {
                      return {"--width", "8", "--height", "6"};
                    },
                    kRenderExitBadInput, "--output is missing (see --help)"},
        // Each side on its own, larger and smaller, of a screen of 8 x 6.
        WrongSize("PictureTurned", 6, 8, "cannot use 6x8.png: picture is 6×8, screen is 8×6"),
        WrongSize("PictureOneColumnWider", 9, 6,
                  "cannot use 9x6.png: picture is 9×6, screen is 8×6"),
        WrongSize("PictureOneColumnNarrower", 7, 6,
                  "cannot use 7x6.png: picture is 7×6, screen is 8×6"),
        WrongSize("PictureOneRowTaller", 8, 7, "cannot use 8x7.png: picture is 8×7, screen is 8×6"),
        WrongSize("PictureOneRowShorter", 8, 5,
                  "cannot use 8x5.png: picture is 8×5, screen is 8×6"),
        WrongSize("PictureFourTimesTaller", 8, 24,
                  "cannot use 8x24.png: picture is 8×24, screen is 8×6"),
        FailureCase{"NoSuchPicture",
                    [](const fs::path& dir) { return RenderOver(dir, dir / "missing.png"); },
                    kRenderExitBadInput, "cannot read missing.png: No such file or directory"},
        FailureCase{"PictureIsAFolder",
                    [](const fs::path& dir) {
                      fs::create_directory(dir / "folder.png");
                      return RenderOver(dir, dir / "folder.png");
                    },
                    kRenderExitBadInput, "cannot read folder.png: is a folder"},
        // Opening a FIFO for reading waits for a writer: it is refused before that.
        FailureCase{"PictureIsAFifo",
                    [](const fs::path& dir) {
                      // Mode 0600 lets the owner read it, so the refusal comes from the kind of
                      // file and not from its permissions.
                      EXPECT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
                      return RenderOver(dir, dir / "fifo.png");
                    },
                    kRenderExitBadInput, "cannot read fifo.png: not a regular file"},
        FailureCase{"PictureIsText",
                    [](const fs::path& dir) {
                      WriteText(dir / "text.png", "not a picture at all\n");
                      return RenderOver(dir, dir / "text.png");
                    },
                    kRenderExitBadInput, "cannot read text.png: not a PNG file"},
        FailureCase{"PictureCutShort",
                    [](const fs::path& dir) {
                      EXPECT_FALSE(WritePng(dir / "whole.png", PatternPicture(8, 6)));
                      const std::string bytes = FileBytes(dir / "whole.png");
                      // A PNG ends with the empty IEND chunk of 12 bytes, so cutting 30 removes
                      // that and 18 bytes of what comes before it. The signature and the header
                      // remain, so the file is still known as a PNG.
                      WriteText(dir / "cut.png", bytes.substr(0, bytes.size() - 30));
                      return RenderOver(dir, dir / "cut.png");
                    },
                    kRenderExitBadInput, "cannot read cut.png: truncated"},
        FailureCase{"PictureWithBadChecksum",
                    [](const fs::path& dir) {
                      EXPECT_FALSE(WritePng(dir / "whole.png", PatternPicture(8, 6)));
                      // The checksum follows the chunk's data, whose length precedes its name.
                      std::string bytes = FileBytes(dir / "whole.png");
                      // The offset of the chunk's name. It is 37 when the chunk directly follows
                      // the signature (8 bytes) and the header chunk (25), the length taking the 4
                      // bytes in between.
                      const std::size_t name = bytes.find("IDAT");
                      std::size_t length = 0;
                      for (std::size_t i = name - 4; i < name; ++i) {
                        // The length is big-endian: bytes 0, 0, 1, 0x2C give 1 << 8 | 0x2C = 300.
                        // The cast keeps a byte above 0x7F from being sign-extended and setting
                        // all the higher bits.
                        length = length << 8 | static_cast<unsigned char>(bytes[i]);
                      }
                      // The first byte of the checksum: past the 4 letters of the name and the
                      // data, so 37 + 4 + 300 = 341 in that example. XOR with a non-zero value is
                      // sure to change it, and the picture data stays intact.
                      bytes[name + 4 + length] ^= 0x55;
                      WriteText(dir / "bad.png", bytes);
                      return RenderOver(dir, dir / "bad.png");
                    },
                    kRenderExitBadInput, "cannot read bad.png: bad CRC in IDAT"},
        FailureCase{"OutputInAMissingFolder",
                    [](const fs::path& dir) -> std::vector<std::string> {
                      // The folder "nowhere" is not made here, and the unchanged tree shows that
                      // the command does not make it for a single picture either.
                      return {"--width", "8",        "--height",
                              "6",       "--output", (dir / "nowhere" / "out.png").string()};
                    },
                    kRenderExitWriteFailed,
                    "cannot write nowhere/out.png: No such file or directory"},
        FailureCase{"OutputIsAFolder",
                    [](const fs::path& dir) -> std::vector<std::string> {
                      // Made before the listing, so the folder itself must still be there after
                      // the refusal.
                      fs::create_directory(dir / "folder");
                      return {"--width", "8",        "--height",
                              "6",       "--output", (dir / "folder").string()};
                    },
                    kRenderExitWriteFailed, "cannot write folder: is a folder"},
        FailureCase{"EveryFolderUnderAFile",
                    [](const fs::path& dir) -> std::vector<std::string> {
                      // A regular file stands where a parent folder is needed, so "frames" cannot
                      // be made beneath it.
                      WriteText(dir / "file", "a file\n");
                      return EveryInto(dir / "file" / "frames");
                    },
                    kRenderExitWriteFailed, "cannot make the folder file/frames: Not a directory"},
        FailureCase{"EveryFolderIsAFile",
                    [](const fs::path& dir) -> std::vector<std::string> {
                      // Here the file has the very name of the frames folder. It has to survive
                      // the run, since a removal would show in the tree.
                      WriteText(dir / "frames", "a file\n");
                      return EveryInto(dir / "frames");
                    },
                    kRenderExitWriteFailed, "cannot make the folder frames: Not a directory"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
