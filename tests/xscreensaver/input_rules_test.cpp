/*
 * Drives EndsOwnWindow through a table of single events, each judged against the same starting
 * pointer position. Every row carries the event and the expected answer, and one parameterised
 * test compares the two. The rows pin both sides of each limit: buttons 1 to 3 end the window
 * while 4, 5 and 8 don't, and a move of 5 pixels is tolerated where 6 is not.
 */
#include "input_rules.h"

#include <gtest/gtest.h>

namespace {

struct InputCase {
  const char* name;
  InputEvent event;
  bool ends;
  friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

// Moves are measured per axis from here, not as a straight line: (105, 195) is about 7.07 pixels
// away yet must not end the window, while (106, 200), only 6 away, must.
constexpr PointerPosition kStart{100, 200};

class OwnWindowInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(OwnWindowInputTest, EndsOrNot) {
  EXPECT_EQ(EndsOwnWindow(GetParam().event, kStart), GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(
    Events, OwnWindowInputTest,
    ::testing::Values(InputCase{"Key", {InputKind::Key}, true},
                      InputCase{"LeftButton", {InputKind::Button, 1}, true},
                      InputCase{"MiddleButton", {InputKind::Button, 2}, true},
                      InputCase{"RightButton", {InputKind::Button, 3}, true},
                      InputCase{"WheelUp", {InputKind::Button, 4}, false},
                      InputCase{"WheelDown", {InputKind::Button, 5}, false},
                      InputCase{"SideButton", {InputKind::Button, 8}, false},
                      InputCase{"StandingStill", {InputKind::Pointer, 0, {100, 200}}, false},
                      InputCase{"FiveBothWays", {InputKind::Pointer, 0, {105, 195}}, false},
                      InputCase{"FiveBackBothWays", {InputKind::Pointer, 0, {95, 205}}, false},
                      InputCase{"SixRight", {InputKind::Pointer, 0, {106, 200}}, true},
                      InputCase{"SixLeft", {InputKind::Pointer, 0, {94, 200}}, true},
                      InputCase{"SixDown", {InputKind::Pointer, 0, {100, 206}}, true},
                      InputCase{"SixUp", {InputKind::Pointer, 0, {100, 194}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
