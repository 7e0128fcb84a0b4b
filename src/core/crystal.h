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

// The parameters of one crystal, as the tick draws them; meanings as for DrawBranch.
struct CrystalParams {
  std::int32_t X;
  std::int32_t Y;
  std::int32_t Arms;
  std::int32_t BaseAngle;
  std::int32_t Spread;
  std::int32_t Length;
  std::int32_t Steps;
  std::int32_t FirstStep;
  std::int32_t Period;
  std::int32_t LengthBase;
  std::int32_t StepDivisor;
  std::int32_t SpikeLength;
  double LengthFactor;
  std::int32_t Jitter;
  friend bool operator==(const CrystalParams&, const CrystalParams&) = default;
};

// The parameters of one branch: where it starts, where it points (whole degrees, 0 = down,
// 90 = right), how it divides and sprouts, and its colours (0x00BBGGRR).
struct BranchParams {
  std::int32_t X;
  std::int32_t Y;
  std::int32_t Angle;
  std::int32_t Spread;      // between the branch and each of its sub-branches
  std::int32_t Length;      // in pixels
  std::int32_t Steps;       // equal subdivisions; sub-branches sprout at the points
  std::int32_t FirstStep;   // the first point that sprouts
  std::int32_t Period;      // points at multiples of Period + 1 sprout full branches, others spikes
  std::int32_t LengthBase;  // added to s * LengthFactor in a full sub-branch's length divisor
  std::int32_t StepDivisor;  // divides Steps for a full sub-branch
  std::int32_t SpikeLength;  // in pixels
  double LengthFactor;       // multiplies s in the divisor
  std::int32_t Jitter;       // a point may move up to this many pixels either way
  std::uint32_t Colour;      // this branch's line
  std::uint32_t SubColour;   // everything that grows from it
  friend bool operator==(const BranchParams&, const BranchParams&) = default;
};

// Draws a whole crystal centred at (X, Y): Arms arms, each with its own pale grey-blue colour, and
// a half-length arm after each. Draws 2 random numbers per arm from seed, plus those of its
// branches.
void DrawCrystal(CrystalCanvas& canvas, std::uint32_t& seed, const CrystalParams& crystal);
void DrawCrystal(CrystalCanvas& canvas, std::uint32_t& seed, std::int32_t X, std::int32_t Y,
                 std::int32_t Arms, std::int32_t BaseAngle, std::int32_t Spread,
                 std::int32_t Length, std::int32_t Steps, std::int32_t FirstStep,
                 std::int32_t Period, std::int32_t LengthBase, std::int32_t StepDivisor,
                 std::int32_t SpikeLength, double LengthFactor, std::int32_t Jitter);

// Draws one branch and everything that grows from it, depth first: one random number per
// subdivision point, drawn before that point's sub-branches. Period + 1, StepDivisor and
// Round(s * LengthFactor + LengthBase) must not be 0 where a point sprouts full sub-branches; the
// tick's ranges keep each of them at least 2.
void DrawBranch(CrystalCanvas& canvas, std::uint32_t& seed, const BranchParams& branch);
void DrawBranch(CrystalCanvas& canvas, std::uint32_t& seed, std::int32_t X, std::int32_t Y,
                std::int32_t Angle, std::int32_t Spread, std::int32_t Length, std::int32_t Steps,
                std::int32_t FirstStep, std::int32_t Period, std::int32_t LengthBase,
                std::int32_t StepDivisor, std::int32_t SpikeLength, double LengthFactor,
                std::int32_t Jitter, std::uint32_t Colour, std::uint32_t SubColour);
