#pragma once

// What the 3D window draws, without a screen: the cross-section outline of a
// tube, the draw list of a full redraw and of the probe layer, the approach
// pictures (mono, or composed into an anaglyph), and span drawing into a
// plain 32-bit pixel surface that the window only shows. Spans are copied in
// mono; in stereo each eye's pass first masks (AND) that eye's channels and
// then merges (OR) its colour, so the two eye images overlap without erasing
// each other. Nothing is anti-aliased: the pixels are the same on every
// platform and the tests read them directly.
//
// [SECTION] cross-section outline
// [SECTION] draw list
// [SECTION] pictures
// [SECTION] pixel surface and span drawing
// [SECTION] the window's renderer

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "anatomy/insonation_geometry.h"
#include "anatomy/window_layout.h"
#include "graphics/bitmap_file.h"

namespace sonavi::anatomy {

class InsonationWindow;

// ---------------------------------------------------------------------------
// [SECTION] cross-section outline

inline constexpr int kOutlineSteps = 512;
inline constexpr int kMaxOutlineRows = 31;
inline constexpr float kOutlineRadius = 30.0f;

// The rows of an ellipse of semi-axes 30 and 30·|g| rotated by the azimuth:
// row k (0 .. n) runs from left[k] to right[k] at k pixels below the centre
// (before scaling); the upper half is its point-symmetric image.
struct CrossSectionOutline {
  int n = 0;
  std::array<float, kMaxOutlineRows + 1> left{};
  std::array<float, kMaxOutlineRows + 1> right{};
};

CrossSectionOutline TraceCrossSection(float elevation, float azimuth);

// ---------------------------------------------------------------------------
// [SECTION] draw list

enum class ColourRole {
  kVesselFill,
  kVesselRing,
  kProbeHead,
  kProbeBody,
  kProbeDark,  // sections 7 and 29
  kProbeRing,
  kDepthMark,
  kSampleRing,
};

enum class ClipKind {
  kVessels,  // the picture area (the foramen band for Suboccipital)
  kBeam,     // the probe area within the save-under
  kProbe,    // the save-under within the picture area
};

struct DrawPrimitive {
  float x = 0.0f, y = 0.0f;  // centre, client pixels
  float scale = 0.0f;
  float elevation = 0.0f, azimuth = 0.0f;
  ColourRole role = ColourRole::kVesselFill;
  bool filled = false;
  float w = 0.0f;  // depth coordinate, for the stereo shift
  ClipKind clip = ClipKind::kVessels;
  // For vessel primitives: which vessel and point it stands for.
  int vessel = -1;
  int point = -1;
};

using DrawList = std::vector<DrawPrimitive>;

// The transtemporal, suboccipital and other sets' draw order, and whether a
// vessel is painted from its last point to its first.
std::span<const int> VesselDrawOrder(VesselSetKind kind, int count, std::array<int, kMaxVessels>& buffer);
bool VesselReversed(VesselSetKind kind, int vessel);

// Appends every vessel point of the window's set (fill, and a ring at every
// fourth point); with onlyInFront, only the points whose z lies above zAbove,
// clipped like the beam.
void AppendVessels(const InsonationWindow& window, DrawList& list, bool onlyInFront = false,
                   float zAbove = 0.0f);
// The beam's depth marks and sample-volume rings, the vessels in front of the
// sample volume, and the 32 sections of the probe.
void AppendProbeAndBeam(const InsonationWindow& window, DrawList& list);

// ---------------------------------------------------------------------------
// [SECTION] pictures

// Pictures above this are treated as missing.
inline constexpr int kMaxPictureWidth = 2560;
inline constexpr int kMaxPictureHeight = 2160;

struct ApproachPictureNames {
  std::string_view mono;
  std::string_view leftEye;
  std::string_view rightEye;
};
ApproachPictureNames PictureNamesOf(Approach a);

inline constexpr std::string_view kSaveUnderPictureName = "Z_RESTORE.BMP";

// Filter colours of the two eyes (0xRRGGBB).
inline constexpr std::uint32_t kRedFilter = 0xFF0000u;
inline constexpr std::uint32_t kCyanFilter = 0x00FFFFu;

// The anaglyph of a stereo pair: a (the left eye's picture, the right eye's
// on the right side) keeps the channels of the left eye's filter, b the
// other's, at the smaller width and height, both mirrored on the right
// side. Either may be empty: the other serves both eyes.
graphics::DecodedImage ComposeAnaglyph(const graphics::DecodedImage& leftEye,
                                       const graphics::DecodedImage& rightEye, bool right, bool redLeft);
// The same pair through least-squares anaglyph matrices: each eye sees a
// luminance-matched image, kinder to skin tones than the plain split.
graphics::DecodedImage ComposeAnaglyphMatrices(const graphics::DecodedImage& leftEye,
                                               const graphics::DecodedImage& rightEye, bool right,
                                               bool redLeft);

// What set-up asks for an approach's picture: it loads and composes it and
// returns its size, so that the view origin follows the picture shown.
struct PictureSizeResult {
  int width = kDefaultPictureWidth;
  int height = kDefaultPictureHeight;
};
class InsonationPictureSource {
 public:
  virtual ~InsonationPictureSource() = default;
  virtual PictureSizeResult LoadPicture(Approach a, bool right, bool stereo, bool redLeft) = 0;
};

// The pictures of the image folder. Each file slot keeps its last good
// picture; a missing, unreadable or oversized file leaves that slot black.
class FilePictureSource : public InsonationPictureSource {
 public:
  // folder nullopt: the program's image folder.
  explicit FilePictureSource(std::optional<std::filesystem::path> folder = std::nullopt)
      : folder_(std::move(folder)) {}
  PictureSizeResult LoadPicture(Approach a, bool right, bool stereo, bool redLeft) override;
  void SetFolder(std::optional<std::filesystem::path> folder) {
    folder_ = std::move(folder);
    slots_ = {};
  }
  // The least-squares matrices in place of the plain channel split.
  void SetMatrices(bool on) { matrices_ = on; }
  const graphics::DecodedImage& Picture() const { return picture_; }
  const std::optional<std::filesystem::path>& Folder() const { return folder_; }
  // Files that could not be read at the last load.
  int MissingCount() const { return missing_; }

 private:
  const graphics::DecodedImage& Slot(std::string_view name);

  std::optional<std::filesystem::path> folder_;
  struct Slotted {
    std::string_view name;
    graphics::DecodedImage image;
    bool tried = false;
  };
  // One a file name: eleven pictures for the five approaches.
  std::array<Slotted, 11> slots_{};
  graphics::DecodedImage picture_;
  bool matrices_ = false;
  int missing_ = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] pixel surface and span drawing

// 0xFFRRGGBB pixels, top row first, in device pixels.
struct PixelSurface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  void Resize(int w, int h);
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct DeviceRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
};

// The per-pixel operation of one pass: p = (p AND mask) OR colour. Mono:
// mask 0 (copy); stereo: the mask pen of the eye, then its colour.
struct PixelOp {
  std::uint32_t mask = 0;
  std::uint32_t colour = 0;
};

struct RoleColours {
  std::uint32_t fill, highlight, shadow;
};
// Colour of a role in mono (index -1) or for colour index 0 (red) or 1 (cyan).
RoleColours ColoursOf(ColourRole role, int colourIndex);
// The colour index of an eye: 0 red, 1 cyan.
inline int EyeColourIndex(int eye, bool redLeft) {
  return redLeft ? eye : eye ^ 1;
}

// Draws one primitive at a horizontal offset (client pixels), at ratio
// device pixels per client pixel, inside clip (device pixels).
void DrawCrossSection(PixelSurface& surface, const CrossSectionOutline& outline, float x, float y,
                      float scale, bool filled, RoleColours colours, bool swapEdges, std::uint32_t mask,
                      int ratio, DeviceRect clip);

// ---------------------------------------------------------------------------
// [SECTION] the window's renderer

// Holds the client-area surface and the save-under, and draws the window's
// state into them: a full redraw (picture, black below, vessels, save-under,
// probe layer) or the probe layer alone (save-under back, beam, vessels in
// front, probe).
class InsonationRenderer {
 public:
  // Sizes the surface for a client area of w x h at the device ratio (1 or
  // 2); a change rebuilds it.
  void SetSize(int clientWidth, int clientHeight, int ratio);
  void FullRedraw(const InsonationWindow& window, const graphics::DecodedImage& picture);
  void RedrawProbeLayer(const InsonationWindow& window);
  // The save-under copied back alone (what the probe layer starts with).
  void RestoreSaveUnder();

  const PixelSurface& Surface() const { return surface_; }
  int Ratio() const { return ratio_; }

 private:
  void DrawList_(const InsonationWindow& window, const DrawList& list);
  DeviceRect ToDevice(const PixelRect& r) const;

  PixelSurface surface_;
  std::vector<std::uint32_t> saveUnder_;
  DeviceRect saveRect_;
  DeviceRect beamClip_, probeClip_, vesselClip_;
  bool saved_ = false;
  int clientWidth_ = 0, clientHeight_ = 0;
  int ratio_ = 1;
  DrawList list_;
};

}  // namespace sonavi::anatomy
