// sonavi-make-assets OUTDIR [--preview DIR]
// sonavi-make-assets --gif-fixtures DIR
//
// Draws every picture, icon and sound the program reads and writes them
// under OUTDIR; with --preview, also a PNG of each picture into DIR. The
// second form writes the test animations (NAME.gif) into DIR.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "asset_set.h"
#include "gif_file.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--gif-fixtures") {
    const std::filesystem::path dir = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const sonavi::assets::GifFixture& f : sonavi::assets::GifFixtures()) {
      std::ofstream out(dir / (f.name + ".gif"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
      if (!out) {
        std::fprintf(stderr, "sonavi-make-assets: cannot write %s.gif\n", f.name.c_str());
        return 1;
      }
    }
    return 0;
  }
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
