#pragma once

// The geometry of the anatomy picture (the Circle of Willis with the neck and
// arm arteries), in picture pixels on a 300 x 360 grid; the bitmap the asset
// generator draws from it is twice that size. One table serves both the
// anatomy display (hit tests) and the generator (drawing), so every hot spot,
// compression button, probe position and labelled point lies on the artery or
// acoustic window it names.
//
// The picture is a frontal view in the radiological convention: the
// patient's right arteries (odd codes) lie on the picture's left. The aortic
// arch is at the bottom, the Circle of Willis at the top. y grows downwards.
//
// [SECTION] Grid and basic types
// [SECTION] Vessel centre lines
// [SECTION] Hot spots, compression buttons, probe positions
// [SECTION] Labelled points
// [SECTION] Artery labels and outlines

#include <array>
#include <span>
#include <string_view>

namespace sonavi::anatomy {

// ---------------------------------------------------------------------------
// [SECTION] Grid and basic types

inline constexpr int kPictureWidth = 300;
inline constexpr int kPictureHeight = 360;
// Bitmap pixels per picture pixel in z_willis.bmp (600 x 720).
inline constexpr int kPictureBitmapScale = 2;

struct PicturePoint {
  float x = 0.0f;
  float y = 0.0f;
};

// One point of a centre line with the vessel's radius there (picture pixels).
struct CentreLinePoint {
  float x = 0.0f;
  float y = 0.0f;
  float r = 0.0f;
};

enum class PictureSide { kLeft, kRight, kMidline };

float Distance(PicturePoint a, PicturePoint b);

// ---------------------------------------------------------------------------
// [SECTION] Vessel centre lines

// Every artery segment the picture draws. Several of them together make one
// artery of the display (the vertebral artery is four pieces), and most of
// them are the picture's counterpart of one vessel of the 3D window (noted
// beside each).
enum class PictureVessel : int {
  kAorticArch,
  kBrachiocephalic,
  kSubclavianLeft,  // ESUB
  kSubclavianRight,
  kAxillaryLeft,  // EAXI
  kAxillaryRight,
  kCcaLeft,  // ECCA
  kCcaRight,
  kIcaBulbLeft,  // EICS: the carotid bulb and the ICA's first part
  kIcaBulbRight,
  kIcaCervicalLeft,  // EICB: the cervical ICA up to the skull base
  kIcaCervicalRight,
  kEcaLeft,  // EECA
  kEcaRight,
  kIcaPetrousLeft,  // EICI of the orbital set: petrous and cavernous ICA
  kIcaPetrousRight,
  kSiphonLeft,  // ICA of the orbital set
  kSiphonRight,
  kIcaTerminalLeft,  // ICA of the transtemporal set
  kIcaTerminalRight,
  kOphthalmicLeft,  // OPHTA
  kOphthalmicRight,
  kMcaLeft,  // MCA (and MCC seen from the other side): M1
  kMcaRight,
  kMcaDistalLeft,  // MCD
  kMcaDistalRight,
  kMcaUpperBranchLeft,  // MCa
  kMcaUpperBranchRight,
  kMcaLowerBranchLeft,  // MCb
  kMcaLowerBranchRight,
  kAcaLeft,  // ACA / ACID (ACCP / ACCD from the other side): A1 and the start of A2
  kAcaRight,
  kAcoa,
  kPcoaLeft,  // PCOA
  kPcoaRight,
  kP1Left,  // PCA (PCCP from the other side)
  kP1Right,
  kP2Left,  // PCID (PCCD from the other side)
  kP2Right,
  kBasilar,        // BASA
  kVertebralLeft,  // V1 and V2, from the subclavian to the axis
  kVertebralRight,
  kVertebralAtlasLeft,   // VAAL: the loop around the atlas
  kVertebralAtlasRight,  // VAAR
  kVertebralDuralLeft,   // VAEL: to the dura
  kVertebralDuralRight,  // VAER
  kVertebralIntraLeft,   // VACL: intracranial, to the confluence
  kVertebralIntraRight,  // VACR
  kPicaLeft,             // PICL
  kPicaRight,            // PICR
  kCount
};
inline constexpr int kPictureVesselCount = static_cast<int>(PictureVessel::kCount);

struct VesselCentreLine {
  PictureVessel vessel;
  std::string_view name;  // short anatomical name
  PictureSide side;
  // The code of the display's artery this piece belongs to (the hot-spot
  // and pathology-list code, drawn highlighted with it), or -1.
  int arteryCode;
  std::span<const CentreLinePoint> points;
};

const VesselCentreLine& CentreLine(PictureVessel vessel);
std::span<const VesselCentreLine> CentreLines();
// Length of the centre line in picture pixels.
float CentreLineLength(PictureVessel vessel);
// The point percent (0 .. 100, clamped) of the way along the centre line.
PicturePoint PointAlong(PictureVessel vessel, float percent);
float DistanceToCentreLine(PictureVessel vessel, PicturePoint p);
// The smallest distance from p to any centre line carrying arteryCode; a
// large value when none does.
float DistanceToArtery(int arteryCode, PicturePoint p);

// The AVM sites: the nidus is drawn as a tangle around the centre, in the
// MCA territory of its side.
struct AvmSite {
  int code;  // 68 left, 69 right
  PicturePoint centre;
  float radius;
};
std::span<const AvmSite, 2> AvmSites();

// ---------------------------------------------------------------------------
// [SECTION] Hot spots, compression buttons, probe positions

struct HotSpot {
  int x;
  int y;
  int code;
};
inline constexpr int kHotSpotCount = 22;
// A position belongs to the nearest hot spot closer than this.
inline constexpr int kHotSpotRadius = 20;
std::span<const HotSpot, kHotSpotCount> HotSpots();
// Index of the nearest hot spot closer than kHotSpotRadius, or -1.
int NearestHotSpot(int x, int y);

// Compression buttons, inclusive bounds. Side 0 is the left artery (on the
// picture's right), 1 the right one.
struct PictureRect {
  int left;
  int top;
  int right;
  int bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
PictureRect CompressionButton(int side);
// 0 left, 1 right, -1 when (x, y) is on neither button.
int CompressionButtonAt(int x, int y);
// The place on each common carotid that the button compresses; the drawing
// joins button and site.
PicturePoint CompressionSite(int side);

// Probe positions: 0 transtemporal left, 1 transtemporal right,
// 2 suboccipital, 3 and 4 transorbital left and right, 5 and 6 extracranial
// left and right, 7 and 8 clavicular left and right.
inline constexpr int kProbePickRadius = 16;
PicturePoint ProbePositionPoint(int position);
// Index of the nearest probe position closer than kProbePickRadius, or -1.
int NearestProbePosition(int x, int y);
// The labelled point a probe position aims at when it is picked; its own
// window is that position.
int ProbePositionVesselPoint(int position);
// The acoustic window of each position as a region of the picture: the
// temporal squama, the orbit, the foramen magnum, the neck over the carotid
// and the fossa above the clavicle.
std::span<const PicturePoint> ProbeWindowRegion(int position);

// ---------------------------------------------------------------------------
// [SECTION] Labelled points

inline constexpr int kLabelledPointPickRadius = 8;

// Where a labelled point lies: percent of the way along a centre line.
struct LabelledPointPlacement {
  PictureVessel vessel;
  float percent;
};
LabelledPointPlacement PlacementOfLabelledPoint(int point);
// Position of a labelled point 0 .. 84; (0, 0) outside.
PicturePoint LabelledPointPosition(int point);
// The labelled point nearest to p and closer than radius, or -1.
int NearestLabelledPoint(PicturePoint p, float radius = kLabelledPointPickRadius);

// ---------------------------------------------------------------------------
// [SECTION] Artery labels and outlines

// "Artery ID": one label per artery; the position is the centre of the text.
struct ArteryLabel {
  std::string_view text;
  PictureVessel vessel;
  PicturePoint position;
};
inline constexpr int kArteryLabelCount = 25;
std::span<const ArteryLabel, kArteryLabelCount> ArteryLabels();

enum class PictureOutline : int {
  kHead,  // skull, face, neck and shoulders
  kBrain,
  kOrbitLeft,
  kOrbitRight,
  kTemporalSquamaLeft,
  kTemporalSquamaRight,
  kForamenMagnum,
  kClavicleLeft,
  kClavicleRight,
  kCount
};
inline constexpr int kPictureOutlineCount = static_cast<int>(PictureOutline::kCount);
// A simple closed polygon (the last point joins the first).
std::span<const PicturePoint> OutlinePolygon(PictureOutline outline);

bool PolygonContains(std::span<const PicturePoint> polygon, PicturePoint p);

}  // namespace sonavi::anatomy
