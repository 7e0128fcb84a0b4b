// DrawCrystal and DrawBranch on any canvas, through its virtual calls.
#include "crystal.h"
#include "crystal_segments.h"

void DrawCrystal(CrystalCanvas& canvas, std::uint32_t& seed, const CrystalParams& crystal) {
  // The canvas travels as a void pointer that HandOver casts back, so the template argument must
  // name exactly the type pointed to here. Segments reach it in batches of up to 256, the last
  // once the whole crystal is computed.
  GrowCrystal(&canvas, HandOver<CrystalCanvas>, seed, crystal);
}

void DrawCrystal(CrystalCanvas& canvas, std::uint32_t& seed, std::int32_t X, std::int32_t Y,
                 std::int32_t Arms, std::int32_t BaseAngle, std::int32_t Spread,
                 std::int32_t Length, std::int32_t Steps, std::int32_t FirstStep,
                 std::int32_t Period, std::int32_t LengthBase, std::int32_t StepDivisor,
                 std::int32_t SpikeLength, double LengthFactor, std::int32_t Jitter) {
  // The fields are filled by position, so two int32 values swapped here would still compile.
  DrawCrystal(canvas, seed,
              CrystalParams{X, Y, Arms, BaseAngle, Spread, Length, Steps, FirstStep, Period,
                            LengthBase, StepDivisor, SpikeLength, LengthFactor, Jitter});
}

void DrawBranch(CrystalCanvas& canvas, std::uint32_t& seed, const BranchParams& branch) {
  // With Steps 0 the canvas gets just the branch's own line, and the seed stays as it was.
  GrowBranch(&canvas, HandOver<CrystalCanvas>, seed, branch);
}

void DrawBranch(CrystalCanvas& canvas, std::uint32_t& seed, std::int32_t X, std::int32_t Y,
                std::int32_t Angle, std::int32_t Spread, std::int32_t Length, std::int32_t Steps,
                std::int32_t FirstStep, std::int32_t Period, std::int32_t LengthBase,
                std::int32_t StepDivisor, std::int32_t SpikeLength, double LengthFactor,
                std::int32_t Jitter, std::uint32_t Colour, std::uint32_t SubColour) {
  // Braces refuse narrowing, so LengthFactor cannot trade places with an int32 neighbour
  // unnoticed; Colour and SubColour, of one type, can.
  DrawBranch(canvas, seed,
             BranchParams{X, Y, Angle, Spread, Length, Steps, FirstStep, Period, LengthBase,
                          StepDivisor, SpikeLength, LengthFactor, Jitter, Colour, SubColour});
}
