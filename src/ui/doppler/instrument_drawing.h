#pragma once

// Small pieces the instrument's windows draw with: the shared fonts, pens
// and colours as Qt objects, the spectral colour table, and the pictures of
// the image folder as QImages.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPen>
#include <QString>

#include <filesystem>
#include <optional>
#include <string_view>

#include "graphics/shared_palette.h"

namespace sonavi::ui {

// The pictures the instrument reads from the image folder.
// The speaker button's faces: sound on and muted.
inline constexpr std::string_view kSpeakerOnPicture = "speaker_on.bmp";
inline constexpr std::string_view kSpeakerOffPicture = "speaker_off.bmp";
// The velocity scale's markers: three square cells side by side, the
// baseline marker, the arrow up for "Twrd" and the arrow down for "Away".
// The colour of the picture's top-left pixel is transparent.
inline constexpr std::string_view kScaleMarkersPicture = "scale_markers.bmp";
inline constexpr int kMarkerCell = 16;
inline constexpr int kBaselineMarkerCell = 0, kTowardArrowCell = 1, kAwayArrowCell = 2;
// The window icons, program folder + this + "_32.png" / "_64.png".
inline constexpr std::string_view kInstrumentWindowIcon = "icons/window/doppler_instrument";

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ToQColor(const graphics::RgbColour& colour);
// pixelScale multiplies the font's height (display size factor).
QFont SharedQFont(graphics::SharedFont font, int pixelScale = 1);
QPen SharedQPen(graphics::SharedPen pen);

// The 256 colours of the shared bitmap description (the spectral palette at
// 128..207), as an Indexed8 image's colour table.
QList<QRgb> SpectralColourTable();

// folder/name (the image folder when folder is nullopt) as an ARGB32 image;
// a null image when the file is missing or unreadable.
QImage LoadPicture(std::string_view name, const std::optional<std::filesystem::path>& folder);

// The picture with every pixel of its top-left pixel's colour made
// transparent; a null image stays null.
QImage WithKeyColourTransparent(const QImage& picture);

// The window icon of the program folder's icon files (32 and 64 pixels);
// a null icon when neither is there.
QIcon WindowIcon(std::string_view stem);

}  // namespace sonavi::ui
