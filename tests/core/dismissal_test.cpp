/*
 * Checks the decision FilterDecision takes from an input event and the pointer's starting
 * position: dismiss, hide the cursor or ignore. One parameterised suite varies the event kind and
 * button at a fixed far position, the other varies the start and position of pointer moves. The
 * cases share constants but no mutable state, so they can run in any order.
 */
#include "dismissal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr ScreenPoint kStart{100, 200};

struct EventCase {
  // Also becomes the test's name suffix, so it must be unique within the suite and hold no spaces
  // or punctuation.
  const char* name;
  InputEvent event;
  InputAction action;
  // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
  // bytes of the case.
  friend void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }
};

class FilterEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(FilterEventTest, Decision) {
  // The event lies 800 and 700 pixels from kStart, so a filter that measured distance for
  // SetCursor or the Other button would dismiss and fail here.
  EXPECT_EQ(FilterDecision(GetParam().event, kStart), GetParam().action);
}

// A position far from the start on every event, so that only the kind and the button decide.
constexpr ScreenPoint kFar{900, 900};

INSTANTIATE_TEST_SUITE_P(
    Kinds, FilterEventTest,
    ::testing::Values(
        EventCase{"Key", {.kind = InputKind::Key, .position = kFar}, InputAction::Dismiss},
        EventCase{
            "Deactivate", {.kind = InputKind::Deactivate, .position = kFar}, InputAction::Dismiss},
        EventCase{"Destroy", {.kind = InputKind::Destroy, .position = kFar}, InputAction::Dismiss},
        EventCase{
            "SetCursor", {.kind = InputKind::SetCursor, .position = kFar}, InputAction::HideCursor},
        EventCase{"LeftButton",
                  {.kind = InputKind::Button, .button = MouseButton::Left, .position = kFar},
                  InputAction::Dismiss},
        EventCase{"MiddleButton",
                  {.kind = InputKind::Button, .button = MouseButton::Middle, .position = kFar},
                  InputAction::Dismiss},
        EventCase{"RightButton",
                  {.kind = InputKind::Button, .button = MouseButton::Right, .position = kFar},
                  InputAction::Dismiss},
        EventCase{"WheelOrSideButton",
                  {.kind = InputKind::Button, .button = MouseButton::Other, .position = kFar},
                  InputAction::Ignore}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
  const char* name;
  // Held per case because the overflow cases must start at an end of the coordinate range.
  ScreenPoint start;
  ScreenPoint position;
  InputAction action;
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class PointerMoveTest : public ::testing::TestWithParam<MoveCase> {};

// Five pixels is still ignored and six dismisses. The axes are judged apart: (105, 205) is about
// 7.07 pixels from (100, 200) in a straight line, yet must be ignored.
TEST_P(PointerMoveTest, DismissesBeyondFivePixelsOnEitherAxis) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(FilterDecision({.kind = InputKind::PointerMove, .position = c.position}, c.start),
            c.action);
}

// The two extremes are 2^32 - 1 apart; a difference wrapped to 32 bits would be 1 or -1 and pass
// for a tiny move.
constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Moves, PointerMoveTest,
    ::testing::Values(
        MoveCase{"Still", kStart, {100, 200}, InputAction::Ignore},
        MoveCase{"FiveBothWaysDown", kStart, {105, 205}, InputAction::Ignore},
        MoveCase{"FiveBothWaysUp", kStart, {95, 195}, InputAction::Ignore},
        MoveCase{"FiveRightUp", kStart, {105, 195}, InputAction::Ignore},
        MoveCase{"FiveLeftDown", kStart, {95, 205}, InputAction::Ignore},
        MoveCase{"SixRight", kStart, {106, 200}, InputAction::Dismiss},
        MoveCase{"SixLeft", kStart, {94, 200}, InputAction::Dismiss},
        MoveCase{"SixDown", kStart, {100, 206}, InputAction::Dismiss},
        MoveCase{"SixUp", kStart, {100, 194}, InputAction::Dismiss},
        MoveCase{"SixRightFiveDown", kStart, {106, 205}, InputAction::Dismiss},
        // The distance is taken without overflow, however far apart the two are.
        MoveCase{"AcrossTheWholeRange", {kLowest, 0}, {kHighest, 0}, InputAction::Dismiss},
        MoveCase{"AcrossTheWholeRangeBack", {0, kHighest}, {0, kLowest}, InputAction::Dismiss}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
