#pragma once

// Every file the generator writes, built in memory in a fixed order.
//
// Folder layout under the output folder:
//   Images/  z_start.bmp, z_tcd.bmp, z_doppler.bmp (24-bit), the speaker
//            bitmaps, the scale markers (24-bit) and the colour-scale strip
//            (8-bit, 32 x 86)
//   icons/toolbar/  one PNG per toolbar button, 24 px, and NAME@2x.png, 48 px
//   icons/window/   NAME_32.png and NAME_64.png window icons
//   icons/instrument/  the speaker and marker images as PNG with alpha, 1x and @2x
//   click.wav        16-bit mono PCM at 44100 Hz
//   assets.txt       the list of the files above with their sizes

#include <filesystem>
#include <string>
#include <vector>

#include "image_files.h"

namespace sonavi::assets {

struct AssetFile {
  std::string path;  // relative to the output folder, '/' separated
  Bytes bytes;
  // For pictures: the image as RGBA rows top-down, for previews.
  int previewWidth = 0;
  int previewHeight = 0;
  Bytes previewRgba;
};

std::vector<AssetFile> BuildAllAssets();

// Writes the files under outDir; false with a message on the first failure.
bool WriteAssets(const std::filesystem::path& outDir, const std::vector<AssetFile>& files,
                 std::string* error);
// Writes a PNG of every file that has a preview into previewDir.
bool WritePreviews(const std::filesystem::path& previewDir, const std::vector<AssetFile>& files,
                   std::string* error);

}  // namespace sonavi::assets
