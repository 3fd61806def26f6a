/*
 * Checks how the state of the insonation window becomes pixels, from the outline of one tube
 * section up to whole rendered surfaces and the pictures behind them. Opened() brings a window
 * into a shown state, and AppendVessels and AppendProbeAndBeam turn that state into lists of
 * primitives. Those lists are compared with the vessel data, and the renderer tests use them to
 * find where on the surface a colour must appear. Stereo tests put two eyes on one surface and
 * read the red and cyan channels apart. Picture tests write small bitmaps to a temporary folder
 * and load them through FilePictureSource.
 */
#include "anatomy/insonation_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "anatomy/insonation_window.h"
#include "engine/sim/fake_panels.h"
#include "sim/settings_store.h"

namespace sonavi::anatomy {
namespace {

constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------------------
// Cross-section outline

TEST(CrossSectionOutline, RowsNarrowDownwardsAndTheCircleIsRound) {
  // A hair above and below zero, so that code which divides by the elevation or branches on its
  // sign is run on both sides of the flat case.
  const float tiny = 1e-6f;
  for (const float a : {0.0f, tiny, -tiny, 0.3f, -0.7f, 1.0f, kPi / 2, -kPi / 2}) {
    for (const float h : {0.0f, 0.4f, kPi / 2, 2.5f, -1.2f}) {
      SCOPED_TRACE("a " + std::to_string(a) + " h " + std::to_string(h));
      const CrossSectionOutline o = TraceCrossSection(a, h);
      ASSERT_GE(o.n, 0);
      ASSERT_LE(o.n, kMaxOutlineRows);
      // The rows run from 0 to n inclusive, so an outline with n = 0 still has one row to check.
      for (int k = 0; k <= o.n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_LE(o.left[i], o.right[i] + 1e-4f);
        EXPECT_LE(std::max(std::fabs(o.left[i]), std::fabs(o.right[i])), 30.5f);
        if (k > 0) {
          // Row 0 is the widest and the width may not grow further out. The 0.6 leaves room for
          // rounding in two neighbouring rows, as a strict comparison would fail on steep
          // outlines.
          EXPECT_LE(o.right[i] - o.left[i], o.right[i - 1] - o.left[i - 1] + 0.6f) << k;
        }
      }
    }
  }
  // Seen along its axis a tube is a circle of radius 30.
  const CrossSectionOutline circle = TraceCrossSection(kPi / 2, 0.0f);
  // Row k of the circle has the half-width sqrt(900 - k * k): row 0 gives 30, row 18 gives 24 and
  // row 30 gives 0. A row past 30 would make the root NaN, which EXPECT_NEAR reports as a failure.
  EXPECT_GE(circle.n, 29);
  for (int k = 0; k <= circle.n; ++k) {
    const float r = std::sqrt(900.0f - static_cast<float>(k * k));
    EXPECT_NEAR(circle.right[static_cast<std::size_t>(k)], r, 1.5f) << k;
    EXPECT_NEAR(circle.left[static_cast<std::size_t>(k)], -r, 1.5f) << k;
  }
  // Side on it is a tenth as thick, whatever the sign of a tiny elevation.
  for (const float a : {0.0f, tiny, -tiny}) EXPECT_EQ(TraceCrossSection(a, 0.0f).n, 30);
  // With the half-length at 30 rows, a tenth of it is 3 rows, hence the limit.
  EXPECT_LE(TraceCrossSection(0.0f, kPi / 2).n, 3);
}

// ---------------------------------------------------------------------------
// Draw list

InsonationWindow Opened(std::string_view command = {}, bool stereo = false) {
  // The window is started, sized, placed and shown before stereo or a command is applied, so both
  // act on a complete layout. The requests raised on the way are taken before returning, which
  // lets a test look at the requests of its own steps.
  InsonationWindow w;
  w.Start(nullptr);
  w.OnResized(640, 600, false);
  w.Place(2, 300);
  w.Show(true);
  if (stereo) w.SetStereo(true);
  if (!command.empty()) w.ExecuteWindowCommand(command);
  w.TakeRequests();
  return w;
}

// Walks the list once and checks each primitive against the vessel point it names, then compares
// the vessel order and the totals. The totals matter because the walk alone would also pass on a
// list with points left out.
TEST(DrawList, VesselsInTheirOrderEachFromItsFarEnd) {
  struct Case {
    std::string_view command;
    std::vector<int> order;  // empty: index order
    std::set<int> reversed;
  };
  // Drawing order as vessel indices, back to front as the list is painted from its start. Index 6
  // is not in it, so a set that had points for vessel 6 in this approach would fail the
  // comparison.
  const std::vector<int> transtemporal = {2, 8, 9, 7, 0, 1, 15, 3, 4, 5, 13, 10, 14, 11, 12, 16};
  const Case cases[] = {
      {{}, transtemporal, {2, 7, 10, 13, 15}},
      {"side1", transtemporal, {2, 7, 10, 13, 15}},
      {"view2", {6, 5, 4, 3, 2, 1, 0, 7, 8}, {2, 3, 4, 5, 6}},
      {"view3", {}, {}},
      {"view4", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command));
    const InsonationWindow w = Opened(c.command);
    const VesselSet& set = w.State().vessels;
    DrawList list;
    AppendVessels(w, list);
    std::vector<int> expected = c.order;
    if (expected.empty())
      for (int v = 0; v < set.count; ++v) expected.push_back(v);
    // A vessel that the set does not hold, or that has no points, produces no primitive and so
    // cannot turn up in the order gathered below.
    std::erase_if(expected, [&](int v) {
      return v >= set.count || set.vessels[static_cast<std::size_t>(v)].count == 0;
    });
    std::vector<int> order;
    int rings = 0, fills = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const DrawPrimitive& p = list[i];
      // Runs of the same vessel collapse into one entry. A vessel drawn in two separate stretches
      // would be entered twice and fail the comparison with the expected order.
      if (order.empty() || order.back() != p.vessel) order.push_back(p.vessel);
      const VesselPoint& point =
          set.vessels[static_cast<std::size_t>(p.vessel)].points[static_cast<std::size_t>(p.point)];
      // The right side is the mirror image: an azimuth h becomes pi - h, so 0.5 turns into about
      // 2.64.
      EXPECT_FLOAT_EQ(p.azimuth, w.RightSide() ? kPi - point.h : point.h);
      if (p.filled) {
        ++fills;
        // Fills keep an elevation of at least 0.6 in size, so a vessel seen side on does not thin
        // out to a line. A point at 0.2 must come out at 0.6 or more, one at -0.2 at -0.6 or less,
        // and exactly 0 counts as positive.
        EXPECT_GE(std::fabs(p.elevation), 0.6f);
        if (std::fabs(point.e) >= 0.6f) {
          EXPECT_FLOAT_EQ(p.elevation, point.e);
        }
        EXPECT_EQ(p.elevation > 0.0f, point.e >= 0.0f);
        EXPECT_FLOAT_EQ(p.scale, point.r);
        // From the far end to the near one.
        if (i + 1 < list.size() && list[i + 1].vessel == p.vessel && list[i + 1].filled) {
          // In a reversed vessel the point index falls by one from fill to fill, otherwise it
          // rises by one. Where a ring follows, the pair is not compared.
          EXPECT_EQ(list[i + 1].point - p.point, c.reversed.count(p.vessel) != 0 ? -1 : 1);
        }
      } else {
        ++rings;
        // Rings sit on every fourth point: 3, 7, 11 and so on. A vessel of 10 points thus has 10 /
        // 4 = 2 rings, which is how expectedRings is summed up below.
        EXPECT_EQ(p.point % 4, 3);
        EXPECT_FLOAT_EQ(p.elevation, point.e);
        // A ring comes directly after the fill of its own point, so it can never be the first
        // primitive. The assertion also guards the index i - 1 in the next check.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(list[i - 1].point, p.point);
      }
    }
    EXPECT_EQ(order, expected);
    int points = 0, expectedRings = 0;
    for (int v = 0; v < set.count; ++v) {
      const int n = set.vessels[static_cast<std::size_t>(v)].count;
      points += n;
      expectedRings += n / 4;
    }
    EXPECT_EQ(fills, points);
    EXPECT_EQ(rings, expectedRings);
  }
}

// Turns screen positions back into beam step numbers and compares them with the expected sample
// and mark steps, so the list's order and the beam's geometry are checked together.
TEST(DrawList, BeamProbeAndSampleRings) {
  struct Case {
    int depth;
    std::vector<int> sampleSteps;
  };
  // The sample volume is centred on step depth / 10.01. Depth 500 gives 49.95 and the rings 48 to
  // 52. Depth 995 gives 99.4, where the rings stop at 99 although the width formula would allow
  // more: the beam ends there.
  for (const Case& c : {Case{500, {48, 49, 50, 51, 52}}, Case{995, {97, 98, 99}}}) {
    SCOPED_TRACE(c.depth);
    const InsonationWindow w = Opened("dep" + std::to_string(c.depth) + "_");
    DrawList list;
    AppendProbeAndBeam(w, list);
    const ScreenPoint skin = w.MoveHandle(), step = w.BeamScreenStep();
    std::vector<int> samples, marks;
    int probeFills = 0, probeRings = 0;
    for (const DrawPrimitive& p : list) {
      // Beam step j lies j steps inwards.
      const float along =
          std::fabs(step.x) > std::fabs(step.y) ? (p.x - skin.x) / step.x : (p.y - skin.y) / step.y;
      const int j = static_cast<int>(std::lround(-along));
      switch (p.role) {
        case ColourRole::kSampleRing: {
          samples.push_back(j);
          // The ring narrows away from the centre: q is the distance in steps and the root stays
          // real up to about 2.89. For depth 500, step 52 has q = 2.05 and a factor of about 0.70,
          // while step 53 with 3.05 would have none.
          const float q = std::fabs(static_cast<float>(c.depth) / 10.01f - static_cast<float>(j));
          EXPECT_NEAR(p.scale, BeamWidthAtStep(j) * std::sqrt(1.0f - 0.12f * q * q), 1e-4f);
          break;
        }
        case ColourRole::kDepthMark:
          marks.push_back(j);
          EXPECT_NEAR(p.scale, BeamWidthAtStep(j), 1e-4f);
          break;
        case ColourRole::kProbeHead:
        case ColourRole::kProbeBody:
        case ColourRole::kProbeDark:
          ++probeFills;
          EXPECT_EQ(p.clip, ClipKind::kProbe);
          break;
        case ColourRole::kProbeRing:
          ++probeRings;
          break;
        default:
          EXPECT_EQ(p.clip, ClipKind::kBeam);  // vessels in front of the sample volume
          break;
      }
    }
    EXPECT_EQ(samples, c.sampleSteps);
    EXPECT_EQ(marks, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(probeFills, 28);
    EXPECT_EQ(probeRings, 10);
    // The last primitive is the ring round the tilt handle.
    EXPECT_NEAR(list.back().x, w.TiltHandle().x, 1e-3f);
    EXPECT_NEAR(list.back().y, w.TiltHandle().y, 1e-3f);
  }
}

// ---------------------------------------------------------------------------
// Stereo

std::uint32_t Rgb(const PixelSurface& s, int x, int y) {
  // Drops the alpha byte so that colours can be compared as 0xRRGGBB.
  return s.At(x, y) & 0xFFFFFFu;
}

// Draws the same dot once for each eye on a single surface. Eye 0 shifts by +w * 0.04 and eye 1 by
// the same amount the other way, so w = 100 gives 4 pixels each way.
TEST(Stereo, EyesShiftByDepthAndMergeWithoutErasing) {
  struct Case {
    bool redLeft;
    float w;
    int redShift, cyanShift;
  };
  const CrossSectionOutline dot = TraceCrossSection(kPi / 2, 0.0f);
  for (const Case& c : {Case{true, 100.0f, 4, -4}, Case{false, 100.0f, -4, 4}, Case{true, 0.0f, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.redLeft) + " w " + std::to_string(c.w));
    PixelSurface s;
    s.Resize(60, 40);
    for (int eye = 0; eye < 2; ++eye) {
      const int k = EyeColourIndex(eye, c.redLeft);
      const float shift = (eye == 0 ? 1.0f : -1.0f) * c.w * 0.04f;
      // At scale 0.05 the radius of 30 shrinks to 1.5 pixels, so two dots 8 pixels apart do not
      // touch. With w = 0 they coincide, and the second eye must leave the first one's channels
      // standing.
      DrawCrossSection(s, dot, 30.0f + shift, 20.0f, 0.05f, true, ColoursOf(ColourRole::kVesselFill, k),
                       false, k == 0 ? kCyanFilter : kRedFilter, 1, {0, 0, 60, 40});
    }
    // At the centre of each eye's image, that eye's channels carry its fill.
    EXPECT_EQ(Rgb(s, 30 + c.redShift, 20) & kRedFilter, 0x800000u);
    EXPECT_EQ(Rgb(s, 30 + c.cyanShift, 20) & kCyanFilter, 0x004040u);
    if (c.w == 0.0f) {
      EXPECT_EQ(Rgb(s, 30, 20), 0x804040u);  // red OR cyan
    }
  }
}

graphics::DecodedImage Plain(int w, int h, std::uint32_t colour) {
  graphics::DecodedImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<std::size_t>(w * h), 0xFF000000u | colour);
  return image;
}

// The two pictures differ in size and in every channel, so each byte of a composed pixel tells
// which picture it came from.
TEST(Stereo, PairsAreComposedAtTheSmallerSizeInTheirEyesChannels) {
  graphics::DecodedImage left = Plain(8, 6, 0x102030), right = Plain(6, 9, 0x405060);
  left.pixels[0] = 0xFFFFFFFFu;  // the left picture's top left corner
  const graphics::DecodedImage redLeft = ComposeAnaglyph(left, right, false, true);
  // The width comes from the right picture, min(8, 6), and the height from the left one, min(6,
  // 9), so neither picture is read past its edge.
  EXPECT_EQ(redLeft.width, 6);
  EXPECT_EQ(redLeft.height, 6);
  // Red is taken from the left picture's 0x102030, green and blue from the right one's 0x405060.
  // With the last argument false the roles are exchanged, which gives 0x402030.
  EXPECT_EQ(redLeft.At(1, 1) & 0xFFFFFFu, 0x105060u);
  EXPECT_EQ(redLeft.At(0, 0) & 0xFFFFFFu, 0xFF5060u);
  EXPECT_EQ(ComposeAnaglyph(left, right, false, false).At(1, 1) & 0xFFFFFFu, 0x402030u);
  // On the right side the eyes' pictures change places and are mirrored.
  const graphics::DecodedImage mirrored = ComposeAnaglyph(left, right, true, true);
  EXPECT_EQ(mirrored.At(1, 1) & 0xFFFFFFu, 0x402030u);
  // The white corner from column 0 lands in column 5: the mirroring runs over the common width of
  // 6, not over the left picture's own 8 columns.
  EXPECT_EQ(mirrored.At(5, 0) & 0xFFFFFFu, 0x40FFFFu);
  // One eye missing: the other serves both.
  EXPECT_EQ(ComposeAnaglyph(left, {}, false, true).At(1, 1) & 0xFFFFFFu, 0x102030u);
  EXPECT_TRUE(ComposeAnaglyph({}, {}, false, true).Empty());
  // The fitted matrices give the red eye a luminance mix, far dimmer than the
  // plain split's red channel of a skin tone.
  const graphics::DecodedImage skin = Plain(2, 2, 0xE0A080);
  const std::uint32_t plain = ComposeAnaglyph(skin, skin, false, true).At(0, 0);
  const std::uint32_t fitted = ComposeAnaglyphMatrices(skin, skin, false, true).At(0, 0);
  // The plain red is 0xE0 = 224, so the fitted one has to stay below 204. The subtraction is
  // unsigned and needs a plain red of at least 20, which this skin tone provides.
  EXPECT_LT((fitted >> 16) & 255u, ((plain >> 16) & 255u) - 20u);
  EXPECT_GT(fitted & 0xFFFFu, 0u);
}

// Follows one window through the check box's states. The order matters, since the warning belongs
// to the first switching on by hand and the later steps rely on it having been answered.
TEST(Stereo, StartTheCheckBoxAndTheOneWarning) {
  sim::testing::MemorySettings settings;
  settings.values["anaglyph="] = 1;
  InsonationWindow w;
  // A 15-bit screen may start in stereo from the settings.
  w.Start(&settings, 15);
  EXPECT_TRUE(w.Stereo());
  w.SetStereoCheckBox(false);
  EXPECT_FALSE(w.Stereo());
  w.TakeRequests();
  // Switching it on by hand asks once; No leaves it off, saved and reported.
  w.SetStereoCheckBox(true);
  EXPECT_TRUE(w.TakeRequests().stereoWarning);
  w.StereoWarningAnswered(false);
  EXPECT_FALSE(w.Stereo());
  EXPECT_EQ(settings.values["anaglyph="], 0);
  EXPECT_EQ(w.Report().View(), "3doff");
  EXPECT_TRUE(w.TakeRequests().stereoChanged);
  w.SetStereoCheckBox(true);
  // The question was put once already, so this time the check box takes effect at once, even
  // though the earlier answer was No.
  EXPECT_FALSE(w.TakeRequests().stereoWarning);
  EXPECT_TRUE(w.Stereo());
  // Below 15 bits the settings cannot start it.
  InsonationWindow low;
  low.Start(&settings, 8);
  EXPECT_FALSE(low.Stereo());
}

// ---------------------------------------------------------------------------
// The renderer's pixels

// A picture whose pixels tell where they came from.
graphics::DecodedImage Gradient(int w, int h) {
  graphics::DecodedImage image;
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Red holds the column divided by 3 and green the row, both modulo 64, so column 470, row 30
      // gives 0x1C1E20. Neither channel reaches 0x40, which keeps the picture from being counted
      // as a vessel fill with its red of 0x80.
      image.pixels[static_cast<std::size_t>(y * w + x)] = 0xFF000000u |
                                                          static_cast<std::uint32_t>((x / 3) & 63) << 16 |
                                                          static_cast<std::uint32_t>(y & 63) << 8 | 0x20u;
    }
  }
  return image;
}

bool IsOneOf(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

// Reads a surface in window coordinates, whatever its pixel ratio. It keeps a reference, so the
// surface must outlive it.
class Pixels {
 public:
  Pixels(const PixelSurface& s, int ratio) : s_(s), ratio_(ratio) {}
  std::uint32_t At(float x, float y) const {
    // Scaling comes before rounding down: at ratio 2, x = 5.5 reads column 11. Positions beyond
    // the edges are clamped to the nearest border pixel.
    return s_.At(std::clamp(static_cast<int>(std::floor(x * static_cast<float>(ratio_))), 0, s_.width - 1),
                 std::clamp(static_cast<int>(std::floor(y * static_cast<float>(ratio_))), 0, s_.height - 1)) &
           0xFFFFFFu;
  }

 private:
  const PixelSurface& s_;
  int ratio_;
};

// Draws each combination in full and samples a few places whose colour follows from the window's
// own layout: background, bare picture, a vessel, the probe head and a sample ring. Checks whose
// place is out of view or covered are skipped, and the counters make sure the main ones did run.
TEST(Renderer, PixelsOfEveryApproachSideModeAndRatio) {
  const graphics::DecodedImage picture = Gradient(640, 540);
  for (const std::string_view command : {"initt1", "side1", "view1", "view2", "view3", "view4"}) {
    for (const bool stereo : {false, true}) {
      for (const int ratio : {1, 2}) {
        SCOPED_TRACE(std::string(command) + (stereo ? " stereo" : " mono") + " ratio " +
                     std::to_string(ratio));
        InsonationWindow w = Opened(command, stereo);
        // Smaller than the size Opened() uses, so crop and layout have to be worked out anew. They
        // are read after this call.
        w.OnResized(480, 400, false);
        w.TakeRequests();
        InsonationRenderer r;
        r.SetSize(480, 400, ratio);
        r.FullRedraw(w, picture);
        const PixelSurface& s = r.Surface();
        ASSERT_EQ(s.width, 480 * ratio);
        const Pixels at(s, ratio);
        const CropOffsets crop = w.Crop();
        const ApproachLayout& layout = w.Layout();

        // Black below the picture, and the picture from the crop point on,
        // where the probe layer does not reach.
        const int pictureBottom = kControlBandHeight + 540 - crop.vertical;
        // With enough of the picture below the crop point it reaches the last row, and no black is
        // left to look at.
        if (pictureBottom < 399) {
          EXPECT_EQ(at.At(5.5f, 399.5f), 0u);
        }
        const auto underProbe = [&](int x, int y) {
          return x >= layout.saveUnder.left && x < layout.saveUnder.right && y >= layout.saveUnder.top &&
                 y < layout.saveUnder.bottom;
        };
        int sources = 0;
        for (const auto& [x, y] :
             {std::pair{2, 30}, std::pair{470, 30}, std::pair{2, 390}, std::pair{470, 300}}) {
          // A spot under the probe layer or below the picture does not show the bare picture. The
          // check on sources afterwards fails if all four spots drop out this way.
          if (underProbe(x, y) || y >= pictureBottom) continue;
          ++sources;
          const std::uint32_t source =
              picture.At(x + crop.horizontal, y - kControlBandHeight + crop.vertical) & 0xFFFFFFu;
          if (ratio == 1) {
            EXPECT_EQ(at.At(static_cast<float>(x), static_cast<float>(y)), source) << x << "," << y;
          } else {
            // Smoothly scaled: the green (row) channel within a step.
            EXPECT_NEAR(static_cast<double>((at.At(x + 0.25f, y + 0.25f) >> 8) & 255u),
                        static_cast<double>((source >> 8) & 255u), 1.0);
          }
        }
        EXPECT_GT(sources, 0);

        // A vessel's fill at a projected point away from the probe layer.
        DrawList probe, vessels;
        AppendProbeAndBeam(w, probe);
        AppendVessels(w, vessels);
        int probed = 0;
        for (const DrawPrimitive& p : vessels) {
          // One vessel point for each combination is enough, so the first that qualifies is
          // sampled and the rest are passed over.
          if (!p.filled || probed > 0) continue;
          const PixelRect& clip = layout.vesselArea;
          // The point must lie well inside both the vessel area and the 480 by 400 window, below
          // the control band, so that its fill is not cut off by the clip.
          if (p.x < static_cast<float>(clip.left + 10) ||
              p.x > static_cast<float>(std::min(clip.right, 480) - 10) ||
              p.y < static_cast<float>(std::max(clip.top, 24) + 8) ||
              p.y > static_cast<float>(std::min(clip.bottom, 400) - 8))
            continue;
          bool nearProbe = false;
          for (const DrawPrimitive& q : probe) {
            // Vessels in front of the sample volume are vessel colours too.
            if (q.role == ColourRole::kVesselFill || q.role == ColourRole::kVesselRing) continue;
            // The red eye's beam colours carry blue as well: keep clear of both eyes' images.
            const float reach =
                kOutlineRadius * q.scale + 2.0f + (std::fabs(q.w) + std::fabs(p.w)) * w.Parallax();
            nearProbe |= std::hypot(q.x - p.x, q.y - p.y) < reach;
          }
          if (nearProbe || std::fabs(p.w * w.Parallax()) > 20.0f) continue;
          ++probed;
          // Vessels later in the list may cover the sampled point, so one of several vessel
          // colours is accepted instead of exactly one.
          if (!stereo) {
            EXPECT_TRUE(IsOneOf(at.At(p.x, p.y), {0x800000, 0xD00000, 0xFF4000, 0x600000}))
                << std::hex << at.At(p.x, p.y);
          } else {
            // Red Left off: eye 0 (+w·f) is the cyan eye.
            const float shift = p.w * w.Parallax();
            EXPECT_TRUE(IsOneOf(at.At(p.x - shift, p.y) & kRedFilter, {0x800000, 0xD00000, 0x400000}))
                << std::hex << at.At(p.x - shift, p.y);
            EXPECT_TRUE(IsOneOf(at.At(p.x + shift, p.y) & kCyanFilter, {0x004040, 0x007070, 0x002020}))
                << std::hex << at.At(p.x + shift, p.y);
          }
        }
        if (probed == 0) {
          // Every point lies near the probe (the orbit): a vessel fill shows
          // somewhere all the same.
          int fill = 0;
          // In stereo the mask leaves the red channel, because the other eye may have put cyan on
          // the same pixel.
          for (const std::uint32_t v : s.pixels)
            fill += (v & (stereo ? kRedFilter : 0xFFFFFFu)) == 0x800000u ? 1 : 0;
          EXPECT_GT(fill, 20);
        }

        // The probe head at the move handle, when it lies in view.
        const ScreenPoint handle = w.MoveHandle();
        if (!stereo && handle.y > 30 && handle.y < 395 && handle.x > 5 && handle.x < 475) {
          EXPECT_TRUE(IsOneOf(at.At(handle.x, handle.y), {0x808080, 0xC0C0C0, 0x404040}))
              << std::hex << at.At(handle.x, handle.y);
        }
        // A sample-volume ring's colour on its ring, when it lies in view.
        for (const DrawPrimitive& p : probe) {
          // Takes the first sample ring that fits whole into the probe area and the window, then
          // stops. If none fits, nothing is checked here.
          if (p.role != ColourRole::kSampleRing || stereo) continue;
          const PixelRect& area = layout.probeArea;
          const float reach = 30.0f * p.scale + 1.0f;
          if (p.y - reach < static_cast<float>(std::max(area.top, 24)) ||
              p.y + reach > static_cast<float>(std::min(area.bottom, 400)) ||
              p.x - reach < static_cast<float>(area.left) ||
              p.x + reach > static_cast<float>(std::min(area.right, 480)))
            continue;
          int found = 0;
          // Steps of half a window pixel match one surface pixel at ratio 2, so a thin ring cannot
          // slip between the samples.
          for (float y = p.y - reach; y <= p.y + reach; y += 0.5f)
            for (float x = p.x - reach; x <= p.x + reach; x += 0.5f)
              found += at.At(x, y) == 0x00C0D0u ? 1 : 0;
          EXPECT_GT(found, 0);
          break;
        }
      }
    }
  }
}

// One renderer redraws its probe layer whenever the window asks during the drags, and a second one
// draws the end state from scratch. Traces of an old probe position, or a change that raised no
// request, show up as differing pixels.
TEST(Renderer, AfterDragsTheSurfaceEqualsAFullRedraw) {
  const graphics::DecodedImage picture = Gradient(640, 640);
  for (const std::string_view command : {"initt1", "side1", "view1", "view2", "view3", "view4"}) {
    for (const int ratio : {1, 2}) {
      SCOPED_TRACE(std::string(command) + " ratio " + std::to_string(ratio));
      InsonationWindow w = Opened(command);
      InsonationRenderer drawn;
      drawn.SetSize(640, 600, ratio);
      drawn.FullRedraw(w, picture);
      struct Drag {
        ProbeHandle handle;
        int dx, dy;
      };
      int dragged = 0;
      for (const Drag d : {Drag{ProbeHandle::kTilt, 30, -20}, Drag{ProbeHandle::kMove, -25, 15},
                           Drag{ProbeHandle::kTilt, -60, 50}, Drag{ProbeHandle::kMove, 400, -400}}) {
        // The handles are read anew for each drag, since the one before has moved the probe.
        const ScreenPoint from = d.handle == ProbeHandle::kTilt ? w.TiltHandle() : w.MoveHandle();
        const int x = static_cast<int>(from.x), y = static_cast<int>(from.y);
        if (w.BeginDrag(x, y) == DragMode::kNone) continue;
        ++dragged;
        for (int step = 1; step <= 4; ++step) {
          w.TakeReport();
          w.ClearReport();
          if (w.TakeRequests().drawProbe) drawn.RedrawProbeLayer(w);
          // The distance is covered in four steps of whole pixels: a dx of -25 is passed as -6,
          // -12, -18 and -25. Each position counts from the start of the drag, so the rounding
          // does not add up.
          w.DragTo(x + d.dx * step / 4, y + d.dy * step / 4);
          if (w.TakeRequests().drawProbe) drawn.RedrawProbeLayer(w);
        }
        w.EndDrag();
      }
      EXPECT_GE(dragged, 2);
      InsonationRenderer full;
      full.SetSize(640, 600, ratio);
      full.FullRedraw(w, picture);
      ASSERT_EQ(drawn.Surface().pixels.size(), full.Surface().pixels.size());
      // Differences are counted and reported once, as a check for each pixel could flood the log
      // with hundreds of thousands of failures.
      std::size_t differ = 0;
      for (std::size_t i = 0; i < full.Surface().pixels.size(); ++i)
        differ += drawn.Surface().pixels[i] != full.Surface().pixels[i] ? 1 : 0;
      EXPECT_EQ(differ, 0u);
    }
  }
}

// Spans stay inside the clip, wherever the primitive lies and however large.
TEST(Renderer, NothingIsDrawnOutsideTheClip) {
  PixelSurface s;
  s.Resize(40, 30);
  const CrossSectionOutline o = TraceCrossSection(1.0f, 0.3f);
  // The value serves as x and y alike in the filled call. NaN compares false with every bound, so
  // it takes a different way through the clipping than the huge numbers do.
  for (const float x : {-1e9f, -50.0f, 0.0f, 20.0f, 39.9f, 1e9f, std::nanf("")}) {
    for (const float scale : {0.01f, 0.8f, 50.0f, 1e6f}) {
      DrawCrossSection(s, o, x, x, scale, true, ColoursOf(ColourRole::kProbeHead, -1), false, 0u, 2,
                       {10, 10, 30, 20});
      DrawCrossSection(s, o, x, 15.0f, scale, false, ColoursOf(ColourRole::kProbeRing, -1), false, 0u, 1,
                       {10, 10, 30, 20});
    }
  }
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (x < 10 || x >= 30 || y < 10 || y >= 20) {
        // Opaque black is what Resize leaves behind, so any other value here means a span ran past
        // the clip.
        EXPECT_EQ(s.At(x, y), 0xFF000000u) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace sonavi::anatomy

namespace sonavi::anatomy {
namespace {

// A 24-bit bitmap file of one colour, its top left pixel white.
void WriteBitmap(const std::filesystem::path& file, int w, int h, std::uint32_t colour) {
  // Bitmap rows are padded to a multiple of four bytes: 7 pixels are 21 bytes and take 24, 9
  // pixels are 27 bytes and take 28.
  const int row = (w * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> b(54 + static_cast<std::size_t>(row) * static_cast<std::size_t>(h));
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    // Writes the low byte first, as the format demands, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  // The pixels start at byte 54, after a file header of 14 bytes and an info header of 40. Fields
  // not set here stay zero from the vector, which for the compression field means uncompressed.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  put32(34, static_cast<std::uint32_t>(row * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows are stored bottom-up.
      const std::uint32_t c = x == 0 && y == h - 1 ? 0xFFFFFFu : colour;
      const std::size_t at = 54 + static_cast<std::size_t>(y * row + x * 3);
      // The bytes go blue, green, red, so 0x336699 is stored as 99 66 33.
      b[at] = static_cast<std::uint8_t>(c);
      b[at + 1] = static_cast<std::uint8_t>(c >> 8);
      b[at + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  }
  std::FILE* f = std::fopen(file.string().c_str(), "wb");
  // A failed ASSERT leaves this helper but not the test that called it. It also needs a function
  // returning void, which is why the helper gives nothing back.
  ASSERT_NE(f, nullptr);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// Uses one source throughout, as the later steps depend on what it has read before. The files
// therefore have to be written, loaded and spoiled in this order.
TEST(PictureSource, EachFileSlotKeepsItsOwnPictureAndBadFilesShowBlack) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("sonavi_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  WriteBitmap(folder / "z_lat_l.bmp", 7, 5, 0x336699u);
  // Wider but lower than the left picture, so the stereo size has to mix the two: width 7 from one
  // and height 4 from the other.
  WriteBitmap(folder / "z_lat_r.bmp", 9, 4, 0x996633u);
  WriteBitmap(folder / "z_par_l.bmp", 2600, 2, 0x112233u);  // wider than any screen picture
  {
    std::FILE* f = std::fopen((folder / "z_orb_m.bmp").string().c_str(), "wb");
    std::fputs("not a bitmap", f);
    std::fclose(f);
  }
  FilePictureSource source(folder);
  // An odd size is laid out by its size; the right side is mirrored.
  PictureSizeResult size = source.LoadPicture(Approach::kTemporal, false, false, false);
  EXPECT_EQ(size.width, 7);
  EXPECT_EQ(size.height, 5);
  EXPECT_EQ(source.Picture().At(0, 0) & 0xFFFFFFu, 0xFFFFFFu);
  source.LoadPicture(Approach::kTemporal, true, false, false);
  // Column 6 is the last of 7, where the white pixel of column 0 ends up after mirroring.
  EXPECT_EQ(source.Picture().At(6, 0) & 0xFFFFFFu, 0xFFFFFFu);
  // Stereo: the smaller width and height of the pair.
  size = source.LoadPicture(Approach::kTemporal, false, true, true);
  EXPECT_EQ(size.width, 7);
  EXPECT_EQ(size.height, 4);
  // Oversized, unreadable and missing pictures: black at the default size,
  // never the head of another approach.
  for (const Approach a : {Approach::kTempPariet, Approach::kOrbital, Approach::kSuboccipital}) {
    size = source.LoadPicture(a, false, false, false);
    // A picture was loaded just before, so an empty one here shows that it was dropped. The size
    // still comes back as the default, which gives the layout something to work with.
    EXPECT_TRUE(source.Picture().Empty());
    EXPECT_EQ(size.width, kDefaultPictureWidth);
    EXPECT_EQ(size.height, kDefaultPictureHeight);
  }
  // A picture read before keeps serving when its file goes bad.
  {
    std::FILE* f = std::fopen((folder / "z_lat_l.bmp").string().c_str(), "wb");
    std::fputs("gone", f);
    std::fclose(f);
  }
  EXPECT_EQ(source.LoadPicture(Approach::kTemporal, false, false, false).width, 7);

  // The set-up asks the source, and the origin follows the picture's size.
  InsonationWindow w;
  // Set before Start, because the set-up already asks for a picture. The source is declared before
  // the window and so is destroyed after it.
  w.SetPictureSource(&source);
  w.Start(nullptr);
  w.OnResized(640, 600, false);
  w.Place(2, 300);
  // Half the picture's width is 3.5, so the origin lies at -52.5 before the crop is taken off.
  // Integer division would lose the half.
  EXPECT_FLOAT_EQ(w.Layout().x0, 7.0f / 2 - 56 - static_cast<float>(w.Crop().horizontal));
  std::filesystem::remove_all(folder);
}

// Writes a small bitmap under every name the approaches list, so a name that the source looks for
// but the table lacks would show as a missing picture or a wrong width.
TEST(PictureSource, EveryApproachFindsItsPicturesInBothModes) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("sonavi_all_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  for (const Approach a : {Approach::kTemporal, Approach::kTempPariet, Approach::kOrbital,
                           Approach::kSuboccipital, Approach::kExtracranial}) {
    const ApproachPictureNames names = PictureNamesOf(a);
    for (const std::string_view name : {names.mono, names.leftEye, names.rightEye})
      WriteBitmap(folder / std::string(name), 4, 3, 0x204060u);
  }
  FilePictureSource source(folder);
  // The second round asks for pictures that were read before, with all the other approaches loaded
  // in between, and must get the same answers.
  for (int round = 0; round < 2; ++round) {
    for (const Approach a : {Approach::kTemporal, Approach::kTempPariet, Approach::kOrbital,
                             Approach::kSuboccipital, Approach::kExtracranial}) {
      for (const bool stereo : {false, true}) {
        SCOPED_TRACE(std::string(ApproachName(a)) + (stereo ? " stereo" : " mono"));
        EXPECT_EQ(source.LoadPicture(a, false, stereo, false).width, 4);
        EXPECT_EQ(source.MissingCount(), 0);
      }
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sonavi::anatomy
