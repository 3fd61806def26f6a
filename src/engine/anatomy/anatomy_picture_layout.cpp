#include "anatomy/anatomy_picture_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

#include "anatomy/animation_requests.h"

// [SECTION] Centre-line data
// [SECTION] Centre-line queries
// [SECTION] Hot spots, buttons, probe positions
// [SECTION] Labelled points
// [SECTION] Labels and outlines

namespace sonavi::anatomy {

namespace {

using V = PictureVessel;
// Left-side vessels stand at the larger x, to the right of the midline at about x = 150. The same
// holds for the buttons, probe positions and regions below.
constexpr PictureSide kL = PictureSide::kLeft;
constexpr PictureSide kR = PictureSide::kRight;
constexpr PictureSide kM = PictureSide::kMidline;

// ---------------------------------------------------------------------------
// [SECTION] Centre-line data
//
// Picture pixels; the radius is half the drawn width. Left and right are
// nearly mirror images about x = 150, each passing through its side's hot
// spots. Branches start on a point of their parent's centre line.

constexpr CentreLinePoint kAorticArch[] = {{132, 358, 9}, {130, 340, 9}, {134, 326, 9},
                                           {145, 316, 9}, {160, 313, 9}, {176, 316, 9},
                                           {188, 326, 9}, {193, 342, 9}, {194, 358, 9}};
// The first point lies on the arch piece from (134, 326) to (145, 316): at x = 140 that piece is
// at 326 - 10 * 6/11 = 320.5. If the arch moves, this start has to be worked out again.
constexpr CentreLinePoint kBrachiocephalic[] = {{140, 320.5f, 6.5f}, {131, 305, 6.2f}, {124, 294, 6}};

// Starts on the arch's sixth point, whereas the right subclavian starts at the end of the
// brachiocephalic trunk. The two sides are therefore no mirror images near the arch.
constexpr CentreLinePoint kSubclavianL[] = {{176, 316, 5.5f}, {186, 300, 5.2f}, {198, 290, 5},
                                            {207, 286, 5},    {228, 284, 4.6f}, {248, 288, 4.5f}};
constexpr CentreLinePoint kSubclavianR[] = {
    {124, 294, 5.5f}, {110, 288, 5.2f}, {97, 286, 5}, {76, 284, 4.6f}, {54, 288, 4.5f}};
constexpr CentreLinePoint kAxillaryL[] = {{248, 288, 4.5f}, {262, 295, 4.2f}, {278, 305, 4}};
constexpr CentreLinePoint kAxillaryR[] = {{54, 288, 4.5f}, {38, 295, 4.2f}, {22, 305, 4}};

// Springs from the arch's fifth point. The right one starts at (124, 294), the trunk's end, so its
// 0 % lies higher in the picture than the left one's.
constexpr CentreLinePoint kCcaL[] = {{160, 313, 5}, {172, 296, 5}, {181, 281, 5},
                                     {184, 271, 5}, {186, 240, 5}, {188, 205, 5.5f}};
constexpr CentreLinePoint kCcaR[] = {
    {124, 294, 5}, {118, 280, 5}, {115, 271, 5}, {113, 240, 5}, {111, 205, 5.5f}};
// The bulb and the ECA both begin on the last CCA point, the bifurcation. Moving that point means
// changing the first point of both, on each side.
constexpr CentreLinePoint kIcaBulbL[] = {{188, 205, 5}, {194, 196, 5.5f}, {197, 186, 5}, {198, 178, 4.5f}};
constexpr CentreLinePoint kIcaBulbR[] = {{111, 205, 5}, {106, 196, 5.5f}, {103, 186, 5}, {102, 178, 4.5f}};
constexpr CentreLinePoint kIcaCervicalL[] = {
    {198, 178, 4.5f}, {198, 155, 4.2f}, {199, 135, 4}, {197, 113, 4}};
constexpr CentreLinePoint kIcaCervicalR[] = {
    {102, 178, 4.5f}, {101, 155, 4.2f}, {101, 135, 4}, {103, 113, 4}};
constexpr CentreLinePoint kEcaL[] = {
    {188, 205, 4}, {182, 196, 3.6f}, {176, 185, 3.4f}, {172, 173, 3.2f}, {170, 162, 3}};
constexpr CentreLinePoint kEcaR[] = {
    {111, 205, 4}, {117, 196, 3.6f}, {123, 185, 3.4f}, {127, 173, 3.2f}, {129, 162, 3}};

// From the bulb to the terminal ICA each line repeats the last point of the one before it, here
// (197, 113), so the separately stored pieces join without a gap.
constexpr CentreLinePoint kIcaPetrousL[] = {{197, 113, 4}, {199, 104, 4}, {200, 96, 4}};
constexpr CentreLinePoint kIcaPetrousR[] = {{103, 113, 4}, {101, 104, 4}, {100, 96, 4}};
constexpr CentreLinePoint kSiphonL[] = {{200, 96, 4},    {202, 88, 4},    {199, 80, 3.8f},
                                        {192, 75, 3.8f}, {185, 70, 3.6f}, {183, 63, 3.6f}};
constexpr CentreLinePoint kSiphonR[] = {{100, 96, 4},    {98, 88, 4},     {101, 80, 3.8f},
                                        {107, 75, 3.8f}, {114, 70, 3.6f}, {117, 63, 3.6f}};
// The middle point is where the PCoA leaves, and the last one is the shared start of the MCA and
// the ACA. Changing either means changing those lines too.
constexpr CentreLinePoint kIcaTerminalL[] = {{183, 63, 3.6f}, {179.5f, 50, 3.4f}, {179, 46, 3.4f}};
constexpr CentreLinePoint kIcaTerminalR[] = {{117, 63, 3.6f}, {120.5f, 50, 3.4f}, {121, 46, 3.4f}};
// The ophthalmic arteries leave the siphon's upper knee (4/7 of its last
// piece) and run out into the orbit.
constexpr CentreLinePoint kOphthalmicL[] = {
    {183.857f, 66, 1.6f}, {194, 66, 1.6f}, {204, 70, 1.5f}, {214, 76, 1.4f}, {222, 82, 1.3f}};
// Worked out as on the left: the siphon's last piece runs from (114, 70) to (117, 63), and 4/7 of
// it gives x = 114 + 3 * 4/7 = 115.714 and y = 70 - 4 = 66.
constexpr CentreLinePoint kOphthalmicR[] = {
    {115.714f, 66, 1.6f}, {106, 66, 1.6f}, {96, 70, 1.5f}, {86, 76, 1.4f}, {78, 82, 1.3f}};

constexpr CentreLinePoint kMcaL[] = {{179, 46, 3.2f}, {194, 40, 3}, {210, 35, 2.8f}};
constexpr CentreLinePoint kMcaR[] = {{121, 46, 3.2f}, {106, 40, 3}, {90, 35, 2.8f}};
constexpr CentreLinePoint kMcaDistalL[] = {{210, 35, 2.8f}, {222, 33, 2.6f}, {232, 32, 2.5f}};
constexpr CentreLinePoint kMcaDistalR[] = {{90, 35, 2.8f}, {78, 33, 2.6f}, {68, 32, 2.5f}};
constexpr CentreLinePoint kMcaUpperL[] = {{232, 32, 2.2f}, {240, 25, 2}, {246, 17, 1.9f}, {250, 8, 1.8f}};
constexpr CentreLinePoint kMcaUpperR[] = {{68, 32, 2.2f}, {60, 25, 2}, {54, 17, 1.9f}, {50, 8, 1.8f}};
constexpr CentreLinePoint kMcaLowerL[] = {{232, 32, 2.2f}, {242, 38, 2}, {252, 44, 1.9f}, {260, 50, 1.8f}};
constexpr CentreLinePoint kMcaLowerR[] = {{68, 32, 2.2f}, {58, 38, 2}, {48, 44, 1.9f}, {40, 50, 1.8f}};
constexpr CentreLinePoint kAcaL[] = {{179, 46, 2.8f}, {164, 35, 2.6f}, {154, 29, 2.4f}, {153, 13, 2.2f}};
constexpr CentreLinePoint kAcaR[] = {{121, 46, 2.8f}, {137, 35, 2.6f}, {145, 29, 2.4f}, {146, 13, 2.2f}};
// Joins the third points of the two ACAs and runs from the right side to the left. A low
// percentage is therefore nearer the right ACA: labelled point 28 at 25 % lies on the right, 29 at
// 75 % on the left.
constexpr CentreLinePoint kAcoa[] = {{145, 29, 1.6f}, {149, 28, 1.6f}, {154, 29, 1.6f}};
// Ends on (165, 64), which is also the end of P1 and the start of P2.
constexpr CentreLinePoint kPcoaL[] = {{179.5f, 50, 1.6f}, {167, 56, 1.6f}, {165, 64, 1.6f}};
constexpr CentreLinePoint kPcoaR[] = {{120.5f, 50, 1.6f}, {131, 56, 1.6f}, {135, 64, 1.6f}};
// Both P1 lines start on the basilar tip (149, 74), so 0 % of either is the same point. The
// labelled points need just one entry for it, number 42.
constexpr CentreLinePoint kP1L[] = {{149, 74, 2.6f}, {157, 69, 2.5f}, {165, 64, 2.4f}};
constexpr CentreLinePoint kP1R[] = {{149, 74, 2.6f}, {141, 69, 2.5f}, {135, 64, 2.4f}};
constexpr CentreLinePoint kP2L[] = {{165, 64, 2.4f}, {169, 72, 2.2f}, {172, 82, 2.1f}, {174, 92, 2}};
constexpr CentreLinePoint kP2R[] = {{135, 64, 2.4f}, {131, 72, 2.2f}, {128, 82, 2.1f}, {126, 92, 2}};
// Runs upwards, from the junction of the vertebrals to the tip: 0 % is (149, 104) and 100 % is
// (149, 74). Reversing the order would swap the places of labelled points 47 and 49.
constexpr CentreLinePoint kBasilar[] = {{149, 104, 3.6f}, {149, 89, 3.6f}, {149, 74, 3.4f}};

// The vertebral arteries leave the subclavians, climb lateral to the
// carotids, pass behind the ICA below the skull base and turn to the midline.
constexpr CentreLinePoint kVertebralL[] = {{212, 285.524f, 3.2f}, {209, 258, 3.2f}, {211, 232, 3.2f},
                                           {210, 205, 3.2f},      {207, 185, 3.1f}, {203, 172, 3.1f},
                                           {198, 162, 3},         {191, 156, 3}};
// The start lies on the subclavian piece from (97, 286) to (76, 284): at x = 91 it is 286 - 2 *
// 6/21 = 285.429. The left start is found the same way, 286 - 2 * 5/21 = 285.524 at x = 212.
constexpr CentreLinePoint kVertebralR[] = {{91, 285.429f, 3.2f}, {88, 258, 3.2f}, {87, 232, 3.2f},
                                           {89, 205, 3.2f},      {92, 185, 3.1f}, {96, 172, 3.1f},
                                           {101, 162, 3},        {108, 156, 3}};
constexpr CentreLinePoint kVertebralAtlasL[] = {{191, 156, 3}, {184, 151, 3}, {178, 146, 3}, {176, 139, 3}};
constexpr CentreLinePoint kVertebralAtlasR[] = {{108, 156, 3}, {115, 151, 3}, {121, 146, 3}, {123, 139, 3}};
constexpr CentreLinePoint kVertebralDuralL[] = {{176, 139, 3}, {177, 130, 3}, {174, 122, 2.9f}};
constexpr CentreLinePoint kVertebralDuralR[] = {{123, 139, 3}, {122, 130, 3}, {120, 122, 2.9f}};
constexpr CentreLinePoint kVertebralIntraL[] = {
    {174, 122, 2.9f}, {165, 114, 2.9f}, {157, 107, 2.9f}, {149, 104, 3}};
constexpr CentreLinePoint kVertebralIntraR[] = {
    {120, 122, 2.9f}, {131, 114, 2.9f}, {141, 107, 2.9f}, {149, 104, 3}};
// Leaves the intracranial vertebral at its second point, (165, 114) here and (131, 114) on the
// right.
constexpr CentreLinePoint kPicaL[] = {{165, 114, 1.6f}, {162, 121, 1.5f}, {160, 130, 1.5f}, {162, 138, 1.4f}};
constexpr CentreLinePoint kPicaR[] = {{131, 114, 1.6f}, {136, 121, 1.5f}, {138, 130, 1.5f}, {136, 138, 1.4f}};

// Artery codes of the display.
constexpr int kNoCode = -1;

// CentreLine uses the enumerator's value as the index, so the rows must stand in the order of
// PictureVessel; a swapped row would silently give another vessel's line. Pieces of one artery
// share its code, such as 28 for the bulb and the cervical ICA, and DistanceToArtery treats them
// as one. Rows with kNoCode can be reached by vessel but belong to no artery code.
const std::array<VesselCentreLine, kPictureVesselCount> kCentreLines = {{
    {V::kAorticArch, "Aortic arch", kM, kNoCode, kAorticArch},
    {V::kBrachiocephalic, "Brachiocephalic trunk", kR, kNoCode, kBrachiocephalic},
    {V::kSubclavianLeft, "Subclavian", kL, 8, kSubclavianL},
    {V::kSubclavianRight, "Subclavian", kR, 9, kSubclavianR},
    {V::kAxillaryLeft, "Axillary", kL, kNoCode, kAxillaryL},
    {V::kAxillaryRight, "Axillary", kR, kNoCode, kAxillaryR},
    {V::kCcaLeft, "CCA", kL, 4, kCcaL},
    {V::kCcaRight, "CCA", kR, 5, kCcaR},
    {V::kIcaBulbLeft, "ICA bulb", kL, 28, kIcaBulbL},
    {V::kIcaBulbRight, "ICA bulb", kR, 29, kIcaBulbR},
    {V::kIcaCervicalLeft, "ICA", kL, 28, kIcaCervicalL},
    {V::kIcaCervicalRight, "ICA", kR, 29, kIcaCervicalR},
    {V::kEcaLeft, "ECA", kL, kNoCode, kEcaL},
    {V::kEcaRight, "ECA", kR, kNoCode, kEcaR},
    {V::kIcaPetrousLeft, "ICA petrous", kL, kNoCode, kIcaPetrousL},
    {V::kIcaPetrousRight, "ICA petrous", kR, kNoCode, kIcaPetrousR},
    {V::kSiphonLeft, "Siphon", kL, 48, kSiphonL},
    {V::kSiphonRight, "Siphon", kR, 49, kSiphonR},
    {V::kIcaTerminalLeft, "ICA terminal", kL, kNoCode, kIcaTerminalL},
    {V::kIcaTerminalRight, "ICA terminal", kR, kNoCode, kIcaTerminalR},
    {V::kOphthalmicLeft, "Ophthalmic", kL, kNoCode, kOphthalmicL},
    {V::kOphthalmicRight, "Ophthalmic", kR, kNoCode, kOphthalmicR},
    {V::kMcaLeft, "MCA", kL, 34, kMcaL},
    {V::kMcaRight, "MCA", kR, 35, kMcaR},
    {V::kMcaDistalLeft, "MCA distal", kL, 34, kMcaDistalL},
    {V::kMcaDistalRight, "MCA distal", kR, 35, kMcaDistalR},
    {V::kMcaUpperBranchLeft, "MCA upper branch", kL, kNoCode, kMcaUpperL},
    {V::kMcaUpperBranchRight, "MCA upper branch", kR, kNoCode, kMcaUpperR},
    {V::kMcaLowerBranchLeft, "MCA lower branch", kL, kNoCode, kMcaLowerL},
    {V::kMcaLowerBranchRight, "MCA lower branch", kR, kNoCode, kMcaLowerR},
    {V::kAcaLeft, "ACA", kL, 36, kAcaL},
    {V::kAcaRight, "ACA", kR, 37, kAcaR},
    {V::kAcoa, "ACoA", kM, 38, kAcoa},
    {V::kPcoaLeft, "PCoA", kL, 26, kPcoaL},
    {V::kPcoaRight, "PCoA", kR, 27, kPcoaR},
    {V::kP1Left, "PCA P1", kL, kNoCode, kP1L},
    {V::kP1Right, "PCA P1", kR, kNoCode, kP1R},
    {V::kP2Left, "PCA", kL, kNoCode, kP2L},
    {V::kP2Right, "PCA", kR, kNoCode, kP2R},
    {V::kBasilar, "Basilar", kM, 20, kBasilar},
    {V::kVertebralLeft, "Vertebral", kL, 12, kVertebralL},
    {V::kVertebralRight, "Vertebral", kR, 13, kVertebralR},
    {V::kVertebralAtlasLeft, "Vertebral atlas loop", kL, 12, kVertebralAtlasL},
    {V::kVertebralAtlasRight, "Vertebral atlas loop", kR, 13, kVertebralAtlasR},
    {V::kVertebralDuralLeft, "Vertebral", kL, 12, kVertebralDuralL},
    {V::kVertebralDuralRight, "Vertebral", kR, 13, kVertebralDuralR},
    {V::kVertebralIntraLeft, "Vertebral intracranial", kL, 12, kVertebralIntraL},
    {V::kVertebralIntraRight, "Vertebral intracranial", kR, 13, kVertebralIntraR},
    {V::kPicaLeft, "PICA", kL, kNoCode, kPicaL},
    {V::kPicaRight, "PICA", kR, kNoCode, kPicaR},
}};

// Codes 68 and 69 have no centre line, so DistanceToArtery cannot find them and they are kept here
// as sites of their own. Left comes first. Their hot spots are placed separately, a few pixels up
// and to the left of these centres, and do not follow a change made here.
constexpr std::array<AvmSite, 2> kAvmSites = {{{68, {233, 19}, 6}, {69, {67, 19}, 6}}};

// Projects p onto the line through a and b and clamps the foot to the segment, so beyond an end
// the distance is to that end. For p = (5, 3), a = (0, 0), b = (4, 0) the foot is t = 20/16 =
// 1.25, clamped to 1, and the result is the distance to (4, 0), about 3.16.
float SegmentDistance(PicturePoint p, PicturePoint a, PicturePoint b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  // Two equal points give a zero length; t = 0 then measures to a and avoids dividing by zero.
  float t = len2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// Drops the radius. Lengths and distances thus refer to the centre line and not to the vessel's
// wall.
PicturePoint At(const CentreLinePoint& c) {
  return {c.x, c.y};
}

// ---------------------------------------------------------------------------
// [SECTION] Hot spots, buttons, probe positions (data)

constexpr std::array<HotSpot, kHotSpotCount> kHotSpots = {{
    {97, 286, 9},   {207, 286, 8},  {65, 16, 69},   {230, 16, 68},  {137, 35, 37}, {164, 35, 36},
    {149, 89, 20},  {149, 28, 38},  {115, 271, 5},  {184, 271, 4},  {114, 70, 49}, {185, 70, 48},
    {120, 122, 13}, {174, 122, 12}, {88, 258, 13},  {209, 258, 12}, {106, 40, 35}, {194, 40, 34},
    {131, 56, 27},  {167, 56, 26},  {101, 155, 29}, {198, 155, 28},
}};

// Indexed by side, 0 left and 1 right. The two mirror each other about x = 150: 300 - 275 = 25 and
// 300 - 241 = 59.
constexpr PictureRect kCompressionButtons[2] = {{241, 161, 275, 219}, {25, 161, 59, 219}};

// The index is the probe position used throughout: the hints, the vessel points and
// ProbeWindowRegion follow the same order. Each position lies inside its own region, for example
// (207, 222) within the left neck's 174 .. 220 by 180 .. 252; keep that when moving one.
constexpr std::array<PicturePoint, kProbePositionCount> kProbePositions = {{
    {284, 46},   // transtemporal left: on the left temporal squama
    {16, 46},    // transtemporal right
    {150, 140},  // suboccipital: below the vertebral confluence, on the foramen magnum
    {216, 94},   // transorbital left
    {84, 94},    // transorbital right
    {207, 222},  // extracranial left: on the neck beside the carotid
    {93, 222},   // extracranial right
    {230, 270},  // clavicular left: in the fossa above the clavicle
    {70, 270},   // clavicular right
}};

// The point each probe position aims at: one whose own window it is. From
// the temporal windows the distal M1 (90 %), whose aim lies at 50 mm, the
// depth the program starts at, so that the first depth steps either way move
// on to the next points along the M1.
constexpr std::array<int, kProbePositionCount> kProbeVesselPoints = {11, 10, 48, 35, 34, 71, 70, 80, 79};

// ---------------------------------------------------------------------------
// [SECTION] Labelled points (data)
//
// In the order of the point table of the animation requests. A point's
// target token names a vessel of the 3D window seen from the point's own
// window and a percentage along it; the point sits at that percentage of
// the picture's counterpart. Points 28 and 29 (the communicating artery)
// and 78 (the brachiocephalic trunk) carry no request.

constexpr std::array<LabelledPointPlacement, kLabelledPointCount> kPlacements = {{
    {V::kAcaRight, 99},             // 0  ACCD99 / ACID99
    {V::kAcaLeft, 99},              // 1
    {V::kAcaRight, 60},             // 2
    {V::kAcaLeft, 60},              // 3
    {V::kAcaRight, 50},             // 4
    {V::kAcaLeft, 50},              // 5
    {V::kMcaUpperBranchRight, 30},  // 6  MCa30
    {V::kAcaRight, 40},             // 7
    {V::kAcaLeft, 40},              // 8
    {V::kMcaUpperBranchLeft, 30},   // 9
    {V::kMcaRight, 90},             // 10
    {V::kMcaLeft, 90},              // 11
    {V::kMcaDistalRight, 40},       // 12
    {V::kMcaDistalLeft, 40},        // 13
    {V::kMcaDistalRight, 90},       // 14
    {V::kAcaRight, 20},             // 15
    {V::kAcaLeft, 20},              // 16
    {V::kMcaDistalLeft, 90},        // 17
    {V::kMcaRight, 40},             // 18
    {V::kMcaLeft, 40},              // 19
    {V::kIcaTerminalRight, 95},     // 20
    {V::kIcaTerminalLeft, 95},      // 21
    {V::kMcaLowerBranchRight, 40},  // 22 MCb40
    {V::kMcaLowerBranchLeft, 40},   // 23
    {V::kIcaTerminalRight, 50},     // 24
    {V::kIcaTerminalLeft, 50},      // 25
    {V::kPcoaRight, 50},            // 26
    {V::kPcoaLeft, 50},             // 27
    {V::kAcoa, 25},                 // 28 no request
    {V::kAcoa, 75},                 // 29 no request
    {V::kOphthalmicRight, 60},      // 30
    {V::kP1Right, 95},              // 31
    {V::kP1Left, 95},               // 32
    {V::kOphthalmicLeft, 60},       // 33
    {V::kSiphonRight, 60},          // 34 orbital ICA60
    {V::kSiphonLeft, 60},           // 35
    {V::kP1Right, 60},              // 36
    {V::kP1Left, 60},               // 37
    {V::kOphthalmicRight, 0},       // 38
    {V::kP2Right, 15},              // 39
    {V::kP2Left, 15},               // 40
    {V::kOphthalmicLeft, 0},        // 41
    {V::kP1Left, 0},                // 42 the basilar tip, PCA0 from either side
    {V::kIcaPetrousRight, 30},      // 43 EICI30
    {V::kIcaPetrousLeft, 30},       // 44
    {V::kP2Right, 80},              // 45
    {V::kP2Left, 80},               // 46
    {V::kBasilar, 80},              // 47
    {V::kBasilar, 40},              // 48
    {V::kBasilar, 0},               // 49
    {V::kVertebralIntraRight, 10},  // 50
    {V::kVertebralIntraLeft, 10},   // 51
    {V::kIcaCervicalRight, 85},     // 52 EICB85
    {V::kPicaRight, 20},            // 53
    {V::kPicaLeft, 20},             // 54
    {V::kIcaCervicalLeft, 85},      // 55
    {V::kVertebralDuralRight, 60},  // 56
    {V::kVertebralDuralLeft, 60},   // 57
    {V::kVertebralDuralRight, 20},  // 58
    {V::kVertebralDuralLeft, 20},   // 59
    {V::kIcaCervicalRight, 50},     // 60
    {V::kIcaCervicalLeft, 50},      // 61
    {V::kVertebralAtlasRight, 80},  // 62
    {V::kVertebralAtlasLeft, 80},   // 63
    {V::kVertebralAtlasRight, 30},  // 64
    {V::kVertebralAtlasLeft, 30},   // 65
    {V::kIcaCervicalRight, 5},      // 66
    {V::kIcaCervicalLeft, 5},       // 67
    {V::kEcaRight, 95},             // 68
    {V::kEcaLeft, 95},              // 69
    {V::kIcaBulbRight, 50},         // 70 EICS50
    {V::kIcaBulbLeft, 50},          // 71
    {V::kEcaRight, 50},             // 72
    {V::kEcaLeft, 50},              // 73
    {V::kIcaBulbRight, 0},          // 74
    {V::kIcaBulbLeft, 0},           // 75
    {V::kCcaRight, 70},             // 76
    {V::kCcaLeft, 70},              // 77
    {V::kBrachiocephalic, 50},      // 78 no request
    {V::kCcaRight, 0},              // 79
    {V::kCcaLeft, 0},               // 80
    {V::kAxillaryRight, 100},       // 81
    {V::kAxillaryLeft, 100},        // 82
    {V::kSubclavianRight, 30},      // 83
    {V::kSubclavianLeft, 30},       // 84
}};

// Turns the placements into picture points once, on the first call, and returns the same array
// afterwards. The static's initialisation is thread-safe by the language, so no caller has to
// prepare anything.
const std::array<PicturePoint, kLabelledPointCount>& LabelledPointPositions() {
  static const std::array<PicturePoint, kLabelledPointCount> positions = [] {
    std::array<PicturePoint, kLabelledPointCount> out{};
    // The array index is the labelled point's number, so the placements' order carries through to
    // the picking in NearestLabelledPoint.
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = PointAlong(kPlacements[i].vessel, kPlacements[i].percent);
    return out;
  }();
  return positions;
}

// ---------------------------------------------------------------------------
// [SECTION] Labels and outlines (data)

constexpr std::array<ArteryLabel, kArteryLabelCount> kArteryLabels = {{
    {"MCA", V::kMcaRight, {98, 48}},
    {"MCA", V::kMcaLeft, {202, 48}},
    {"ACA", V::kAcaRight, {134, 20}},
    {"ACA", V::kAcaLeft, {166, 20}},
    {"ACoA", V::kAcoa, {150, 38}},
    {"PCoA", V::kPcoaRight, {138, 48}},
    {"PCoA", V::kPcoaLeft, {162, 48}},
    {"PCA", V::kP2Right, {137, 94}},
    {"PCA", V::kP2Left, {163, 94}},
    {"BA", V::kBasilar, {158, 84}},
    {"Siphon", V::kSiphonRight, {120, 104}},
    {"Siphon", V::kSiphonLeft, {180, 104}},
    {"OphA", V::kOphthalmicRight, {96, 62}},
    {"OphA", V::kOphthalmicLeft, {204, 62}},
    {"ICA", V::kIcaCervicalRight, {90, 140}},
    {"ICA", V::kIcaCervicalLeft, {210, 140}},
    {"ECA", V::kEcaRight, {138, 180}},
    {"ECA", V::kEcaLeft, {162, 180}},
    {"CCA", V::kCcaRight, {127, 256}},
    {"CCA", V::kCcaLeft, {173, 256}},
    {"VA", V::kVertebralRight, {78, 244}},
    {"VA", V::kVertebralLeft, {222, 244}},
    {"SubA", V::kSubclavianRight, {76, 296}},
    {"SubA", V::kSubclavianLeft, {226, 296}},
    {"Arch", V::kAorticArch, {160, 330}},
}};

// Superellipse |x/a|^3 + |y/b|^3 = 1: the skull's dome and the brain. A
// span rather than one template per outline's array: GCC 12 folded the two
// identical copies into one and then reported the brain's writes against the
// head's array size (-Warray-bounds).
void AppendDome(std::span<PicturePoint> out, std::size_t& n, float cx, float cy, float a, float b,
                int steps) {
  constexpr float kPi = 3.14159265f;
  for (int i = 0; i <= steps; ++i) {
    // The angle falls from pi to 0, so the points run from the left end over the top to the right
    // end. For the head (centre 150, 86, half-axes 146 and 85) that is about (4, 86), then (150,
    // 1) at step 24, then (296, 86). The outlines continue from the right end. steps must be above
    // zero, as it is the divisor.
    const float t = kPi - kPi * static_cast<float>(i) / static_cast<float>(steps);
    const float c = std::cos(t), s = std::sin(t);
    // With the exponent 2/3, |x/a| cubed is cos squared and |y/b| cubed is sin squared, which add
    // up to 1. pow gives NaN for a negative base with such an exponent, hence the absolute value,
    // with copysign putting the left half back on its side.
    const float x = cx + a * std::copysign(std::pow(std::fabs(c), 2.0f / 3.0f), c);
    // Subtracted because y grows downwards in the picture. The absolute value matters here too:
    // kPi as a float is slightly above pi, so the sine at step 0 comes out slightly negative and
    // pow would return NaN.
    const float y = cy - b * std::pow(std::fabs(s), 2.0f / 3.0f);
    // Writes steps + 1 points from n on, and n is left behind the last one for whatever is
    // appended next. The caller's array must have room.
    out[n++] = {x, y};
  }
}

// Appends in the given order and advances n. M is not compared with the room left in out, so an
// outline's array has to be sized for its dome and its listed points together.
template <std::size_t N, std::size_t M>
void AppendPoints(std::array<PicturePoint, N>& out, std::size_t& n, const PicturePoint (&pts)[M]) {
  for (const PicturePoint& p : pts) out[n++] = p;
}

// Gives 49 points, both ends included. Both outline arrays take their size from it, so it can be
// changed here alone.
constexpr int kDomeSteps = 48;

// Room for 49 + 24 = 73 points, of which 49 + 22 = 71 are filled. count, not the array's size, is
// therefore the polygon's length.
struct HeadOutline {
  std::array<PicturePoint, kDomeSteps + 1 + 24> points{};
  std::size_t count = 0;
};

// The listed points take over at the dome's right end, go down the right of the picture, along the
// bottom edge and up the other side to (6, 108), next to the dome's start. Another order would
// make the outline cross itself.
const HeadOutline& Head() {
  static const HeadOutline head = [] {
    HeadOutline h;
    AppendDome(h.points, h.count, 150, 86, 146, 85, kDomeSteps);
    constexpr PicturePoint kBelow[] = {{294, 108}, {284, 128}, {264, 146}, {242, 158}, {226, 170}, {224, 182},
                                       {224, 248}, {236, 266}, {268, 278}, {298, 290}, {298, 359}, {2, 359},
                                       {2, 290},   {32, 278},  {64, 266},  {76, 248},  {76, 182},  {74, 170},
                                       {58, 158},  {36, 146},  {16, 128},  {6, 108}};
    AppendPoints(h.points, h.count, kBelow);
    return h;
  }();
  return head;
}

// Here the 49 + 16 = 65 places are all used. Another point in the base needs a larger array as
// well.
struct BrainOutline {
  std::array<PicturePoint, kDomeSteps + 1 + 16> points{};
  std::size_t count = 0;
};

// Uses slightly smaller half-axes than the head, 138 and 84 against 146 and 85, about a centre 2
// pixels lower. The brain's dome thus stays inside the skull's: its top is at y = 4, the skull's
// at y = 1.
const BrainOutline& Brain() {
  static const BrainOutline brain = [] {
    BrainOutline b;
    AppendDome(b.points, b.count, 150, 88, 138, 84, kDomeSteps);
    // The base: temporal lobes at the sides, the brainstem at the midline.
    constexpr PicturePoint kBase[] = {{282, 108}, {270, 124}, {248, 134}, {222, 136}, {200, 130}, {180, 124},
                                      {166, 128}, {158, 134}, {142, 134}, {134, 128}, {120, 124}, {100, 130},
                                      {78, 136},  {52, 134},  {30, 124},  {18, 108}};
    AppendPoints(b.points, b.count, kBase);
    return b;
  }();
  return brain;
}

// Spaces N points evenly in angle. The first one is not repeated at the end; PolygonContains joins
// the last point to the first by itself.
template <int N>
std::array<PicturePoint, N> Ellipse(float cx, float cy, float rx, float ry) {
  std::array<PicturePoint, N> out{};
  constexpr float kTwoPi = 6.28318531f;
  for (int i = 0; i < N; ++i) {
    const float t = kTwoPi * static_cast<float>(i) / static_cast<float>(N);
    out[static_cast<std::size_t>(i)] = {cx + rx * std::cos(t), cy + ry * std::sin(t)};
  }
  return out;
}

constexpr int kEllipsePoints = 24;
// Kept in a static because OutlinePolygon and ProbeWindowRegion both hand out spans on it: the
// drawn orbit and the probe's window are the same points. Point 0 is (230, 88), and point 6, a
// quarter turn on, is (214, 100).
const std::array<PicturePoint, kEllipsePoints>& OrbitLeft() {
  static const auto e = Ellipse<kEllipsePoints>(214, 88, 16, 12);
  return e;
}
const std::array<PicturePoint, kEllipsePoints>& OrbitRight() {
  static const auto e = Ellipse<kEllipsePoints>(86, 88, 16, 12);
  return e;
}
// Serves both as an outline and as the suboccipital window. Its ellipse covers y = 130 .. 146 at
// the middle, so probe position 2 at (150, 140) lies inside.
const std::array<PicturePoint, kEllipsePoints>& ForamenMagnum() {
  static const auto e = Ellipse<kEllipsePoints>(150, 138, 14, 8);
  return e;
}

// The temporal squama: the thin bone plate over the skull's side at the
// level of the MCA.
constexpr PicturePoint kSquamaR[] = {{23, 28}, {31, 32}, {28, 46}, {21, 62},
                                     {12, 64}, {9, 56},  {11, 44}, {16, 34}};
// The exact mirror of the right plate about x = 150, for example 300 - 23 = 277, walked round in
// the opposite direction. Change both together.
constexpr PicturePoint kSquamaL[] = {{277, 28}, {284, 34}, {289, 44}, {291, 56},
                                     {288, 64}, {279, 62}, {272, 46}, {269, 32}};
constexpr PicturePoint kClavicleR[] = {{140, 297}, {32, 276}, {30, 283}, {138, 304}};
constexpr PicturePoint kClavicleL[] = {{160, 297}, {162, 304}, {270, 283}, {268, 276}};

// Window regions of the neck and of the supraclavicular fossae (skin areas,
// drawn by no outline).
constexpr PicturePoint kNeckR[] = {{80, 180}, {126, 180}, {126, 252}, {80, 252}};
constexpr PicturePoint kNeckL[] = {{174, 180}, {220, 180}, {220, 252}, {174, 252}};
// Lies just above the clavicle: at x = 40 the region ends at y = 274, while the bone's upper edge
// is there at 276 + 21 * 8/108, about 277.6.
constexpr PicturePoint kFossaR[] = {{40, 252}, {112, 260}, {114, 282}, {40, 274}};
constexpr PicturePoint kFossaL[] = {{260, 252}, {260, 274}, {186, 282}, {188, 260}};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Centre-line queries

float Distance(PicturePoint a, PicturePoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Values outside the table are clamped to the first or last row, so the result is always a real
// line, though for a bad value not a meaningful one. The reference points into the static table.
const VesselCentreLine& CentreLine(PictureVessel vessel) {
  const int i = std::clamp(static_cast<int>(vessel), 0, kPictureVesselCount - 1);
  return kCentreLines[static_cast<std::size_t>(i)];
}

std::span<const VesselCentreLine> CentreLines() {
  return kCentreLines;
}

// Adds up the straight pieces between neighbouring points. A line of one point, or of none, has
// length 0 because the loop then does not run.
float CentreLineLength(PictureVessel vessel) {
  const auto pts = CentreLine(vessel).points;
  float length = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) length += Distance(At(pts[i - 1]), At(pts[i]));
  return length;
}

// Walks the line from its first point, using up the wanted length piece by piece, and interpolates
// in the piece where it runs out. For 80 % of the basilar the wanted length is 24 of 30; the first
// piece takes 15, and 9 of the second's 15 give t = 0.6 and the point (149, 80).
PicturePoint PointAlong(PictureVessel vessel, float percent) {
  const auto pts = CentreLine(vessel).points;
  if (pts.empty()) return {};
  // Percentages outside 0 .. 100 are clamped to the ends rather than extrapolated.
  float remaining = std::clamp(percent, 0.0f, 100.0f) / 100.0f * CentreLineLength(vessel);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const PicturePoint a = At(pts[i - 1]), b = At(pts[i]);
    const float piece = Distance(a, b);
    // The <= lets 0 % return the first point and a joint count to the piece before it. A piece of
    // zero length is passed over, as dividing by it would give no usable t.
    if (remaining <= piece && piece > 0.0f) {
      const float t = remaining / piece;
      return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
    remaining -= piece;
  }
  // Reached at 100 % when rounding leaves a trace of length over after the last piece, and for a
  // line of a single point.
  return At(pts.back());
}

// The smallest distance to any piece of the line. An empty line answers with the largest float, so
// it loses every comparison for the nearest; a single point has no pieces and is measured
// directly.
float DistanceToCentreLine(PictureVessel vessel, PicturePoint p) {
  const auto pts = CentreLine(vessel).points;
  if (pts.empty()) return std::numeric_limits<float>::max();
  if (pts.size() == 1) return Distance(p, At(pts[0]));
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 1; i < pts.size(); ++i)
    best = std::min(best, SegmentDistance(p, At(pts[i - 1]), At(pts[i])));
  return best;
}

// Takes the minimum over all the lines with this code, so an artery drawn in pieces acts as one:
// code 12 covers four vertebral lines. A code that no line has, such as 68, gives the largest
// float.
float DistanceToArtery(int arteryCode, PicturePoint p) {
  float best = std::numeric_limits<float>::max();
  for (const VesselCentreLine& line : kCentreLines) {
    if (line.arteryCode == arteryCode) best = std::min(best, DistanceToCentreLine(line.vessel, p));
  }
  return best;
}

std::span<const AvmSite, 2> AvmSites() {
  return kAvmSites;
}

// ---------------------------------------------------------------------------
// [SECTION] Hot spots, buttons, probe positions

std::span<const HotSpot, kHotSpotCount> HotSpots() {
  return kHotSpots;
}

// Returns an index into the hot spot table, not an artery code, or -1 when nothing is near enough.
// It compares squared distances in whole numbers, which needs no root: (150, 30) is 1 + 4 = 5 from
// the spot at (149, 28) but 169 + 25 = 194 from the one at (137, 35).
int NearestHotSpot(int x, int y) {
  int best = -1;
  long bestD2 = static_cast<long>(kHotSpotRadius) * kHotSpotRadius;
  for (int i = 0; i < kHotSpotCount; ++i) {
    const HotSpot& h = kHotSpots[static_cast<std::size_t>(i)];
    const long dx = x - h.x, dy = y - h.y;
    const long d2 = dx * dx + dy * dy;
    // Strictly less, so a click exactly at the radius misses and, of two equally near spots, the
    // one earlier in the table wins.
    if (d2 < bestD2) {
      bestD2 = d2;
      best = i;
    }
  }
  return best;
}

// 0 is left and any other value is right, the same rule as AnatomyDisplayState::Compressed.
PictureRect CompressionButton(int side) {
  return kCompressionButtons[side == 0 ? 0 : 1];
}

// The result is the side number that CompressCarotid expects, or -1 beside both buttons. The two
// rectangles are far apart, so the order of the test does not matter.
int CompressionButtonAt(int x, int y) {
  for (int side = 0; side < 2; ++side) {
    if (kCompressionButtons[side].Contains(x, y)) return side;
  }
  return -1;
}

// Finds where the carotid's centre line crosses a fixed height, so the site stays on the vessel
// when the line is edited. On the left the piece from (186, 240) to (188, 205) gives t = 26/35 =
// 0.743 and the point (187.5, 214).
PicturePoint CompressionSite(int side) {
  // On the common carotid just below the bifurcation, within the buttons'
  // height.
  constexpr float kSiteY = 214.0f;
  const auto pts = CentreLine(side == 0 ? V::kCcaLeft : V::kCcaRight).points;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const CentreLinePoint a = pts[i - 1], b = pts[i];
    // The product is zero or negative when the piece's ends lie on either side of the height or on
    // it. A level piece lying exactly on it would pass that test too, but has no height to divide
    // by, so it is left out.
    if ((a.y - kSiteY) * (b.y - kSiteY) <= 0.0f && a.y != b.y) {
      const float t = (kSiteY - a.y) / (b.y - a.y);
      return {a.x + t * (b.x - a.x), kSiteY};
    }
  }
  // Taken when no piece crosses the height: the site is then the bifurcation.
  return At(pts.back());
}

// A bad position yields a default point, which cannot be told from a real one by the caller; check
// the range first where that matters.
PicturePoint ProbePositionPoint(int position) {
  if (position < 0 || position >= kProbePositionCount) return {};
  return kProbePositions[static_cast<std::size_t>(position)];
}

// Returns the probe position 0 .. 8, or -1 when none is closer than the pick radius. At equal
// distance the lower number wins.
int NearestProbePosition(int x, int y) {
  int best = -1;
  float bestD = static_cast<float>(kProbePickRadius);
  for (int i = 0; i < kProbePositionCount; ++i) {
    const float d = Distance({static_cast<float>(x), static_cast<float>(y)},
                             kProbePositions[static_cast<std::size_t>(i)]);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// The result is a labelled point number, to be passed to LabelledPointPosition. Position 0 gives
// 11, which is 90 % along the left MCA, at about (206.9, 36.0). -1 means no such position.
int ProbePositionVesselPoint(int position) {
  if (position < 0 || position >= kProbePositionCount) return -1;
  return kProbeVesselPoints[static_cast<std::size_t>(position)];
}

// The cases must follow the order of the probe positions, left before right. Any other number
// gives an empty span, for which PolygonContains answers false.
std::span<const PicturePoint> ProbeWindowRegion(int position) {
  switch (position) {
    case 0:
      return kSquamaL;
    case 1:
      return kSquamaR;
    case 2:
      return ForamenMagnum();
    case 3:
      return OrbitLeft();
    case 4:
      return OrbitRight();
    case 5:
      return kNeckL;
    case 6:
      return kNeckR;
    case 7:
      return kFossaL;
    case 8:
      return kFossaR;
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------
// [SECTION] Labelled points

LabelledPointPlacement PlacementOfLabelledPoint(int point) {
  if (point < 0 || point >= kLabelledPointCount) return {V::kAorticArch, 0};
  return kPlacements[static_cast<std::size_t>(point)];
}

PicturePoint LabelledPointPosition(int point) {
  if (point < 0 || point >= kLabelledPointCount) return {};
  return LabelledPointPositions()[static_cast<std::size_t>(point)];
}

// The radius is the starting best, and the test is strict, so a point has to be closer than it; a
// radius of 0 finds nothing and gives -1. Equal distances go to the lower point number.
int NearestLabelledPoint(PicturePoint p, float radius) {
  int best = -1;
  float bestD = radius;
  const auto& positions = LabelledPointPositions();
  for (int i = 0; i < kLabelledPointCount; ++i) {
    const float d = Distance(p, positions[static_cast<std::size_t>(i)]);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------
// [SECTION] Labels and outlines

std::span<const ArteryLabel, kArteryLabelCount> ArteryLabels() {
  return kArteryLabels;
}

// Curved outlines are built on the first request. The switch has no default, so compilers that
// check enum switches can report a newly added outline; kCount and values outside the enum end in
// an empty span.
std::span<const PicturePoint> OutlinePolygon(PictureOutline outline) {
  switch (outline) {
    case PictureOutline::kHead:
      // Passes just the filled part: the head's array has two unused places at its end, which
      // would otherwise become extra corners.
      return std::span<const PicturePoint>(Head().points.data(), Head().count);
    case PictureOutline::kBrain:
      return std::span<const PicturePoint>(Brain().points.data(), Brain().count);
    case PictureOutline::kOrbitLeft:
      return OrbitLeft();
    case PictureOutline::kOrbitRight:
      return OrbitRight();
    case PictureOutline::kTemporalSquamaLeft:
      return kSquamaL;
    case PictureOutline::kTemporalSquamaRight:
      return kSquamaR;
    case PictureOutline::kForamenMagnum:
      return ForamenMagnum();
    case PictureOutline::kClavicleLeft:
      return kClavicleL;
    case PictureOutline::kClavicleRight:
      return kClavicleR;
    case PictureOutline::kCount:
      break;
  }
  return {};
}

// Even-odd test: counts the edges crossed by a ray going right from p, and an odd count means
// inside. For (207, 222) in the left neck the edge at x = 220 is crossed and the one at x = 174 is
// not, which makes one crossing. The direction in which the polygon is listed does not matter.
bool PolygonContains(std::span<const PicturePoint> polygon, PicturePoint p) {
  bool inside = false;
  const std::size_t n = polygon.size();
  // j trails i by one and starts on the last point, which closes the polygon. With no points n - 1
  // wraps round, but the loop does not run and j is never used.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const PicturePoint a = polygon[i], b = polygon[j];
    // One end must be above p and the other not, so a corner level with p is not counted twice for
    // a side passing through it. The same test rules out level edges, and it has to come first
    // because the division that follows needs b.y to differ from a.y.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace sonavi::anatomy
