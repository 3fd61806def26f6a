// sonavi-make-assets OUTDIR [--preview DIR]
//
// Draws every picture, icon and sound the program reads and writes them
// under OUTDIR; with --preview, also a PNG of each picture into DIR.

#include <cstdio>
#include <string>
#include <string_view>

#include "asset_set.h"

int main(int argc, char** argv) {
  std::string outDir;
  std::string previewDir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--preview" && i + 1 < argc) {
      previewDir = argv[++i];
    } else if (outDir.empty() && !arg.starts_with("--")) {
      outDir = arg;
    } else {
      outDir.clear();
      break;
    }
  }
  if (outDir.empty()) {
    std::fprintf(stderr, "usage: sonavi-make-assets OUTDIR [--preview DIR]\n");
    return 2;
  }
  const std::vector<sonavi::assets::AssetFile> files = sonavi::assets::BuildAllAssets();
  std::string error;
  if (!sonavi::assets::WriteAssets(outDir, files, &error) ||
      (!previewDir.empty() && !sonavi::assets::WritePreviews(previewDir, files, &error))) {
    std::fprintf(stderr, "sonavi-make-assets: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
