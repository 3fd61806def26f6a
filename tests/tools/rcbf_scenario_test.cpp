// The patient's perfusion headless: sonavi-sim's "alarm" and "perfusion"
// summary and its --rcbf picture, for a normal patient and for a left ICA
// occlusion without collateral supply from the communicating arteries.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "doppler/spectral_palette.h"
#include "panels/rcbf_image.h"
#include "run_scenario.h"
#include "scenario_runner.h"
#include "test_folder.h"

namespace sonavi::tools {
namespace {

// A [left, right] pair of the summary's "perfusion".
std::pair<double, double> Pair(const std::string& summary, const std::string& name) {
  const std::regex pattern("\"" + name + "\": \\[([-0-9.]+), ([-0-9.]+)\\]");
  std::smatch m;
  if (!std::regex_search(summary, m, pattern)) {
    ADD_FAILURE() << name << " missing in " << summary;
    return {0.0, 0.0};
  }
  return {std::stod(m[1]), std::stod(m[2])};
}

// The rCBF picture: 192 x 192 palette indices, rows from the top.
struct Picture {
  std::vector<std::uint8_t> bytes;
  int width = 0, height = 0, bits = 0;
  std::uint32_t offset = 0;
  static std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t o, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[o + static_cast<std::size_t>(i)];
    return v;
  }
  explicit Picture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < 54) return;
    offset = Le(bytes, 10, 4);
    width = static_cast<int>(Le(bytes, 18, 4));
    height = static_cast<int>(Le(bytes, 22, 4));
    bits = static_cast<int>(Le(bytes, 28, 2));
  }
  int At(int column, int rowFromTop) const {
    return bytes[offset + static_cast<std::size_t>((height - 1 - rowFromTop) * width + column)];
  }
  // The mean index over map pixels x0..x1, y0..y1.
  double Mean(int x0, int x1, int y0, int y1) const {
    double sum = 0.0;
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x, ++n) sum += At(panels::kRcbfMapLeft + x, panels::kRcbfMapTop + y);
    }
    return sum / n;
  }
};

using RcbfScenario = FolderTest;

TEST_F(RcbfScenario, ANormalPatientHasNoAlarmAndASymmetricPicture) {
  const auto bmp = dir / "rcbf.bmp";
  const SimResult r =
      Invoke({"--patient", "3", "--seconds", "30", "--model-only", "--rcbf", bmp.string(), "--summary"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"alarm\": {\"shown\": false, \"text\": \"\"}"), std::string::npos) << r.out;
  for (const char* name : {"aca", "mca", "pca", "brainstem"}) {
    const auto [left, right] = Pair(r.out, name);
    EXPECT_GT(left, 24.0) << name;
    EXPECT_NEAR(left, right, 0.05 * left) << name;
  }

  const Picture picture(bmp);
  ASSERT_EQ(picture.width, 192);
  ASSERT_EQ(picture.height, 192);
  ASSERT_EQ(picture.bits, 8);
  // The shared colour table: the spectral palette from 128 on.
  const doppler::SpectralPalette palette = doppler::BuildSpectralPalette();
  for (int i : {0, 12, 23}) {
    const std::size_t o = 54 + static_cast<std::size_t>(128 + i) * 4;
    EXPECT_EQ(picture.bytes[o + 2], palette[static_cast<std::size_t>(i)].r) << i;
    EXPECT_EQ(picture.bytes[o + 1], palette[static_cast<std::size_t>(i)].g) << i;
    EXPECT_EQ(picture.bytes[o], palette[static_cast<std::size_t>(i)].b) << i;
  }
  // The scale, and a lit map about as bright on both sides.
  EXPECT_EQ(picture.At(3, 191), 128);
  EXPECT_EQ(picture.At(3, 0), 151);
  const double left = picture.Mean(90, 115, 40, 75), right = picture.Mean(12, 37, 40, 75);
  EXPECT_GT(left, 132.0);
  EXPECT_NEAR(left, right, 1.5);
}

TEST_F(RcbfScenario, LeftIcaOcclusionWithoutCollateralsDarkensTheLeftMcaAndRaisesTheAlarm) {
  const auto bmp = dir / "rcbf.bmp";
  const SimResult r = Invoke({"--patient", "3", "--seconds", "60", "--model-only", "--at", "1",
                              "@_hem1{acoa0_pcol0_cadl100}", "--rcbf", bmp.string(), "--summary"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto [mcaLeft, mcaRight] = Pair(r.out, "mca");
  EXPECT_LT(mcaLeft, 24.0);
  EXPECT_LT(mcaLeft, 0.5 * mcaRight);
  EXPECT_GT(mcaRight, 30.0);
  EXPECT_NE(r.out.find("\"alarm\": {\"shown\": true, \"text\": \""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Left MCA territories ischemia \\r\\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Right MCA"), std::string::npos) << r.out;

  // The left hemisphere is drawn on the right: its MCA region is darker
  // than the mirror region of the right MCA.
  const Picture picture(bmp);
  ASSERT_EQ(picture.width, 192);
  const double left = picture.Mean(90, 115, 40, 75), right = picture.Mean(12, 37, 40, 75);
  EXPECT_LT(left + 3.0, right) << left << " vs " << right;
}

TEST_F(RcbfScenario, AnUnwritablePictureIsAnError) {
  const SimResult r =
      Invoke({"--seconds", "1", "--model-only", "--rcbf", (dir / "no" / "such" / "x.bmp").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--rcbf"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace sonavi::tools
