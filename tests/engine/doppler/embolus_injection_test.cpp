// Adding emboli into the sample ring: where an embolus lands against the
// write index and the values the display and the sound have already taken,
// and how the part beyond the write index joins the following blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "doppler/embolus_injection.h"
#include "doppler/sample_ring.h"

namespace sonavi::doppler {
namespace {

constexpr int kBlock = 120;  // ring values per sub-step at PRF 6000

struct InjectionCase {
  const char* name;
  int blocksThisStep;  // blocks written since the display and the sound took the ring
  int n;               // embolus values
  int firstIndex;      // relative to the step's first untaken value
  int addedAtOnce;     // values added before the next block
};

class InjectionTable : public ::testing::TestWithParam<InjectionCase> {};

TEST_P(InjectionTable, StartsWhereTheStepsValuesBeginAndJoinsTheNextBlocks) {
  const InjectionCase c = GetParam();
  SampleRing ring;
  ring.writeIndex = 131072 - 301;  // odd; the embolus wraps round the end of the ring
  const std::vector<std::int32_t> block(kBlock, 0);
  ring.Append(block.data(), kBlock);  // taken by the display and the sound
  const int untaken = ring.writeIndex;
  for (int b = 0; b < c.blocksThisStep; ++b) ring.Append(block.data(), kBlock);

  EmbolusInjection injection;
  std::vector<std::int32_t> values(static_cast<std::size_t>(c.n));
  for (int i = 0; i < c.n; ++i) values[static_cast<std::size_t>(i)] = i + 1;
  injection.Inject(ring, values.data(), c.n, untaken, 2, 40000);
  EXPECT_EQ(injection.Waiting(), c.n - c.addedAtOnce);
  EXPECT_EQ(injection.Injected(), 1);

  // Nothing lands on values already taken.
  for (int i = untaken - kBlock; i < untaken; ++i) EXPECT_EQ(ring.At(i), 0) << i;
  // The next blocks are written and take the waiting part as they come.
  for (int b = 0; b < 12; ++b) {
    ring.Append(block.data(), kBlock);
    injection.Flush(ring, 40000);
  }
  EXPECT_EQ(injection.Waiting(), 0);
  for (int i = 0; i < c.n; ++i) EXPECT_EQ(ring.At(untaken + c.firstIndex + i), 2 * (i + 1)) << i;
  EXPECT_EQ(ring.At(untaken + c.firstIndex - 1), 0);
  EXPECT_EQ(ring.At(untaken + c.firstIndex + c.n), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, InjectionTable,
    ::testing::Values(
        // Fits behind the write index: the first value 14 + n before it, the last 15 before it.
        InjectionCase{"Fits", 7, 600, 7 * kBlock - 14 - 600, 600},
        InjectionCase{"FitsExactly", 5, 5 * kBlock - 14, 0, 5 * kBlock - 14},
        // Reaches back into taken values: starts at the first untaken value,
        // the rest waits for the next blocks.
        InjectionCase{"FirstBlock", 1, 908, 0, kBlock},
        InjectionCase{"LongestInTheThirdBlock", 3, 1020, 0, 3 * kBlock}),
    [](const ::testing::TestParamInfo<InjectionCase>& p) { return std::string(p.param.name); });

TEST(EmbolusInjection, OverlappingEmboliAddUpAndTheClipLimitsEachSum) {
  SampleRing ring;
  ring.writeIndex = 1;
  const std::vector<std::int32_t> block(kBlock, 100);
  ring.Append(block.data(), kBlock);
  const int untaken = ring.writeIndex;
  ring.Append(block.data(), kBlock);
  EmbolusInjection injection;
  const std::vector<std::int32_t> loud(400, 20000);
  injection.Inject(ring, loud.data(), 400, untaken, 1, 29000);
  ring.Append(block.data(), kBlock);
  injection.Flush(ring, 29000);
  injection.Inject(ring, loud.data(), 400, untaken, 1, 29000);
  for (int b = 0; b < 8; ++b) {
    ring.Append(block.data(), kBlock);
    injection.Flush(ring, 29000);
  }
  EXPECT_EQ(injection.Waiting(), 0);
  EXPECT_EQ(injection.Injected(), 2);
  // Both start at the first untaken value; where both waited for a block
  // their sum is added, and every sum is clipped from above.
  EXPECT_EQ(ring.At(untaken - 1), 100);
  for (const int i : {0, 200, 300, 399}) EXPECT_EQ(ring.At(untaken + i), 29000) << i;
  EXPECT_EQ(ring.At(untaken + 400), 100);
}

}  // namespace
}  // namespace sonavi::doppler
