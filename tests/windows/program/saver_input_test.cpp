// The saver's queued messages through their events to the dismissal rule: which messages it
// watches, and how a mouse move's lParam is read.
#include "SaverInput.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The start point for every message case and for the plain distance cases. Its coordinates differ,
// and the one-axis moves leave the other coordinate at 100 or 200, so mixing up x and y would put
// even the "Still" case 100 pixels off.
constexpr ScreenPoint kStart{100, 200};

// What the saver's filter does with a message.
InputAction Decision(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                     ScreenPoint start) {
  // Two steps in a row: the message becomes an event, or nothing when the saver doesn't watch it,
  // and the rule then judges that event against the start point.
  const std::optional<InputEvent> event =
      SaverInputEvent(message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
  // A message with no event counts as Ignore, so a case expecting Ignore passes whether the
  // message is unwatched or watched and let through.
  return event ? FilterDecision(*event, start) : InputAction::Ignore;
}

// The lParam of a mouse message: x in the low 16 bits, y in the next 16.
std::intptr_t PointParam(std::uint32_t x, std::uint32_t y) {
  // Each half is masked before the join, so x can't spill into y: (105, 205) gives 0x00CD0069.
  // Going through int32 sign-extends the result where intptr_t is 64 bits wide, so a y of 0x8000
  // or more sets the upper 32 bits too.
  return static_cast<std::intptr_t>(static_cast<std::int32_t>((y & 0xFFFF) << 16 | (x & 0xFFFF)));
}

struct MessageCase {
  const char* name;
  std::uint32_t message;
  // Decides the outcome for the activation messages: 0 is a deactivation and dismisses, while 1
  // and 2 are ignored.
  std::uintptr_t wParam;
  InputAction action;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
  // raw bytes.
  friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

class FilterMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FilterMessageTest, Decision) {
  const MessageCase& c = GetParam();
  // A pointer position that is far from the start, so that only the message number decides.
  EXPECT_EQ(Decision(c.message, c.wParam, PointParam(900, 900), kStart), c.action);
}

// Messages are given as numbers, not WM_ names. NcMouseMove must stay ignored even at (900, 900),
// where a client-area move would dismiss.
INSTANTIATE_TEST_SUITE_P(
    Messages, FilterMessageTest,
    ::testing::Values(MessageCase{"Destroy", 0x0002, 0, InputAction::Dismiss},
                      MessageCase{"ActivateOff", 0x0006, 0, InputAction::Dismiss},
                      MessageCase{"ActivateOn", 0x0006, 1, InputAction::Ignore},
                      MessageCase{"ActivateClick", 0x0006, 2, InputAction::Ignore},
                      MessageCase{"ActivateAppOff", 0x001C, 0, InputAction::Dismiss},
                      MessageCase{"ActivateAppOn", 0x001C, 1, InputAction::Ignore},
                      MessageCase{"SetCursor", 0x0020, 0, InputAction::HideCursor},
                      MessageCase{"NcActivateOff", 0x0086, 0, InputAction::Dismiss},
                      MessageCase{"NcActivateOn", 0x0086, 1, InputAction::Ignore},
                      MessageCase{"KeyDown", 0x0100, 0x41, InputAction::Dismiss},
                      MessageCase{"KeyUp", 0x0101, 0x41, InputAction::Dismiss},
                      MessageCase{"LButtonDown", 0x0201, 1, InputAction::Dismiss},
                      MessageCase{"RButtonDown", 0x0204, 2, InputAction::Dismiss},
                      MessageCase{"MButtonDown", 0x0207, 0x10, InputAction::Dismiss},
                      MessageCase{"LButtonUp", 0x0202, 0, InputAction::Ignore},
                      MessageCase{"RButtonUp", 0x0205, 0, InputAction::Ignore},
                      MessageCase{"MButtonUp", 0x0208, 0, InputAction::Ignore},
                      MessageCase{"MouseWheel", 0x020A, 0x00780000, InputAction::Ignore},
                      MessageCase{"SysKeyDown", 0x0104, 0x79, InputAction::Ignore},
                      MessageCase{"SysKeyUp", 0x0105, 0x79, InputAction::Ignore},
                      MessageCase{"Char", 0x0102, 0x41, InputAction::Ignore},
                      MessageCase{"Paint", 0x000F, 0, InputAction::Ignore},
                      MessageCase{"Timer", 0x0113, 1, InputAction::Ignore},
                      MessageCase{"NcMouseMove", 0x00A0, 0, InputAction::Ignore}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
  const char* name;
  // Set per case, since the unsigned-half cases need starts near 65535 or at -1.
  ScreenPoint start;
  // Kept raw rather than as x and y, so that a case can set bits above the low 32.
  std::intptr_t lParam;
  InputAction action;
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class MouseMoveTest : public ::testing::TestWithParam<MoveCase> {};

// Each axis is judged alone and the limit is strict: 5 on both axes is ignored, though the
// straight-line distance is about 7, while 6 on one axis dismisses.
TEST_P(MouseMoveTest, DismissesBeyondFivePixelsOnEitherAxis) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(Decision(WM_MOUSEMOVE, 0, c.lParam, c.start), c.action);
}

// In LowHalfUnsigned, 65535 - 65533 = 2 is ignored; a signed reading would give -1, far away, and
// dismiss. LowHalfNotMinusOne is the reverse: 65535 is 65536 from -1, where a signed reading would
// find no move.
INSTANTIATE_TEST_SUITE_P(
    Moves, MouseMoveTest,
    ::testing::Values(
        MoveCase{"Still", kStart, PointParam(100, 200), InputAction::Ignore},
        MoveCase{"FiveBothWaysDown", kStart, PointParam(105, 205), InputAction::Ignore},
        MoveCase{"FiveBothWaysUp", kStart, PointParam(95, 195), InputAction::Ignore},
        MoveCase{"SixRight", kStart, PointParam(106, 200), InputAction::Dismiss},
        MoveCase{"SixLeft", kStart, PointParam(94, 200), InputAction::Dismiss},
        MoveCase{"SixDown", kStart, PointParam(100, 206), InputAction::Dismiss},
        MoveCase{"SixUp", kStart, PointParam(100, 194), InputAction::Dismiss},
        MoveCase{"SixRightFiveDown", kStart, PointParam(106, 205), InputAction::Dismiss},
        // The halves are unsigned: 0xFFFF is 65535, not -1.
        MoveCase{"LowHalfUnsigned", {65533, 0}, PointParam(0xFFFF, 0), InputAction::Ignore},
        MoveCase{"LowHalfNotMinusOne", {-1, 0}, PointParam(0xFFFF, 0), InputAction::Dismiss},
        MoveCase{"HighHalfUnsigned", {0, 65532}, PointParam(0, 0xFFFF), InputAction::Ignore},
        MoveCase{"HighHalfNotMinusOne", {0, -1}, PointParam(0, 0xFFFF), InputAction::Dismiss},
        // Bits above the low 32, as a sign-extended lParam carries them, are not part of y.
        MoveCase{"SignExtendedParam",
                 {5, 65535},
                 static_cast<std::intptr_t>(static_cast<std::int32_t>(0xFFFF0005u)),
                 InputAction::Ignore}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
