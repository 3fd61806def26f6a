/*
 * Builds the generator's output files in memory as a list of path and bytes, then writes that list
 * to disk. Drawing, spectrum and sound code elsewhere supplies the content; the helpers here
 * encode it as BMP, PNG or WAV, and the bitmap helpers also keep RGBA pixels for a preview.
 * BuildAllAssets ends its list with assets.txt, while BuildInsonationAssets adds no such entry, so
 * its result is joined through MergeAssets, which renews the list. WriteAssets and WritePreviews
 * come last and only read the finished entries.
 */
#include "asset_set.h"

#include <algorithm>
#include <string_view>

#include "click_sound.h"
#include "course_assets.h"
#include "course_spectra.h"
#include "demonstration_pictures.h"
#include "head_pictures.h"
#include "icons.h"
#include "motifs.h"
#include "panels/rcbf_template.h"
#include "pictures.h"
#include "textbook_assets.h"

namespace sonavi::assets {

namespace {

const Colour kButtonFace = Hex(0xF0F0F0);  // behind the speaker bitmaps
const Colour kScaleBox = Hex(0xFFFFFF);    // behind the markers: the scale box is white

// Turns RGB triples into RGBA with alpha 255, so 6 bytes become 8. The loop bound i + 2 < size
// drops an incomplete triple at the end instead of reading past it, and empty input gives an empty
// result.
Bytes Opaque(const Bytes& rgb) {
  Bytes rgba;
  rgba.reserve(rgb.size() / 3 * 4);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  }
  return rgba;
}

AssetFile Bmp24(std::string path, const Canvas& canvas, Colour background) {
  return BmpAsset(std::move(path), canvas, background);
}

AssetFile Png(std::string path, const Canvas& canvas) {
  return PngAsset(std::move(path), canvas);
}

// The file keeps one palette index per pixel, but a preview needs real colours, so each index is
// looked up in the same table that goes into the BMP. A 32 x 86 strip has 2752 indices and yields
// 11008 preview bytes.
AssetFile StripBitmap() {
  const ColourTable table = SpectralColourTable();
  const Bytes indices = BuildStripIndices();
  AssetFile f =
      File("Images/colour_strip.bmp", EncodeBmp8(kStripSize.width, kStripSize.height, indices, table));
  f.previewWidth = kStripSize.width;
  f.previewHeight = kStripSize.height;
  for (std::uint8_t i : indices) {
    const PaletteEntry e = table[i];
    f.previewRgba.insert(f.previewRgba.end(), {e.r, e.g, e.b, 255});
  }
  return f;
}

// The rCBF image's territory template (bitmap 149): flat colours, drawn by
// the engine's template so that the headless runner classifies the same picture.
AssetFile RcbfTemplateBitmap() {
  const panels::TemplatePicture picture = panels::DrawRcbfTemplate();
  return BmpAsset("Images/rcbf_template.bmp", panels::kRcbfMapSize, panels::kRcbfMapSize,
                  Bytes(picture.begin(), picture.end()));
}

// The list of every file with its size, as the last file.
void AppendList(std::vector<AssetFile>& files) {
  // The text is complete before the new entry is pushed, so assets.txt does not list itself. Each
  // line is the path, a space and the size in bytes, in the order of the vector.
  std::string list;
  for (const AssetFile& f : files) list += f.path + " " + std::to_string(f.bytes.size()) + "\n";
  files.push_back(File("assets.txt", Bytes(list.begin(), list.end())));
}

}  // namespace

AssetFile File(std::string path, Bytes bytes) {
  AssetFile f;
  f.path = std::move(path);
  f.bytes = std::move(bytes);
  return f;
}

// rgb must hold width * height * 3 bytes: the preview is made from the same rows and is later
// encoded with these dimensions.
AssetFile BmpAsset(std::string path, int width, int height, const Bytes& rgb) {
  AssetFile f = File(std::move(path), EncodeBmp24(width, height, rgb));
  f.previewWidth = width;
  f.previewHeight = height;
  f.previewRgba = Opaque(rgb);
  return f;
}

// A 24-bit BMP has no alpha, so the canvas is flattened onto background first; soft edges
// therefore suit only that colour.
AssetFile BmpAsset(std::string path, const Canvas& canvas, Colour background) {
  return BmpAsset(std::move(path), canvas.Width(), canvas.Height(), canvas.ToRgb8(background));
}

// Sets no preview, so WritePreviews passes over it; the file is already a PNG.
AssetFile PngAsset(std::string path, const Canvas& canvas) {
  return File(std::move(path), EncodePng(canvas.Width(), canvas.Height(), canvas.ToRgba8()));
}

std::vector<AssetFile> BuildAllAssets() {
  std::vector<AssetFile> files;
  files.push_back(Bmp24("Images/z_start.bmp", DrawStartPicture(), theme::kNight));
  files.push_back(Bmp24("Images/z_tcd.bmp", DrawBackgroundPicture(), theme::kNight));
  files.push_back(Bmp24("Images/z_doppler.bmp", DrawDopplerPortrait(), theme::kNight));
  files.push_back(Bmp24("Images/z_willis.bmp", DrawWillisPicture(), theme::kNight));

  // The instrument's bitmaps: the speaker button (sound on, muted), the
  // velocity scale's markers and the colour-scale strip.
  files.push_back(Bmp24("Images/speaker_on.bmp", DrawSpeaker(true, 24), kButtonFace));
  files.push_back(Bmp24("Images/speaker_off.bmp", DrawSpeaker(false, 24), kButtonFace));
  files.push_back(Bmp24("Images/scale_markers.bmp", DrawScaleMarkers(16), kScaleBox));
  files.push_back(StripBitmap());
  files.push_back(RcbfTemplateBitmap());
  // Each size is drawn afresh rather than scaled up from the small one. Qt picks the @2x file by
  // its name on high-density screens, so both must share the stem.
  for (bool on : {true, false}) {
    const std::string stem = on ? "icons/instrument/speaker_on" : "icons/instrument/speaker_off";
    files.push_back(Png(stem + ".png", DrawSpeaker(on, 24)));
    files.push_back(Png(stem + "@2x.png", DrawSpeaker(on, 48)));
  }
  files.push_back(Png("icons/instrument/scale_markers.png", DrawScaleMarkers(16)));
  files.push_back(Png("icons/instrument/scale_markers@2x.png", DrawScaleMarkers(32)));

  for (const ToolbarIcon& icon : ToolbarIcons()) {
    const std::string stem = "icons/toolbar/" + std::string(icon.name);
    files.push_back(Png(stem + ".png", DrawToolbarIcon(icon.glyph, 24)));
    files.push_back(Png(stem + "@2x.png", DrawToolbarIcon(icon.glyph, 48)));
  }
  for (const WindowIcon& icon : WindowIcons()) {
    const std::string stem = "icons/window/" + std::string(icon.name);
    files.push_back(Png(stem + "_32.png", DrawWindowIcon(icon.glyph, 32)));
    files.push_back(Png(stem + "_64.png", DrawWindowIcon(icon.glyph, 64)));
  }
  // The about box shows the program's icon at 64 pixels: at scale factor 2
  // it takes this one.
  files.push_back(Png("icons/window/sonavi_128.png", DrawWindowIcon(Glyph::kProgram, 128)));

  // The returned vector lives until the loop ends, so its elements can be moved out instead of
  // copying their bytes.
  for (AssetFile& f : BuildTextbookAssets()) files.push_back(std::move(f));
  for (AssetFile& f : BuildDemonstrationAssets()) files.push_back(std::move(f));

  // The desktop's program icon in the hicolor theme's sizes, for the
  // package (not part of the program folder).
  for (const int size : kDesktopIconSizes) {
    files.push_back(Png(DesktopIconPath(size), DrawWindowIcon(Glyph::kProgram, size)));
  }

  files.push_back(File("click.wav", EncodeWav16(kClickSampleRate, 1, SynthesiseClick())));
  for (AssetFile& f : BuildCourseAssets()) files.push_back(std::move(f));
  for (AssetFile& f : BuildCourseSpectra()) files.push_back(std::move(f));

  // Must stay after the last push_back, or later files would be missing from the list.
  AppendList(files);
  return files;
}

// The result carries no assets.txt; MergeAssets supplies one that covers both sets.
std::vector<AssetFile> BuildInsonationAssets(int threads) {
  std::vector<AssetFile> files;
  for (const HeadPictureFile& shot : HeadPictureFiles()) {
    files.push_back(BmpAsset(shot.path, shot.width, shot.height, HeadScene(shot).Render(threads)));
  }
  // Added through File, not BmpAsset, so this bitmap gets no preview.
  files.push_back(File("Images/Z_RESTORE.BMP", DrawRestoreBitmap()));
  for (int size : {32, 64}) {
    const std::string suffix = "_" + std::to_string(size) + ".png";
    files.push_back(Png("icons/cursors/tilt" + suffix, DrawTiltCursor(size)));
    files.push_back(Png("icons/cursors/move" + suffix, DrawMoveCursor(size)));
  }
  for (int size : {16, 32}) {
    files.push_back(Png("icons/insonation/help_" + std::to_string(size) + ".png", DrawHelpIcon(size)));
  }
  return files;
}

std::vector<AssetFile> MergeAssets(std::vector<AssetFile> files, std::vector<AssetFile> more) {
  // The old list has to go before the new one is made; otherwise the result would hold two
  // assets.txt entries and the new list would name the old one. Only files is filtered, so more
  // should come without a list. Equal paths in the two sets are not merged.
  std::erase_if(files, [](const AssetFile& f) { return f.path == "assets.txt"; });
  for (AssetFile& f : more) files.push_back(std::move(f));
  AppendList(files);
  return files;
}

// Stops at the first failure and leaves the files written before it in place; WriteBytes receives
// error for the message.
bool WriteAssets(const std::filesystem::path& outDir, const std::vector<AssetFile>& files,
                 std::string* error) {
  for (const AssetFile& f : files) {
    if (!WriteBytes(outDir / std::filesystem::path(f.path), f.bytes, error)) return false;
  }
  return true;
}

bool WritePreviews(const std::filesystem::path& previewDir, const std::vector<AssetFile>& files,
                   std::string* error) {
  for (const AssetFile& f : files) {
    if (f.previewRgba.empty()) continue;
    // Only the file name is kept, so Images/z_start.bmp becomes z_start.png directly in
    // previewDir. Files with previews therefore need distinct names even when their folders
    // differ.
    const std::filesystem::path name = std::filesystem::path(f.path).filename().replace_extension(".png");
    if (!WriteBytes(previewDir / name, EncodePng(f.previewWidth, f.previewHeight, f.previewRgba), error)) {
      return false;
    }
  }
  return true;
}

}  // namespace sonavi::assets
