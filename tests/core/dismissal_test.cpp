#include "dismissal.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr CursorPoint kStart{100, 200};

// The lParam of a mouse message: x in the low 16 bits, y in the next 16.
std::intptr_t PointParam(std::uint32_t x, std::uint32_t y) {
  return static_cast<std::intptr_t>(static_cast<std::int32_t>((y & 0xFFFF) << 16 | (x & 0xFFFF)));
}

struct MessageCase {
  const char* name;
  std::uint32_t message;
  std::uintptr_t wParam;
  FilterAction action;
  friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

class FilterMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FilterMessageTest, Decision) {
  const MessageCase& c = GetParam();
  // A pointer position that is far from the start, so that only the message number decides.
  EXPECT_EQ(FilterDecision(c.message, c.wParam, PointParam(900, 900), kStart), c.action);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FilterMessageTest,
    ::testing::Values(MessageCase{"Destroy", 0x0002, 0, FilterAction::Dismiss},
                      MessageCase{"ActivateOff", 0x0006, 0, FilterAction::Dismiss},
                      MessageCase{"ActivateOn", 0x0006, 1, FilterAction::None},
                      MessageCase{"ActivateClick", 0x0006, 2, FilterAction::None},
                      MessageCase{"ActivateAppOff", 0x001C, 0, FilterAction::Dismiss},
                      MessageCase{"ActivateAppOn", 0x001C, 1, FilterAction::None},
                      MessageCase{"SetCursor", 0x0020, 0, FilterAction::HideCursor},
                      MessageCase{"NcActivateOff", 0x0086, 0, FilterAction::Dismiss},
                      MessageCase{"NcActivateOn", 0x0086, 1, FilterAction::None},
                      MessageCase{"KeyDown", 0x0100, 0x41, FilterAction::Dismiss},
                      MessageCase{"KeyUp", 0x0101, 0x41, FilterAction::Dismiss},
                      MessageCase{"LButtonDown", 0x0201, 1, FilterAction::Dismiss},
                      MessageCase{"RButtonDown", 0x0204, 2, FilterAction::Dismiss},
                      MessageCase{"MButtonDown", 0x0207, 0x10, FilterAction::Dismiss},
                      MessageCase{"LButtonUp", 0x0202, 0, FilterAction::None},
                      MessageCase{"RButtonUp", 0x0205, 0, FilterAction::None},
                      MessageCase{"MButtonUp", 0x0208, 0, FilterAction::None},
                      MessageCase{"MouseWheel", 0x020A, 0x00780000, FilterAction::None},
                      MessageCase{"SysKeyDown", 0x0104, 0x79, FilterAction::None},
                      MessageCase{"SysKeyUp", 0x0105, 0x79, FilterAction::None},
                      MessageCase{"Char", 0x0102, 0x41, FilterAction::None},
                      MessageCase{"Paint", 0x000F, 0, FilterAction::None},
                      MessageCase{"Timer", 0x0113, 1, FilterAction::None},
                      MessageCase{"NcMouseMove", 0x00A0, 0, FilterAction::None}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
  const char* name;
  CursorPoint start;
  std::intptr_t lParam;
  FilterAction action;
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class MouseMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MouseMoveTest, DismissesBeyondFivePixelsOnEitherAxis) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(FilterDecision(kWmMouseMove, 0, c.lParam, c.start), c.action);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MouseMoveTest,
    ::testing::Values(
        MoveCase{"Still", kStart, PointParam(100, 200), FilterAction::None},
        MoveCase{"FiveBothWaysDown", kStart, PointParam(105, 205), FilterAction::None},
        MoveCase{"FiveBothWaysUp", kStart, PointParam(95, 195), FilterAction::None},
        MoveCase{"SixRight", kStart, PointParam(106, 200), FilterAction::Dismiss},
        MoveCase{"SixLeft", kStart, PointParam(94, 200), FilterAction::Dismiss},
        MoveCase{"SixDown", kStart, PointParam(100, 206), FilterAction::Dismiss},
        MoveCase{"SixUp", kStart, PointParam(100, 194), FilterAction::Dismiss},
        MoveCase{"SixRightFiveDown", kStart, PointParam(106, 205), FilterAction::Dismiss},
        // The halves are unsigned: 0xFFFF is 65535, not -1.
        MoveCase{"LowHalfUnsigned", {65533, 0}, PointParam(0xFFFF, 0), FilterAction::None},
        MoveCase{"LowHalfNotMinusOne", {-1, 0}, PointParam(0xFFFF, 0), FilterAction::Dismiss},
        MoveCase{"HighHalfUnsigned", {0, 65532}, PointParam(0, 0xFFFF), FilterAction::None},
        MoveCase{"HighHalfNotMinusOne", {0, -1}, PointParam(0, 0xFFFF), FilterAction::Dismiss},
        // Bits above the low 32, as a sign-extended lParam carries them, are not part of y.
        MoveCase{"SignExtendedParam",
                 {5, 65535},
                 static_cast<std::intptr_t>(static_cast<std::int32_t>(0xFFFF0005u)),
                 FilterAction::None}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
