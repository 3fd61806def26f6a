#pragma once

// The pictures the instrument's windows read from the picture folder, and
// the key-colour transparency of the scale markers. The shared pens, fonts,
// colour table and the picture loading are in graphics/shared_graphics.h.

#include <QImage>

#include <string_view>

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

// The picture with every pixel of its top-left pixel's colour made
// transparent; a null image stays null.
QImage WithKeyColourTransparent(const QImage& picture);

}  // namespace sonavi::ui
