// The 3D window's generated files as the build wrote them: names, sizes and
// formats; that the ray tracer gives the same bytes again and at any thread
// count; and that each picture is seen through the window's own camera: the
// skin lies where the probe touches it, over the whole drag range, and every
// vessel lies inside the body and shows through the cut-away in its eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anatomy/insonation_geometry.h"
#include "anatomy/insonation_window.h"
#include "head_pictures.h"
#include "icons.h"
#include "image_files.h"
#include "raster.h"

namespace sonavi::assets {
namespace {

using anatomy::Approach;

const std::filesystem::path kBuilt = SONAVI_ASSETS_DIR;

Bytes ReadBuilt(const std::string& path) {
  std::ifstream in(kBuilt / path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t Le32(const Bytes& b, std::size_t o) {
  return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<std::uint32_t>(b[o + 3]) << 24);
}
std::uint32_t Be32(const Bytes& b, std::size_t o) {
  return (static_cast<std::uint32_t>(b[o]) << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3];
}

// Rows [row0, row1) of a 24-bit bottom-up BMP as top-down R, G, B.
Bytes BmpRows(const Bytes& bmp, int width, int height, int row0, int row1) {
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  const std::size_t offset = Le32(bmp, 10);
  Bytes rgb;
  for (int y = row0; y < row1; ++y) {
    const std::size_t line = offset + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::size_t p = line + static_cast<std::size_t>(x) * 3;
      rgb.insert(rgb.end(), {bmp[p + 2], bmp[p + 1], bmp[p]});
    }
  }
  return rgb;
}

TEST(HeadPictures, BuiltFilesHaveTheirNamesSizesAndFormats) {
  struct Picture {
    std::string path;
    int width, height;
  };
  std::vector<Picture> pictures;
  for (const HeadPictureFile& shot : HeadPictureFiles())
    pictures.push_back({shot.path, shot.width, shot.height});
  ASSERT_EQ(pictures.size(), 11u);
  pictures.push_back({"Images/Z_RESTORE.BMP", 400, 480});
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.path);
    const Bytes b = ReadBuilt(p.path);
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(static_cast<int>(Le32(b, 18)), p.width);
    EXPECT_EQ(static_cast<int>(Le32(b, 22)), p.height);
    EXPECT_EQ(b[28], 24);
    EXPECT_EQ(b.size(), Le32(b, 10) + static_cast<std::size_t>((p.width * 3 + 3) / 4 * 4) * p.height);
  }
  // Heads 640 wide, 540 high, the neck 640; the save-under all black.
  for (const char* name :
       {"z_lat_l", "z_lat_r", "z_par_l", "z_par_r", "z_orb_m", "z_orb_l", "z_orb_r", "z_sub_l", "z_sub_r"}) {
    const Bytes b = ReadBuilt(std::string("Images/") + name + ".bmp");
    ASSERT_GE(b.size(), 26u) << name;
    EXPECT_EQ(Le32(b, 22), 540u) << name;
  }
  const Bytes restore = ReadBuilt("Images/Z_RESTORE.BMP");
  ASSERT_GE(restore.size(), 54u);
  for (std::size_t i = Le32(restore, 10); i < restore.size(); ++i) ASSERT_EQ(restore[i], 0) << i;

  struct Icon {
    std::string path;
    std::uint32_t size;
  };
  const Icon icons[] = {{"icons/cursors/tilt_32.png", 32},    {"icons/cursors/tilt_64.png", 64},
                        {"icons/cursors/move_32.png", 32},    {"icons/cursors/move_64.png", 64},
                        {"icons/insonation/help_16.png", 16}, {"icons/insonation/help_32.png", 32}};
  for (const Icon& icon : icons) {
    SCOPED_TRACE(icon.path);
    const Bytes b = ReadBuilt(icon.path);
    ASSERT_GE(b.size(), 33u);
    EXPECT_EQ(b[1], 'P');
    EXPECT_EQ(Be32(b, 16), icon.size);
    EXPECT_EQ(Be32(b, 20), icon.size);
    EXPECT_EQ(b[25], 6);  // RGBA
  }
}

TEST(HeadPictures, CursorsAreCentredOnTheirHotSpotAndTheHelpIconIsARoundel) {
  // Qt puts the hot spot at the centre: the centre is drawn and the shape
  // reaches out on every side of it.
  for (const Canvas& c : {DrawTiltCursor(32), DrawMoveCursor(32), DrawTiltCursor(64), DrawMoveCursor(64)}) {
    const int n = c.Width();
    int minX = n, maxX = -1, minY = n, maxY = -1;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        if (c.At(x, y).a < 0.5f) continue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    EXPECT_GT(c.At(n / 2, n / 2).a, 0.5f);
    EXPECT_LE(minX, n / 4);
    EXPECT_GE(maxX, n * 3 / 4);
    EXPECT_LE(minY, n / 4);
    EXPECT_GE(maxY, n * 3 / 4);
  }
  for (int size : {16, 32}) {
    const Canvas help = DrawHelpIcon(size);
    EXPECT_EQ(help.At(0, 0).a, 0.0f);
    const Pixel mid = help.At(size / 4, size / 2);
    EXPECT_GT(mid.b, mid.r);
  }
}

TEST(HeadPictures, SkinToneSuitsBothEyesOfTheAnaglyphOnADarkBackdrop) {
  // The cyan eye sees green and blue: on skin they stay close to red, so
  // that the two eyes' pictures are about as bright; the backdrop is dark.
  for (const HeadPictureFile& shot : HeadPictureFiles()) {
    SCOPED_TRACE(shot.path);
    const Bytes rgb = BmpRows(ReadBuilt(shot.path), shot.width, shot.height, 0, shot.height);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(shot.width) * shot.height * 3);
    double r = 0, g = 0, b = 0;
    int lit = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      if (rgb[i] + rgb[i + 1] + rgb[i + 2] < 300) continue;
      r += rgb[i];
      g += rgb[i + 1];
      b += rgb[i + 2];
      ++lit;
    }
    ASSERT_GT(lit, shot.width * shot.height / 10);
    EXPECT_GT(g / r, 0.75);
    EXPECT_GT(b / r, 0.65);
    int darkest = 255 * 3;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{shot.width - 1, 0}, std::pair{0, shot.height - 1},
                               std::pair{shot.width - 1, shot.height - 1}}) {
      const std::size_t p = (static_cast<std::size_t>(y) * shot.width + x) * 3;
      darkest = std::min(darkest, rgb[p] + rgb[p + 1] + rgb[p + 2]);
    }
    EXPECT_LT(darkest, 3 * 56);
  }
}

TEST(HeadPictures, RenderingAgainGivesTheBuiltBytesAtAnyThreadCount) {
  for (const HeadPictureFile& shot : HeadPictureFiles()) {
    SCOPED_TRACE(shot.path);
    const HeadScene scene(shot);
    // A band through the probe's site, with outlines and the cut-away's rim.
    const int row0 = static_cast<int>(scene.Layout().probeY) - anatomy::kControlBandHeight - 2;
    const Bytes one = scene.Render(1, row0, row0 + 4);
    const Bytes three = scene.Render(3, row0, row0 + 4);
    EXPECT_TRUE(one == three);
    EXPECT_TRUE(one == BmpRows(ReadBuilt(shot.path), shot.width, shot.height, row0, row0 + 4));
  }
}

// The window's insonation state with this picture's approach laid out.
anatomy::InsonationState StateFor(const HeadScene& scene, float px, float py) {
  anatomy::InsonationState s;
  const Approach a = scene.Shot().approach;
  s.approach = a;
  s.view = anatomy::ApproachViewAngles(a);
  s.x0 = scene.Layout().x0;
  s.y0 = scene.Layout().y0;
  s.probeY = scene.Layout().probeY;
  s.probe.px = px;
  s.probe.py = py;
  anatomy::UpdateProbeAxis(s);
  return s;
}

TEST(HeadPictures, TheSkinLiesWhereTheProbeTouchesItOverTheDragRange) {
  constexpr double kTwoMillimetres = 6.0;
  for (const HeadPictureFile& shot : HeadPictureFiles()) {
    SCOPED_TRACE(shot.path);
    const HeadScene scene(shot);
    const int group = anatomy::ApproachGroup(shot.approach);
    const anatomy::ProbeState memory = anatomy::InitialApproachMemory(group);
    const anatomy::ProbeLimits lim = anatomy::ApproachGroupLimits(group);
    const float sites[][2] = {{memory.px, memory.py},
                              {lim.pxMin, lim.pyMin},
                              {lim.pxMax, lim.pyMin},
                              {lim.pxMin, lim.pyMax},
                              {lim.pxMax, lim.pyMax}};
    for (const auto& site : sites) {
      SCOPED_TRACE(testing::Message() << "px " << site[0] << " py " << site[1]);
      const anatomy::InsonationState s = StateFor(scene, site[0], site[1]);
      const HeadScene::SkinHit hit = scene.CastSkinRay(s.probeScreen.x, s.probeScreen.y);
      ASSERT_TRUE(hit.hit);
      EXPECT_NEAR(hit.at.z, s.skinDepth, kTwoMillimetres);
    }
  }
}

TEST(HeadPictures, VesselsLieInsideTheBodyAndShowThroughTheCutAwayInTheirEye) {
  for (const HeadPictureFile& shot : HeadPictureFiles()) {
    SCOPED_TRACE(shot.path);
    const HeadScene scene(shot);
    const anatomy::VesselSet& set = scene.Vessels();
    const anatomy::PixelRect& shown = scene.Layout().vesselArea;
    int tested = 0;
    for (int v = 0; v < set.count; ++v) {
      const anatomy::VesselPolyline& line = set.vessels[static_cast<std::size_t>(v)];
      for (int k = 0; k < line.count; ++k) {
        const anatomy::VesselPoint& p = line.points[static_cast<std::size_t>(k)];
        const ModelPoint at{p.x, p.y, p.z};
        SCOPED_TRACE(testing::Message() << "vessel " << v << " point " << k);
        // A tube of radius 30·r, inside the skin by its radius.
        EXPECT_LE(scene.BodyDistance(at), -30.0 * p.r);
        const double x = scene.ScreenX(at), y = scene.ScreenY(at);
        if (y < shown.top || y >= shown.bottom) continue;  // not drawn
        EXPECT_LT(scene.CutAwayDistance(x, y), 0.0);
        ++tested;
      }
    }
    EXPECT_GT(tested, 20);
  }
}

TEST(HeadPictures, TheCameraIsTheWindowsProjectionWithTheEyesShift) {
  // The window laid out at the full picture size, no crop.
  const struct {
    const char* command;
    Approach approach;
  } views[] = {{"initt1", Approach::kTemporal},
               {"view1", Approach::kTempPariet},
               {"view3", Approach::kOrbital},
               {"view2", Approach::kSuboccipital},
               {"view4", Approach::kExtracranial}};
  for (const auto& view : views) {
    for (const HeadPictureFile& shot : HeadPictureFiles()) {
      if (shot.approach != view.approach) continue;
      SCOPED_TRACE(shot.path);
      anatomy::InsonationWindow window;
      window.Start(nullptr);
      window.SetPictureSize(view.approach, shot.width, shot.height);
      window.OnResized(shot.width, anatomy::kControlBandHeight + shot.height, false);
      window.ExecuteWindowCommand(view.command);
      window.SetUpApproach();
      ASSERT_EQ(window.CurrentApproach(), view.approach);
      const HeadScene scene(shot);
      for (const ModelPoint p : {ModelPoint{0, 0, 210}, ModelPoint{40, -60, 100}, ModelPoint{-30, 80, -20}}) {
        const anatomy::ScreenPoint q =
            window.Project(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        const double w =
            window.DepthCoordinate(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        // The window shows the picture from its crop point on (Suboccipital
        // always crops 80 rows).
        const anatomy::CropOffsets crop = window.Crop();
        EXPECT_NEAR(scene.ScreenX(p), q.x + crop.horizontal + scene.EyeShift() * w, 0.01);
        EXPECT_NEAR(scene.ScreenY(p), q.y + crop.vertical, 0.01);
        EXPECT_NEAR(scene.DepthCoordinate(p), w, 0.01);
      }
    }
  }
}

}  // namespace
}  // namespace sonavi::assets
