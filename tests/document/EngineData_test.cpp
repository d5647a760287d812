// The world description the engine reads: objects listing the records of the
// pendulum fixture, written by the engine-data writer, run by the engine
// library loaded by name, against the fixture's own text and the pendulum's
// known period.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "PendulumParts.h"
#include "ZNException.h"

namespace {

std::string PendulumFixture(const char* name) {
  std::ifstream in(std::string(ENGINE_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(EngineData, PendulumRunsAsItsTextFixtureWithItsPeriod) {
  EngineRunner engine;
  const std::string description = DescribeParts(PendulumParts());
  EXPECT_EQ(description.find(std::string("\x54\x14", 2)), std::string::npos);  // no record 5204
  double step = 0, textStep = 0;
  const auto frames = engine.Run(description, 300, step);
  const auto textFrames = engine.Run(PendulumFixture("pendulum.txt"), 300, textStep);
  ASSERT_EQ(frames.size(), 300u);
  EXPECT_EQ(frames, textFrames);
  EXPECT_EQ(step, 0.01);

  // Released at rest from the horizontal, it is back there after one period.
  EXPECT_NEAR(FirstReturnTime(frames, step), PendulumPeriod(), 1e-3 * PendulumPeriod());
}

TEST(EngineData, AShortBeyondTheEnginesRangeStopsTheDescription) {
  auto parts = PendulumParts();
  (*parts[2]->Find(1500))[0] = Short(40000);
  EXPECT_EQ(ErrorOfFailure([&] { DescribeParts(parts); }), -25213);
}
