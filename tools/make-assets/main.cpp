// sonavi-make-assets OUTDIR [--preview DIR] [--threads N]
// sonavi-make-assets --gif-fixtures DIR
//
// Draws every picture, icon and sound the program reads and writes them
// under OUTDIR; with --preview, also a PNG of each picture into DIR. The head
// pictures are ray traced on N threads (default: the processor count); the
// bytes are the same at any count. The second form writes the test
// animations (NAME.gif) into DIR.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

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
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--preview" && i + 1 < argc) {
      previewDir = argv[++i];
    } else if (arg == "--threads" && i + 1 < argc) {
      const std::string_view n = argv[++i];
      int value = 0;
      const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
      if (ec != std::errc{} || end != n.data() + n.size() || value < 1 || value > 256) {
        outDir.clear();
        break;
      }
      threads = value;
    } else if (outDir.empty() && !arg.starts_with("--")) {
      outDir = arg;
    } else {
      outDir.clear();
      break;
    }
  }
  if (outDir.empty()) {
    std::fprintf(stderr, "usage: sonavi-make-assets OUTDIR [--preview DIR] [--threads N]\n");
    return 2;
  }
  const std::vector<sonavi::assets::AssetFile> files = sonavi::assets::MergeAssets(
      sonavi::assets::BuildAllAssets(), sonavi::assets::BuildInsonationAssets(threads));
  std::string error;
  if (!sonavi::assets::WriteAssets(outDir, files, &error) ||
      (!previewDir.empty() && !sonavi::assets::WritePreviews(previewDir, files, &error))) {
    std::fprintf(stderr, "sonavi-make-assets: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
