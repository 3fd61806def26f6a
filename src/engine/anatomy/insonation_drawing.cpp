/*
 * Turns the insonation window's state into pixels in a plain 32-bit surface. Tubes are reduced to
 * stacks of ellipse outlines: AppendVessels and AppendProbeAndBeam queue one primitive per
 * section, and DrawList_ traces each outline and paints it as spans or lines. Nothing sorts by
 * depth, so the order of appending alone decides what covers what. A full redraw paints picture
 * and vessels, copies part of the surface into the save-under and then adds the probe layer; later
 * probe moves restore that copy and repaint only the layer. SetSize and then FullRedraw must
 * therefore run before RedrawProbeLayer has any effect. The approach picture is loaded, and in
 * stereo composed from two files, separately from the drawing.
 */
#include "anatomy/insonation_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "anatomy/insonation_window.h"

// [SECTION] cross-section outline
// [SECTION] draw list
// [SECTION] pictures
// [SECTION] span drawing
// [SECTION] renderer

namespace sonavi::anatomy {

namespace {
constexpr float kPi = 3.14159265358979f;

// Floors to an int that is always representable: NaN gives 0 and huge values stop at 1e8 either
// way, since casting such floats directly would be undefined.
int Floor(float v) {
  if (!(v == v)) return 0;  // NaN
  const float c = std::clamp(v, -1.0e8f, 1.0e8f);
  return static_cast<int>(std::floor(c));
}
}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] cross-section outline

CrossSectionOutline TraceCrossSection(float elevation, float azimuth) {
  // The sine of the elevation is the ratio of the ellipse's axes: 1 gives a circle of radius 30,
  // and the limit below keeps the short axis at 3 or more.
  float g = std::sin(elevation);
  // A tube seen end-on is still drawn a tenth as thick.
  if (std::fabs(g) < 0.1f) g = g < 0.0f ? -0.1f : 0.1f;
  const float sh = std::sin(azimuth), ch = std::cos(azimuth);
  std::array<float, kOutlineSteps> v{}, u{};
  float c = kOutlineRadius, s = 0.0f;
  // Walks round the circle by a recurrence instead of calling sin and cos at each step. One step
  // is about 0.02 radians, so a full turn takes about 314 steps. The order of the two updates
  // matters: s must use the new c, or the radius would grow with every step.
  for (int i = 0; i < kOutlineSteps; ++i) {
    v[static_cast<std::size_t>(i)] = sh * g * s + ch * c;
    u[static_cast<std::size_t>(i)] = ch * g * s - sh * c;
    c -= 0.02f * s;
    s += 0.02f * c;
  }
  // The lowest point within one full turn (steps 99 .. 413).
  int top = 99;
  // Positive v points down the screen. Starting at 99 and stopping at 413 leaves about 98 steps on
  // either side, more than the quarter turn (about 79 steps) that the walks below need to come
  // down to level 0, so both ends are found inside the table.
  for (int i = 99; i <= 413; ++i) {
    if (v[static_cast<std::size_t>(i)] > v[static_cast<std::size_t>(top)]) top = i;
  }
  CrossSectionOutline out;
  // The row count follows the rotated height. At azimuth 0 it is close to 30; at a quarter turn
  // with g at 0.1 the height is about 3, so only about three rows remain on each side of the
  // centre.
  out.n = std::clamp(static_cast<int>(v[static_cast<std::size_t>(top)]), 0, kMaxOutlineRows);
  for (int k = 0; k <= out.n; ++k) {
    const float level = static_cast<float>(k);
    // From the lowest point, a walks forwards and b backwards until the outline has risen to row
    // k. The step found is used as it is, without interpolation.
    int a = top, b = top;
    while (a < kOutlineSteps - 1 && v[static_cast<std::size_t>(a)] > level) ++a;
    while (b > 0 && v[static_cast<std::size_t>(b)] > level) --b;
    const float ua = u[static_cast<std::size_t>(a)], ub = u[static_cast<std::size_t>(b)];
    // Which of the two walks ends on the left depends on the azimuth and on the sign of g, so the
    // ends are sorted here.
    out.left[static_cast<std::size_t>(k)] = std::min(ua, ub);
    out.right[static_cast<std::size_t>(k)] = std::max(ua, ub);
  }
  return out;
}

// ---------------------------------------------------------------------------
// [SECTION] draw list

namespace {
// Painting order of the vessel indices: a later entry covers an earlier one where they overlap on
// screen.
constexpr std::array<int, 16> kTranstemporalOrder = {2, 8, 9, 7, 0, 1, 15, 3, 4, 5, 13, 10, 14, 11, 12, 16};
constexpr std::array<int, 9> kSuboccipitalOrder = {6, 5, 4, 3, 2, 1, 0, 7, 8};

// Elevation of a fill: pushed out to at least 0.6 in magnitude.
float FillElevation(float e) {
  // Keeps fills plump: sin(0.6) is about 0.56, so a fill whose elevation was raised here is at
  // least half as thick as it is long. An elevation of 0.2 becomes 0.6 and -0.2 becomes -0.6; the
  // ring at the same point keeps its true elevation.
  if (e >= 0.6f || e <= -0.6f) return e;
  return e < 0.0f ? -0.6f : 0.6f;
}
}  // namespace

// The two fixed orders ignore count, so a caller must skip indices the set does not have. For
// other kinds the returned span points into buffer, which has to outlive it.
std::span<const int> VesselDrawOrder(VesselSetKind kind, int count, std::array<int, kMaxVessels>& buffer) {
  count = std::clamp(count, 0, kMaxVessels);
  if (kind == VesselSetKind::kTranstemporal) return {kTranstemporalOrder.data(), kTranstemporalOrder.size()};
  if (kind == VesselSetKind::kSuboccipital) return {kSuboccipitalOrder.data(), kSuboccipitalOrder.size()};
  for (int i = 0; i < count; ++i) buffer[static_cast<std::size_t>(i)] = i;
  return {buffer.data(), static_cast<std::size_t>(count)};
}

// Reversal decides which end of a vessel lies on top: painted from last to first, the first point
// covers its neighbours.
bool VesselReversed(VesselSetKind kind, int vessel) {
  if (kind == VesselSetKind::kTranstemporal)
    return vessel == 2 || vessel == 7 || vessel == 10 || vessel == 13 || vessel == 15;
  if (kind == VesselSetKind::kSuboccipital) return vessel >= 2 && vessel <= 6;
  return false;
}

// Serves both layers. In a full redraw it paints the vessels under everything else; with
// onlyInFront it repeats the nearer points over the beam. Those repeats belong to the probe layer
// and take the beam's clip, which lies inside the save-under, so the next restore removes them
// again.
void AppendVessels(const InsonationWindow& window, DrawList& list, bool onlyInFront, float zAbove) {
  const InsonationState& s = window.State();
  const VesselSet& set = s.vessels;
  std::array<int, kMaxVessels> buffer{};
  const ClipKind clip = onlyInFront ? ClipKind::kBeam : ClipKind::kVessels;
  for (const int index : VesselDrawOrder(set.kind, set.count, buffer)) {
    // The fixed orders can name more vessels than the set holds.
    if (index < 0 || index >= set.count) continue;
    const VesselPolyline& v = set.vessels[static_cast<std::size_t>(index)];
    const bool reversed = VesselReversed(set.kind, index);
    for (int i = 0; i < v.count; ++i) {
      // k remains the point's own index even when painting backwards, so the rings stay at points
      // 3, 7, 11 and so on, and the primitive reports the true point.
      const int k = reversed ? v.count - 1 - i : i;
      const VesselPoint& p = v.points[static_cast<std::size_t>(k)];
      // Written as a negation so that a NaN z is skipped as well as one equal to zAbove.
      if (onlyInFront && !(p.z > zAbove)) continue;
      const ScreenPoint at = window.Project(p.x, p.y, p.z);
      const float w = window.DepthCoordinate(p.x, p.y, p.z);
      // Mirroring left and right turns an angle h into pi - h, which flips its cosine and keeps
      // its sine.
      const float h = s.right ? kPi - p.h : p.h;
      list.push_back(
          {at.x, at.y, p.r, FillElevation(p.e), h, ColourRole::kVesselFill, true, w, clip, index, k});
      if (k % 4 == 3)
        list.push_back({at.x, at.y, p.r, p.e, h, ColourRole::kVesselRing, false, w, clip, index, k});
    }
  }
}

void AppendProbeAndBeam(const InsonationWindow& window, DrawList& list) {
  const InsonationState& s = window.State();
  const ScreenPoint step = window.BeamScreenStep();
  // The outline's orientation from the unmirrored step.
  const float bx = s.beamX * std::cos(s.view.alpha) + s.beamZ * std::sin(s.view.alpha);
  const float by = s.beamY * std::cos(s.view.beta) + s.beamZ * std::sin(s.view.beta);
  // A projected step of length 3 counts as a tube seen side-on and length 0 as one seen end-on. A
  // length of 1.5 gives acos(0.5), about 1.05, and so an ellipse 0.87 as thick as it is long. The
  // cap keeps acos inside its domain when the ratio reaches or passes 1.
  const float elevation = std::acos(std::min(std::sqrt(bx * bx + by * by) / 3.0f, 0.9999f));
  float azimuth = std::atan2(by, bx);
  if (s.right) azimuth = kPi - azimuth;

  // The skin point in the model; beam step j lies j beam steps inwards, probe
  // section k k steps outwards.
  const float yOffset = s.approach == Approach::kExtracranial ? 210.0f : 0.0f;
  // The extracranial offset enters only the depth coordinate used for the stereo shift; positions
  // on screen start from probeScreen.
  const float mx = s.probe.px, my = s.probe.py + yOffset, mz = s.skinDepth;
  const auto depthAt = [&](float k) {
    return window.DepthCoordinate(mx + k * s.beamX, my + k * s.beamY, mz + k * s.beamZ);
  };
  const ScreenPoint skin = s.probeScreen;

  // The sample depth expressed in beam steps: a depth of 500 gives about 49.95.
  const float at = static_cast<float>(s.probe.depth) / 10.01f;
  float w = 0.8f;
  for (int j = 0; j < 100; ++j) {
    // The beam narrows from 0.8 to 0.25 over the first 37 steps, holds that width, and widens from
    // step 56 to about 0.47 at step 99.
    if (j < 50) w = std::max(w - 0.015f, 0.25f);
    if (j > 55) w += 0.005f;
    const float x = skin.x - static_cast<float>(j) * step.x;
    const float y = skin.y - static_cast<float>(j) * step.y;
    const float d = depthAt(-static_cast<float>(j));
    if (j % 10 == 0)
      list.push_back({x, y, w, elevation, azimuth, ColourRole::kDepthMark, false, d, ClipKind::kBeam});
    const float q = std::fabs(at - static_cast<float>(j));
    // The rings trace an ellipsoid round the sample depth. The second test limits q to about 2.89
    // and keeps the root's argument from going negative. With the sample at 49.95, steps 48 to 52
    // get rings, the one at step 50 almost at full width and those at the ends clearly smaller.
    if (q <= 3.0f && 0.12f * q * q <= 1.0f) {
      list.push_back({x, y, w * std::sqrt(1.0f - 0.12f * q * q), elevation, azimuth, ColourRole::kSampleRing,
                      false, d, ClipKind::kBeam});
    }
  }

  // Vessels in front of the sample volume cover the beam.
  if (s.sample.z < 180.0f) AppendVessels(window, list, true, s.sample.z);

  // Both tables are read in parallel: section kRingSections[r] gets a ring of scale
  // kRingScales[r]. An entry added to one needs its partner in the other.
  constexpr std::array<int, 10> kRingSections = {0, 1, 7, 8, 9, 10, 11, 29, 30, 31};
  constexpr std::array<float, 10> kRingScales = {0.8f, 0.8f, 0.8f,  0.7f,  0.6f,
                                                 0.5f, 0.4f, 0.38f, 0.36f, 0.24f};
  // The probe comes after the beam and the vessels in front, so it covers both, and each section
  // covers the one nearer the skin. Sections 8, 9, 30 and 31 have no fill and show as rings only.
  for (int k = 0; k < 32; ++k) {
    const float x = skin.x + static_cast<float>(k) * step.x;
    const float y = skin.y + static_cast<float>(k) * step.y;
    const float d = depthAt(static_cast<float>(k));
    if (k <= 7) {
      list.push_back({x, y, 0.8f, elevation, azimuth,
                      k == 7 ? ColourRole::kProbeDark : ColourRole::kProbeHead, true, d, ClipKind::kProbe});
    } else if (k >= 10 && k <= 29) {
      list.push_back({x, y, 0.4f, elevation, azimuth,
                      k == 29 ? ColourRole::kProbeDark : ColourRole::kProbeBody, true, d, ClipKind::kProbe});
    }
    // Runs after the section's fill so that the ring stays visible on it.
    for (std::size_t r = 0; r < kRingSections.size(); ++r) {
      if (kRingSections[r] == k)
        list.push_back(
            {x, y, kRingScales[r], elevation, azimuth, ColourRole::kProbeRing, false, d, ClipKind::kProbe});
    }
  }
}

// ---------------------------------------------------------------------------
// [SECTION] pictures

ApproachPictureNames PictureNamesOf(Approach a) {
  // The names are string literals, which lets the picture slots keep them as views. They come to
  // eleven distinct files, one for each slot; a further name would find no slot free and show
  // black.
  switch (a) {
    case Approach::kTemporal:
      return {"z_lat_l.bmp", "z_lat_l.bmp", "z_lat_r.bmp"};
    case Approach::kTempPariet:
      return {"z_par_l.bmp", "z_par_l.bmp", "z_par_r.bmp"};
    case Approach::kOrbital:
      return {"z_orb_m.bmp", "z_orb_l.bmp", "z_orb_r.bmp"};
    case Approach::kSuboccipital:
      return {"z_sub_r.bmp", "z_sub_l.bmp", "z_sub_r.bmp"};
    case Approach::kExtracranial:
      return {"z_ext_r.bmp", "z_ext_l.bmp", "z_ext_r.bmp"};
  }
  return {};
}

namespace {
// Keeps the top left corner. w and h must not exceed the image's size, or the copy would read
// beyond its rows; ComposePair ensures this by passing the smaller of both sizes.
graphics::DecodedImage CropTo(const graphics::DecodedImage& image, int w, int h) {
  graphics::DecodedImage out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, w,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
  return out;
}

template <typename Combine>
graphics::DecodedImage ComposePair(const graphics::DecodedImage& leftEye,
                                   const graphics::DecodedImage& rightEye, bool right, Combine combine) {
  // One eye missing: the other serves both.
  const graphics::DecodedImage& l = leftEye.Empty() ? rightEye : leftEye;
  const graphics::DecodedImage& r = rightEye.Empty() ? leftEye : rightEye;
  // Still empty after the substitution above means that both eyes are missing; the empty result
  // tells LoadPicture to report the default size.
  if (l.Empty()) return {};
  // On the right side the head is mirrored, which swaps the eyes' pictures.
  const graphics::DecodedImage& a = right ? r : l;
  const graphics::DecodedImage& b = right ? l : r;
  // Cropping precedes mirroring. For widths 640 and 600 both pictures keep their first 600
  // columns, and only then are they flipped, so the two stay aligned column by column.
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  graphics::DecodedImage ca = CropTo(a, w, h), cb = CropTo(b, w, h);
  if (right) {
    graphics::MirrorImage(ca);
    graphics::MirrorImage(cb);
  }
  for (std::size_t i = 0; i < ca.pixels.size(); ++i) ca.pixels[i] = combine(ca.pixels[i], cb.pixels[i]);
  return ca;
}
}  // namespace

graphics::DecodedImage ComposeAnaglyph(const graphics::DecodedImage& leftEye,
                                       const graphics::DecodedImage& rightEye, bool right, bool redLeft) {
  // The filters cover separate channels, so the two parts merge without mixing. With red left, a =
  // 0xFF123456 and b = 0xFFABCDEF give 0xFF12CDEF.
  const std::uint32_t aTile = redLeft ? kRedFilter : kCyanFilter;
  const std::uint32_t bTile = redLeft ? kCyanFilter : kRedFilter;
  return ComposePair(leftEye, rightEye, right, [aTile, bTile](std::uint32_t a, std::uint32_t b) {
    return 0xFF000000u | (a & aTile) | (b & bTile);
  });
}

graphics::DecodedImage ComposeAnaglyphMatrices(const graphics::DecodedImage& leftEye,
                                               const graphics::DecodedImage& rightEye, bool right,
                                               bool redLeft) {
  // Least-squares projections of each eye's colour onto what the red and the
  // cyan filter pass, fitted over the display primaries (after Dubois); the
  // red eye sees a luminance mix instead of the bright red channel alone.
  constexpr float kRedEye[3][3] = {
      {0.456f, 0.500f, 0.176f}, {-0.040f, -0.038f, -0.016f}, {-0.015f, -0.021f, -0.005f}};
  // A row is an output channel, a column an input channel. Matching rows of both matrices add up
  // to about 1, so white in both eyes stays white: for red, 1.132 - 0.133 = 0.999, which rounds to
  // 255. Changing one matrix alone would tint neutral greys.
  constexpr float kCyanEye[3][3] = {
      {-0.043f, -0.088f, -0.002f}, {0.378f, 0.734f, -0.018f}, {-0.072f, -0.113f, 1.226f}};
  const auto apply = [](const float(&m)[3][3], std::uint32_t p, float(&out)[3]) {
    // Linear light from 8-bit values (a square is close enough here).
    const float c[3] = {static_cast<float>((p >> 16) & 255u) / 255.0f,
                        static_cast<float>((p >> 8) & 255u) / 255.0f, static_cast<float>(p & 255u) / 255.0f};
    const float lin[3] = {c[0] * c[0], c[1] * c[1], c[2] * c[2]};
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2];
  };
  return ComposePair(leftEye, rightEye, right, [&](std::uint32_t a, std::uint32_t b) {
    float ra[3], rb[3];
    // a is the left eye's picture: red when Red Left is on.
    apply(redLeft ? kRedEye : kCyanEye, a, ra);
    apply(redLeft ? kCyanEye : kRedEye, b, rb);
    std::uint32_t out = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
      // The square root undoes the squaring in apply. The clamp must come first, because negative
      // matrix entries can push a sum below 0 and bright colours can push it above 1.
      const float v = std::sqrt(std::clamp(ra[i] + rb[i], 0.0f, 1.0f));
      out |= static_cast<std::uint32_t>(std::lround(v * 255.0f)) << (16 - 8 * i);
    }
    return out;
  });
}

// Finds the slot of a name or claims the first unused one, then reads the file again on each call,
// so a changed file is picked up at the next load. Slots fill from the front, so meeting an empty
// name means that the name has no slot yet.
const graphics::DecodedImage& FilePictureSource::Slot(std::string_view name) {
  Slotted* slot = nullptr;
  for (Slotted& s : slots_) {
    if (s.name == name || s.name.empty()) {
      slot = &s;
      break;
    }
  }
  // Static, because the function returns a reference that must remain valid after the call.
  static const graphics::DecodedImage kNone;
  if (slot == nullptr) return kNone;
  slot->name = name;
  graphics::PictureSlot loaded;
  // The pixel count is checked against width times height because cropping and drawing later
  // compute row addresses from the width alone.
  const bool good = graphics::LoadBitmapFile(folder_, name, loaded) != 0 &&
                    loaded.width <= kMaxPictureWidth && loaded.height <= kMaxPictureHeight &&
                    !loaded.image.Empty() &&
                    loaded.image.pixels.size() == static_cast<std::size_t>(loaded.image.width) *
                                                      static_cast<std::size_t>(loaded.image.height);
  if (good) {
    slot->image = std::move(loaded.image);
  } else {
    // Missing, unreadable or oversized: a picture this slot read before
    // keeps serving; on first sight the slot stays black.
    if (!slot->tried) slot->image = {};
    // Counts the failed read even when an older picture is served in its place.
    ++missing_;
  }
  slot->tried = true;
  return slot->image;
}

PictureSizeResult FilePictureSource::LoadPicture(Approach a, bool right, bool stereo, bool redLeft) {
  // Restarts the count, so MissingCount covers this load only: at most 1 in mono and 2 in stereo.
  missing_ = 0;
  const ApproachPictureNames names = PictureNamesOf(a);
  if (stereo) {
    // Both references can be held together: the slots are a fixed array, and the two eyes' names
    // differ for each approach, so the second read does not disturb the first picture.
    const graphics::DecodedImage& l = Slot(names.leftEye);
    const graphics::DecodedImage& r = Slot(names.rightEye);
    picture_ =
        matrices_ ? ComposeAnaglyphMatrices(l, r, right, redLeft) : ComposeAnaglyph(l, r, right, redLeft);
  } else {
    // A copy, so that mirroring for the right side leaves the picture kept in the slot unmirrored.
    picture_ = Slot(names.mono);
    if (right) graphics::MirrorImage(picture_);
  }
  // A missing picture shows black, laid out at the default size.
  if (picture_.Empty()) return {};
  return {picture_.width, picture_.height};
}

// ---------------------------------------------------------------------------
// [SECTION] span drawing

void PixelSurface::Resize(int w, int h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  // Opaque black. The old contents are dropped even when the size stays the same.
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
}

RoleColours ColoursOf(ColourRole role, int colourIndex) {
  // Colours are held without alpha, which Span adds. In the vessel and probe rows the red entries
  // use only the red channel and the cyan entries only green and blue, so each eye's pass leaves
  // the other eye's channels as they were. Ring and mark rows repeat one colour because outlines
  // read only the fill.
  struct Row {
    RoleColours mono, red, cyan;
  };
  // Fill, highlight, shadow; rings use the fill.
  constexpr Row kVesselFill = {
      {0x800000, 0xFF4000, 0x600000}, {0x800000, 0xD00000, 0x400000}, {0x004040, 0x007070, 0x002020}};
  constexpr Row kVesselRing = {
      {0xD00000, 0xD00000, 0xD00000}, {0xD00000, 0xD00000, 0xD00000}, {0x007070, 0x007070, 0x007070}};
  constexpr Row kProbeHead = {
      {0x808080, 0xC0C0C0, 0x404040}, {0x900000, 0xF00000, 0x400000}, {0x007070, 0x00A0A0, 0x002020}};
  constexpr Row kProbeBody = {
      {0x404040, 0xC0C0C0, 0x404040}, {0x600000, 0xF00000, 0x400000}, {0x004040, 0x00A0A0, 0x002020}};
  constexpr Row kProbeDark = {
      {0x404040, 0xC0C0C0, 0x404040}, {0x400000, 0xF00000, 0x400000}, {0x002020, 0x00A0A0, 0x002020}};
  constexpr Row kProbeRing = {
      {0xC0C0C0, 0xC0C0C0, 0xC0C0C0}, {0xF00000, 0xF00000, 0xF00000}, {0x00A0A0, 0x00A0A0, 0x00A0A0}};
  constexpr Row kDepthMark = {
      {0x006080, 0x006080, 0x006080}, {0xA00060, 0xA00060, 0xA00060}, {0x006080, 0x006080, 0x006080}};
  constexpr Row kSampleRing = {
      {0x00C0D0, 0x00C0D0, 0x00C0D0}, {0xFF0040, 0xFF0040, 0xFF0040}, {0x00C0D0, 0x00C0D0, 0x00C0D0}};
  const Row* row = &kVesselFill;
  switch (role) {
    case ColourRole::kVesselFill:
      break;
    case ColourRole::kVesselRing:
      row = &kVesselRing;
      break;
    case ColourRole::kProbeHead:
      row = &kProbeHead;
      break;
    case ColourRole::kProbeBody:
      row = &kProbeBody;
      break;
    case ColourRole::kProbeDark:
      row = &kProbeDark;
      break;
    case ColourRole::kProbeRing:
      row = &kProbeRing;
      break;
    case ColourRole::kDepthMark:
      row = &kDepthMark;
      break;
    case ColourRole::kSampleRing:
      row = &kSampleRing;
      break;
  }
  return colourIndex < 0 ? row->mono : colourIndex == 0 ? row->red : row->cyan;
}

namespace {

// Rectangles that do not overlap give an inverted result rather than a normalised one;
// DeviceRect::Empty recognises it.
DeviceRect Intersect(DeviceRect a, DeviceRect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Paints a block with exclusive ends y1 and x1. The clip must already lie within the surface,
// since there is no other bounds check before the writes. Mask 0 replaces the pixel. In a cyan
// pass, 0xFF800000 with mask 0xFFFF0000 and colour 0x004040 becomes 0xFF804040, keeping the red
// eye's part.
void Span(PixelSurface& s, int y0, int y1, int x0, int x1, std::uint32_t mask, std::uint32_t colour,
          const DeviceRect& clip) {
  y0 = std::max(y0, clip.top);
  y1 = std::min(y1, clip.bottom);
  x0 = std::max(x0, clip.left);
  x1 = std::min(x1, clip.right);
  if (x1 <= x0) return;
  const std::uint32_t c = colour | 0xFF000000u;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = s.pixels.data() + static_cast<std::ptrdiff_t>(y) * s.width;
    for (int x = x0; x < x1; ++x) row[x] = (row[x] & mask) | c;
  }
}

// A 1-pixel line (ratio x ratio device pixels a step), both ends drawn.
void Line(PixelSurface& s, float ax, float ay, float bx, float by, int ratio, std::uint32_t mask,
          std::uint32_t colour, const DeviceRect& clip) {
  // The walk runs in client pixels and only the painted blocks are scaled, so a line looks equally
  // thick at each ratio.
  int x0 = Floor(ax), y0 = Floor(ay), x1 = Floor(bx), y1 = Floor(by);
  // Far off the surface: nothing to draw, and the walk stays short.
  if (std::max(std::abs(x0), std::abs(x1)) > 100000 || std::max(std::abs(y0), std::abs(y1)) > 100000) return;
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Span(s, y0 * ratio, y0 * ratio + ratio, x0 * ratio, x0 * ratio + ratio, mask, colour, clip);
    if (x0 == x1 && y0 == y1) break;
    // Both tests must use the same doubled error, taken before either changes err; when both pass,
    // the step is diagonal. From (0,0) to (3,1) the walk visits (0,0), (1,0), (2,1) and (3,1).
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace

// Paints one tube section from the stored lower half of the outline, obtaining the upper half by
// point symmetry: row k above the centre runs from -right[k] to -left[k]. Position and scale are
// in client pixels, the clip in device pixels.
void DrawCrossSection(PixelSurface& surface, const CrossSectionOutline& o, float x, float y, float scale,
                      bool filled, RoleColours colours, bool swapEdges, std::uint32_t mask, int ratio,
                      DeviceRect clip) {
  // Limits the caller's clip to the surface, which is the bound Span relies on.
  clip = Intersect(clip, {0, 0, surface.width, surface.height});
  // The negated comparison also rejects a NaN scale.
  if (clip.Empty() || !(scale > 0.0f) || scale > 1000.0f) return;
  const float r = static_cast<float>(ratio);
  if (!filled) {
    // The row ends joined into one closed line, in client pixels.
    const auto point = [&](int k, bool useRight, bool upper) {
      const float u = useRight ? o.right[static_cast<std::size_t>(k)] : o.left[static_cast<std::size_t>(k)];
      return upper ? std::array<float, 2>{x - scale * u, y - scale * static_cast<float>(k)}
                   : std::array<float, 2>{x + scale * u, y + scale * static_cast<float>(k)};
    };
    // The path starts at the right end of the centre row, goes down the right side and up the
    // left, then over the point-symmetric upper half back to the start. Changing the order of the
    // four loops would draw lines across the ellipse.
    std::array<float, 2> prev = point(0, true, false);
    const auto to = [&](std::array<float, 2> next) {
      Line(surface, prev[0], prev[1], next[0], next[1], ratio, mask, colours.fill, clip);
      prev = next;
    };
    for (int k = 1; k <= o.n; ++k) to(point(k, true, false));
    for (int k = o.n; k >= 0; --k) to(point(k, false, false));
    for (int k = 0; k <= o.n; ++k) to(point(k, true, true));
    for (int k = o.n; k >= 0; --k) to(point(k, false, true));
    return;
  }
  const std::uint32_t top = swapEdges ? colours.shadow : colours.highlight;
  const std::uint32_t bottom = swapEdges ? colours.highlight : colours.shadow;
  // Device rows of row k, below and above the centre.
  const auto below = [&](int k) { return Floor(r * (y + scale * static_cast<float>(k))); };
  const auto above = [&](int k) { return Floor(r * (y - scale * static_cast<float>(k))); };
  // The edge colours go by device row and not by k. At small scales several rows share a line and
  // the later ones are skipped, so testing for k == n could lose the highlight or shadow.
  const int lastBelow = below(o.n), lastAbove = above(o.n);
  for (int k = 0; k <= o.n; ++k) {
    const int yb = below(k);
    // A row on the previous row's line adds nothing.
    if (k > 0 && yb == below(k - 1)) continue;
    // Looks ahead to the next row's line to close gaps. At ratio 2, y = 100 and scale 0.8, rows 1
    // and 2 start at device rows 201 and 203, so row 1 fills 201 and 202. The last row has no
    // successor and is one client pixel high.
    const int nextB = k < o.n ? below(k + 1) : yb + ratio;
    const int ya = above(k);
    const int nextA = k < o.n ? above(k + 1) : ya - ratio;
    const float lft = o.left[static_cast<std::size_t>(k)], rgt = o.right[static_cast<std::size_t>(k)];
    // Every device row down to the next row is filled, so a fill has no
    // gaps when its rows lie more than a device pixel apart.
    const int xb0 = Floor(r * (x + scale * lft)), xb1 = Floor(r * (x + scale * rgt + 1.0f));
    Span(surface, yb, std::max(yb + ratio, nextB), xb0, xb1, mask, yb == lastBelow ? bottom : colours.fill,
         clip);
    // The ends swap as well as change sign. The extra client pixel makes the right end inclusive,
    // so even a row of zero width shows.
    const int xa0 = Floor(r * (x - scale * rgt)), xa1 = Floor(r * (x - scale * lft + 1.0f));
    // Above the centre the block grows upwards and includes ya itself: at ratio 2 with ya = 200
    // and the next row at 198 it covers 199 and 200.
    Span(surface, std::min(ya - ratio, nextA) + 1, ya + 1, xa0, xa1, mask,
         ya == lastAbove ? top : colours.fill, clip);
  }
}

// ---------------------------------------------------------------------------
// [SECTION] renderer

void InsonationRenderer::SetSize(int clientWidth, int clientHeight, int ratio) {
  ratio = std::clamp(ratio, 1, 4);
  clientWidth = std::clamp(clientWidth, 0, 4096);
  clientHeight = std::clamp(clientHeight, 0, 4096);
  // An unchanged size keeps the drawn surface and the save-under, so calling this repeatedly costs
  // nothing once a surface exists.
  if (clientWidth == clientWidth_ && clientHeight == clientHeight_ && ratio == ratio_ &&
      !surface_.pixels.empty())
    return;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  ratio_ = ratio;
  surface_.Resize(clientWidth * ratio, clientHeight * ratio);
  // The stored copy belongs to the old size. Until the next FullRedraw the probe layer calls do
  // nothing.
  saved_ = false;
}

DeviceRect InsonationRenderer::ToDevice(const PixelRect& r) const {
  // Multiplies in 64 bits and clamps, so that extreme layout values cannot overflow an int before
  // the cut to the surface.
  const auto c = [this](int v) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(v) * ratio_, -1000000, 1000000));
  };
  return Intersect({c(r.left), c(r.top), c(r.right), c(r.bottom)}, {0, 0, surface_.width, surface_.height});
}

// Rebuilds everything from the window's state. The steps depend on one another: the clips must be
// set before any primitive is drawn, and the save-under must be taken after the vessels but before
// the probe and beam, or the restore would lose the former or smear the latter.
void InsonationRenderer::FullRedraw(const InsonationWindow& window, const graphics::DecodedImage& picture) {
  if (surface_.pixels.empty()) return;
  PixelSurface& s = surface_;
  // Clears first, so the control band and any area the picture does not reach are black.
  std::fill(s.pixels.begin(), s.pixels.end(), 0xFF000000u);
  const CropOffsets crop = window.Crop();
  const int band = kControlBandHeight * ratio_;
  // The picture from the crop point at (0, 24); at ratio 2 smoothly scaled.
  if (!picture.Empty()) {
    // What remains of the picture right of and below the crop point; the copy ends there or at the
    // surface's edge, whichever comes first.
    const int pw = picture.width - crop.horizontal, ph = picture.height - crop.vertical;
    const int w = std::min(s.width, pw * ratio_), h = std::min(s.height - band, ph * ratio_);
    for (int y = 0; y < h; ++y) {
      std::uint32_t* row = s.pixels.data() + static_cast<std::ptrdiff_t>(y + band) * s.width;
      if (ratio_ == 1) {
        const std::uint32_t* src = picture.pixels.data() +
                                   static_cast<std::ptrdiff_t>(y + crop.vertical) * picture.width +
                                   crop.horizontal;
        std::copy_n(src, w, row);
        continue;
      }
      // Bilinear, sampling at device pixel centres.
      const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(ratio_) - 0.5f;
      // At ratio 2, device rows 0, 1 and 2 sample at -0.25, 0.25 and 0.75. The first is held at
      // source row 0 with weight 0, and at the far edge y1 falls back to the last row, so no read
      // leaves the picture.
      const int y0 = std::clamp(Floor(fy), 0, ph - 1), y1 = std::min(y0 + 1, ph - 1);
      const float ty = std::clamp(fy - static_cast<float>(y0), 0.0f, 1.0f);
      const std::uint32_t* r0 = picture.pixels.data() +
                                static_cast<std::ptrdiff_t>(y0 + crop.vertical) * picture.width +
                                crop.horizontal;
      const std::uint32_t* r1 = picture.pixels.data() +
                                static_cast<std::ptrdiff_t>(y1 + crop.vertical) * picture.width +
                                crop.horizontal;
      for (int x = 0; x < w; ++x) {
        const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(ratio_) - 0.5f;
        const int x0 = std::clamp(Floor(fx), 0, pw - 1), x1 = std::min(x0 + 1, pw - 1);
        const float tx = std::clamp(fx - static_cast<float>(x0), 0.0f, 1.0f);
        std::uint32_t out = 0xFF000000u;
        // Blends blue, green and red in turn, each as a separate 8-bit value; blending the packed
        // pixel would carry between channels.
        for (int shift = 0; shift <= 16; shift += 8) {
          const auto ch = [shift](std::uint32_t p) { return static_cast<float>((p >> shift) & 255u); };
          const float top = ch(r0[x0]) + (ch(r0[x1]) - ch(r0[x0])) * tx;
          const float bot = ch(r1[x0]) + (ch(r1[x1]) - ch(r1[x0])) * tx;
          out |= static_cast<std::uint32_t>(std::lround(top + (bot - top) * ty)) << shift;
        }
        row[x] = out;
      }
    }
  }
  const ApproachLayout& layout = window.Layout();
  const PixelRect pictureArea{0, kControlBandHeight, clientWidth_, clientHeight_};
  vesselClip_ = Intersect(ToDevice(layout.vesselArea), ToDevice(pictureArea));
  // The beam and probe clips both lie within this rectangle. That is what lets RestoreSaveUnder
  // erase the whole probe layer; a wider clip would leave trails when the probe moves.
  saveRect_ = Intersect(ToDevice(layout.saveUnder), ToDevice(pictureArea));
  beamClip_ = Intersect(ToDevice(layout.probeArea), saveRect_);
  probeClip_ = saveRect_;

  list_.clear();
  AppendVessels(window, list_);
  DrawList_(window, list_);

  // The save-under: what the probe layer erases back to.
  saveUnder_.resize(static_cast<std::size_t>(std::max(0, saveRect_.right - saveRect_.left)) *
                    static_cast<std::size_t>(std::max(0, saveRect_.bottom - saveRect_.top)));
  const int sw = saveRect_.right - saveRect_.left;
  for (int y = saveRect_.top; y < saveRect_.bottom; ++y)
    std::copy_n(s.pixels.data() + static_cast<std::ptrdiff_t>(y) * s.width + saveRect_.left, sw,
                saveUnder_.data() + static_cast<std::ptrdiff_t>(y - saveRect_.top) * sw);
  // Has to be set before the next call, which returns at once without a valid save-under.
  saved_ = true;
  RedrawProbeLayer(window);
}

// Copies without using up the save-under, so one full redraw serves any number of probe layer
// redraws.
void InsonationRenderer::RestoreSaveUnder() {
  if (!saved_) return;
  const int sw = saveRect_.right - saveRect_.left;
  for (int y = saveRect_.top; y < saveRect_.bottom; ++y)
    std::copy_n(saveUnder_.data() + static_cast<std::ptrdiff_t>(y - saveRect_.top) * sw, sw,
                surface_.pixels.data() + static_cast<std::ptrdiff_t>(y) * surface_.width + saveRect_.left);
}

// Picture and vessels stay as the last full redraw left them, and so do the clips. A change that
// moves either needs FullRedraw.
void InsonationRenderer::RedrawProbeLayer(const InsonationWindow& window) {
  if (!saved_) return;
  RestoreSaveUnder();
  list_.clear();
  AppendProbeAndBeam(window, list_);
  DrawList_(window, list_);
}

// Paints in list order. The outline is traced once for each primitive and shared by both eyes,
// which differ only in horizontal shift, colours and mask.
void InsonationRenderer::DrawList_(const InsonationWindow& window, const DrawList& list) {
  const bool stereo = window.Stereo();
  const bool extracranial = window.State().vessels.kind == VesselSetKind::kExtracranial;
  const float f = window.Parallax();
  for (const DrawPrimitive& p : list) {
    const CrossSectionOutline outline = TraceCrossSection(p.elevation, p.azimuth);
    const DeviceRect clip = p.clip == ClipKind::kVessels ? vesselClip_
                            : p.clip == ClipKind::kBeam  ? beamClip_
                                                         : probeClip_;
    // Extracranial vessel fills get their highlight on the lower edge and their shadow on the
    // upper; probe fills keep the usual arrangement.
    const bool swap = extracranial && p.role == ColourRole::kVesselFill;
    if (!stereo) {
      DrawCrossSection(surface_, outline, p.x, p.y, p.scale, p.filled, ColoursOf(p.role, -1), swap, 0u,
                       ratio_, clip);
      continue;
    }
    // Eye 0 then eye 1, each masking its own channels first.
    for (int eye = 0; eye < 2; ++eye) {
      const int k = EyeColourIndex(eye, window.RedLeft());
      // Keeps the other eye's channels and clears this eye's: the red pass preserves green and
      // blue, the cyan pass preserves red. Each eye thus covers its own earlier primitives while
      // the two images overlap.
      const std::uint32_t mask = k == 0 ? kCyanFilter | 0xFF000000u : kRedFilter | 0xFF000000u;
      // The eyes move by equal amounts in opposite directions: w = 10 with a parallax of 0.5 gives
      // +5 and -5 client pixels. A primitive with w = 0 coincides in both images.
      const float shift = eye == 0 ? p.w * f : -p.w * f;
      DrawCrossSection(surface_, outline, p.x + shift, p.y, p.scale, p.filled, ColoursOf(p.role, k), swap,
                       mask, ratio_, clip);
    }
  }
}

}  // namespace sonavi::anatomy
