#pragma once

// Every file the generator writes, built in memory in a fixed order.
//
// Folder layout under the output folder:
//   Images/  z_start.bmp, z_tcd.bmp, z_doppler.bmp (24-bit), the speaker
//            bitmaps, the scale markers (24-bit) and the colour-scale strip
//            (8-bit, 32 x 86)
//   icons/toolbar/  one PNG per toolbar button, 24 px, and NAME@2x.png, 48 px
//   icons/window/   NAME_32.png and NAME_64.png window icons (and sonavi_128.png)
//   icons/instrument/  the speaker and marker images as PNG with alpha, 1x and @2x
//   Images/z_lat_l.bmp ... z_ext_r.bmp, Z_RESTORE.BMP  the 3D window's pictures
//   icons/cursors/, icons/insonation/  its cursors and help icon
//   click.wav        16-bit mono PCM at 44100 Hz
//   assets.txt       the list of the files above with their sizes

#include <filesystem>
#include <string>
#include <vector>

#include "image_files.h"
#include "raster.h"

namespace sonavi::assets {

struct AssetFile {
  std::string path;  // relative to the output folder, '/' separated
  Bytes bytes;
  // For pictures: the image as RGBA rows top-down, for previews.
  int previewWidth = 0;
  int previewHeight = 0;
  Bytes previewRgba;
};

// A file of the given bytes, without a preview.
AssetFile File(std::string path, Bytes bytes);
// A 24-bit BMP of RGB rows (top-down), with its preview.
AssetFile BmpAsset(std::string path, int width, int height, const Bytes& rgb);
// A 24-bit BMP of the canvas over background, with its preview.
AssetFile BmpAsset(std::string path, const Canvas& canvas, Colour background);
// A PNG of the canvas with its alpha.
AssetFile PngAsset(std::string path, const Canvas& canvas);

std::vector<AssetFile> BuildAllAssets();

// The 3D insonation window's files: the approach pictures (ray traced on up
// to threads threads, the same bytes at any count), the black save-under
// bitmap Images/Z_RESTORE.BMP, the tilt and move cursors
// (icons/cursors/NAME_32.png, _64.png) and the help button's icon
// (icons/insonation/help_16.png, _32.png).
std::vector<AssetFile> BuildInsonationAssets(int threads);
// files with more added before its list, and the list (assets.txt) renewed.
std::vector<AssetFile> MergeAssets(std::vector<AssetFile> files, std::vector<AssetFile> more);

// Writes the files under outDir; false with a message on the first failure.
bool WriteAssets(const std::filesystem::path& outDir, const std::vector<AssetFile>& files,
                 std::string* error);
// Writes a PNG of every file that has a preview into previewDir.
bool WritePreviews(const std::filesystem::path& previewDir, const std::vector<AssetFile>& files,
                   std::string* error);

}  // namespace sonavi::assets
