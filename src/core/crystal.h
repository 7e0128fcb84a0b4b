// The recursive crystal renderer: a star of arms, each a branch that sprouts pairs of smaller
// branches and spikes along its length. It draws through CrystalCanvas, so it runs on any surface.
#pragma once

#include <cstdint>

// The drawing operations the renderer needs. A line includes its start pixel and leaves out its
// end.
class CrystalCanvas {
 public:
  virtual ~CrystalCanvas() = default;

  // colour is 0x00BBGGRR.
  virtual void SetPenColor(std::uint32_t colour) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // Draws from the pen position to (x, y) and leaves the pen there.
  virtual void LineTo(int x, int y) = 0;
};

// Draws a whole crystal centred at (X, Y): Arms arms, each with its own pale grey-blue colour, and
// a half-length arm after each. Draws 2 random numbers per arm plus those of its branches.
void DrawCrystal(CrystalCanvas& canvas, std::int32_t X, std::int32_t Y, std::int32_t Arms,
                 std::int32_t BaseAngle, std::int32_t Spread, std::int32_t Length,
                 std::int32_t Steps, std::int32_t FirstStep, std::int32_t Period,
                 std::int32_t LengthBase, std::int32_t StepDivisor, std::int32_t SpikeLength,
                 double LengthFactor, std::int32_t Jitter);

// Draws one branch from (X, Y) along Angle (0 = down, 90 = right) and everything that grows from
// it, depth first: one random number per subdivision point, drawn before that point's sub-branches.
// Period + 1, StepDivisor and Round(s * LengthFactor + LengthBase) must not be 0 where a point
// sprouts full sub-branches; the scheduler's ranges keep each of them at least 2.
void DrawBranch(CrystalCanvas& canvas, std::int32_t X, std::int32_t Y, std::int32_t Angle,
                std::int32_t Spread, std::int32_t Length, std::int32_t Steps,
                std::int32_t FirstStep, std::int32_t Period, std::int32_t LengthBase,
                std::int32_t StepDivisor, std::int32_t SpikeLength, double LengthFactor,
                std::int32_t Jitter, std::uint32_t Colour, std::uint32_t SubColour);
