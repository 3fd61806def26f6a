/*
 * Paints the demonstrations' pictures in code and hands them over as named asset files. Each
 * drawing function builds its picture from back to front on a Canvas, so later fills cover earlier
 * ones and the order of the calls matters. BuildDemonstrationAssets calls them all, storing the
 * two full pictures as BMP and the sprite as PNG at two scales. The artery's place comes from the
 * header's constants, which the fills, walls and end fades all share.
 */
#include "demonstration_pictures.h"

#include <cmath>
#include <string>

#include "image_files.h"
#include "motifs.h"

namespace sonavi::assets {

namespace {

const Colour kPanelTop = Hex(0x3E5670);
const Colour kPanelBottom = Hex(0x22344A);
const Colour kGel = Hex(0x1A2430);
const Colour kSkin = Hex(0xE8B7A0);
const Colour kTissueTop = Hex(0xB98472);
const Colour kTissueBottom = Hex(0x7A4E46);
const Colour kWall = Hex(0xF1DCD2);
const Colour kLumen = Hex(0x6E0E16);

}  // namespace

Canvas DrawBlankPanel() {
  const Size s = kBlankPanelSize;
  Canvas c(s.width, s.height, kPanelBottom);
  // The middle stop lies at y = 220 of 400 and is already 60 percent of the way to the bottom
  // colour, so the panel darkens slightly faster in its upper part.
  c.FillAll(
      Paint::Linear({0, 0}, {0, static_cast<double>(s.height)},
                    {{0.0f, kPanelTop}, {0.55f, Mix(kPanelTop, kPanelBottom, 0.6f)}, {1.0f, kPanelBottom}}));
  // A faint sheen across the upper third, like a glass instrument face.
  c.FillAll(Paint::Radial({s.width * 0.5, -s.height * 0.15}, s.width * 0.75, s.height * 0.6,
                          {{0.0f, WithAlpha(theme::kWhite, 0.07f)}, {1.0f, WithAlpha(theme::kWhite, 0.0f)}}));
  // A thin bevel: light at the top and left edges, dark at the bottom and right.
  c.StrokePath(Path::Polyline({{0.5, s.height - 0.5}, {0.5, 0.5}, {s.width - 0.5, 0.5}}), 1.0,
               Paint::Solid(WithAlpha(theme::kWhite, 0.25f)));
  // The half-pixel offsets centre a 1-pixel stroke on a pixel row or column: x = 559.5 covers just
  // column 559. On whole coordinates the line would straddle two.
  c.StrokePath(Path::Polyline({{0.5, s.height - 0.5}, {s.width - 0.5, s.height - 0.5}, {s.width - 0.5, 0.5}}),
               1.0, Paint::Solid(WithAlpha(theme::kNight, 0.5f)));
  return c;
}

Canvas DrawAnglePicture() {
  const Size s = kAnglePictureSize;
  const double w = s.width;
  const double h = s.height;
  Canvas c(s.width, s.height, kGel);
  // Coupling gel above the skin, the skin line, soft tissue below it.
  c.FillAll(Paint::Linear({0, 0}, {0, kAngleSkinY}, {{0.0f, Hex(0x111922)}, {1.0f, kGel}}));
  c.FillPath(Path::Rect(0, kAngleSkinY, w, h - kAngleSkinY),
             Paint::Linear({0, kAngleSkinY}, {0, h}, {{0.0f, kTissueTop}, {1.0f, kTissueBottom}}));
  // Faint tissue layers parallel to the skin.
  for (int k = 0; k < 6; ++k) {
    // The layers start at y = 40, 63, 86, 109, 132 and 155; with a swing of 2.5 they stay clear of
    // the artery's upper wall at 175.
    const double y = kAngleSkinY + 18.0 + k * 23.0;
    Path layer;
    layer.MoveTo({0, y});
    // Steps of 40 land exactly on the right edge at 560. A width that is not a multiple of 40
    // would leave the line short of it. Adding k shifts the phase, so the layers do not run as
    // copies of each other.
    for (int x = 0; x <= s.width; x += 40)
      layer.LineTo({static_cast<double>(x), y + 2.5 * std::sin(x * 0.013 + k)});
    c.StrokePath(layer, 1.2, Paint::Solid(WithAlpha(kTissueBottom, 0.35f)));
  }
  // This band covers rows 21 to 24, hiding the seam between gel and tissue at 22, and ends in the
  // tissue's own top colour so that no lower edge shows.
  c.FillPath(Path::Rect(0, kAngleSkinY - 1, w, 4),
             Paint::Linear({0, kAngleSkinY - 1}, {0, kAngleSkinY + 3}, {{0.0f, kSkin}, {1.0f, kTissueTop}}));
  c.StrokePath(Path::Polyline({{0, kAngleSkinY - 0.5}, {w, kAngleSkinY - 0.5}}), 1.0, Paint::Solid(kSkin));

  // The artery: light walls around a dark-red lumen, the ends fading into the tissue.
  const double axis = kAngleAxisY;
  const double half = kAngleLumenHeight / 2.0;
  const double left = kAngleVesselLeft;
  const double right = kAngleVesselRight;
  const double wall = kAngleWallWidth;
  // The vessel gets its own canvas so that the end fade acts on it alone, not on the tissue
  // already in c.
  Canvas vessel(s.width, s.height);
  vessel.FillPath(
      Path::Rect(left, axis - half - wall, right - left, kAngleLumenHeight + 2 * wall),
      Paint::Linear(
          {0, axis - half - wall}, {0, axis + half + wall},
          {{0.0f, Mix(kWall, kTissueTop, 0.3f)}, {0.5f, kWall}, {1.0f, Mix(kWall, kTissueBottom, 0.3f)}}));
  // The wall fill spans y = 175 to 203; the lumen covers 179 to 199 of it, leaving 4 pixels of
  // wall on each side. Drawn in the other order, the walls would hide the lumen.
  vessel.FillPath(Path::Rect(left, axis - half, right - left, kAngleLumenHeight),
                  Paint::Linear({0, axis - half}, {0, axis + half},
                                {{0.0f, Mix(kLumen, theme::kNight, 0.35f)},
                                 {0.5f, kLumen},
                                 {1.0f, Mix(kLumen, theme::kNight, 0.35f)}}));
  // Fade the two ends over 24 pixels.
  Canvas fade(s.width, s.height);
  // Over the vessel's 320 pixels the inner stops fall at 0.075 and 0.925, that is x = 124 and 396.
  fade.FillAll(Paint::Linear({left, 0}, {right, 0},
                             {{0.0f, WithAlpha(theme::kWhite, 0.0f)},
                              {static_cast<float>(24.0 / (right - left)), theme::kWhite},
                              {static_cast<float>(1.0 - 24.0 / (right - left)), theme::kWhite},
                              {1.0f, WithAlpha(theme::kWhite, 0.0f)}}));
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const float a = fade.At(x, y).a;
      const Pixel p = vessel.At(x, y);
      // Colour is scaled together with alpha, as premultiplied pixels need; scaling alpha alone
      // would leave the ends too bright. Near x = 112 about half of the vessel remains.
      c.BlendPixel(x, y, Pixel{p.r * a, p.g * a, p.b * a, p.a * a});
    }
  }
  return c;
}

Canvas DrawTransducerSprite(int scale) {
  // Every coordinate and stroke width is multiplied by k, so the larger sprite is drawn afresh at
  // its own size and not enlarged from the small one.
  const double k = scale;
  Canvas c(kTransducerSize.width * scale, kTransducerSize.height * scale);
  // Housing: a rounded grey body, its face (the crystal) at the right edge.
  const Path body = Path::RoundedRect(0.5 * k, 1.5 * k, 13.0 * k, 11.0 * k, 2.5 * k);
  c.FillPath(body, Paint::Linear({0, 1.5 * k}, {0, 12.5 * k},
                                 {{0.0f, Hex(0xC9D3DD)}, {0.5f, Hex(0x8E9BA8)}, {1.0f, Hex(0x55616D)}}));
  c.StrokePath(body, 0.8 * k, Paint::Solid(Hex(0x2A323B)));
  // The face starts at 13.0 while the body ends at 13.5, so the overlap hides the joint. Its right
  // edge at 17.5 plus half the 0.8 stroke reaches 17.9, just inside the 18-unit width.
  const Path face = Path::RoundedRect(13.0 * k, 0.5 * k, 4.5 * k, 13.0 * k, 1.2 * k);
  c.FillPath(face,
             Paint::Linear({13.0 * k, 0}, {17.5 * k, 0}, {{0.0f, Hex(0x1E6FE8)}, {1.0f, theme::kCyan}}));
  c.StrokePath(face, 0.8 * k, Paint::Solid(Hex(0x0B2E4A)));
  // Grip lines on the body.
  for (int g = 0; g < 3; ++g) {
    const double x = (4.0 + 3.0 * g) * k;
    c.StrokePath(Path::Polyline({{x, 4.0 * k}, {x, 10.0 * k}}), 0.7 * k,
                 Paint::Solid(WithAlpha(Hex(0x2A323B), 0.6f)));
  }
  return c;
}

std::vector<AssetFile> BuildDemonstrationAssets() {
  std::vector<AssetFile> files;
  files.push_back(BmpAsset("Images/z_blank.bmp", DrawBlankPanel(), kPanelBottom));
  files.push_back(BmpAsset("Images/z_angle.bmp", DrawAnglePicture(), kGel));
  files.push_back(PngAsset("icons/demonstration/transducer.png", DrawTransducerSprite(1)));
  files.push_back(PngAsset("icons/demonstration/transducer@2x.png", DrawTransducerSprite(2)));
  return files;
}

}  // namespace sonavi::assets
