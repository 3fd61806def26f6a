// The asset generator: the files it writes, their formats and sizes, that two
// runs give the same bytes, the click sound, and the rasteriser's coverage
// and clipping.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "anatomy/anatomy_picture_layout.h"
#include "anatomy/animation_requests.h"
#include "asset_set.h"
#include "demonstration_pictures.h"
#include "doppler/spectral_palette.h"
#include "icons.h"
#include "image_files.h"
#include "panels/rcbf_image.h"
#include "panels/rcbf_template.h"
#include "pictures.h"
#include "raster.h"
#include "stroke_font.h"

namespace sonavi::assets {
namespace {

// Returns the 16-bit value widened to 32 bits, which lets Le32 shift the upper half left by 16 in
// unsigned arithmetic. Nothing here checks the length, so a caller has to know that o + 1 lies
// inside b.
std::uint32_t Le16(const Bytes& b, std::size_t o) {
  return b[o] | (b[o + 1] << 8);
}
std::uint32_t Le32(const Bytes& b, std::size_t o) {
  return Le16(b, o) | (Le16(b, o + 2) << 16);
}
// Big-endian, for PNG chunk fields and the Adler-32 trailer. The top byte is cast before its shift
// because a byte promotes to int, where a value of 0x80 or more shifted by 24 would reach the sign
// bit.
std::uint32_t Be32(const Bytes& b, std::size_t o) {
  return (static_cast<std::uint32_t>(b[o]) << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3];
}

// Builds the whole asset set once for the suite and shares it between the tests through a static
// pointer, since gtest makes a new fixture object for each test. The tests only read the set; a
// test that changed it would affect those run after it.
class GeneratedAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { files_ = new std::vector<AssetFile>(BuildAllAssets()); }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  // Linear search by exact path. The result points into files_, so it holds until
  // TearDownTestSuite, and it is null for an unknown path; callers assert on that before they use
  // the bytes.
  static const AssetFile* Find(const std::string& path) {
    for (const AssetFile& f : *files_) {
      if (f.path == path) return &f;
    }
    return nullptr;
  }

  static std::vector<AssetFile>* files_;
};

std::vector<AssetFile>* GeneratedAssets::files_ = nullptr;

TEST_F(GeneratedAssets, WritesEveryExpectedFileAndListsIt) {
  // The process id keeps test processes running at the same time out of each other's folder.
  // Removing the folder first means that a file left by an earlier process with the same id cannot
  // satisfy the existence checks below.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sonavi_assets_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string error;
  ASSERT_TRUE(WriteAssets(dir, *files_, &error)) << error;

  // A list of files that must exist, not the complete set: further assets are allowed here, and
  // the comparison with files_ at the end covers the total.
  std::vector<std::string> expected = {"Images/z_start.bmp",
                                       "Images/z_tcd.bmp",
                                       "Images/z_doppler.bmp",
                                       "Images/z_willis.bmp",
                                       "Images/speaker_on.bmp",
                                       "Images/speaker_off.bmp",
                                       "Images/scale_markers.bmp",
                                       "Images/colour_strip.bmp",
                                       "Images/rcbf_template.bmp",
                                       "click.wav",
                                       "icons/window/sonavi_32.png",
                                       "icons/window/sonavi_64.png",
                                       "assets.txt"};
  for (const ToolbarIcon& icon : ToolbarIcons()) {
    expected.push_back("icons/toolbar/" + std::string(icon.name) + ".png");
    expected.push_back("icons/toolbar/" + std::string(icon.name) + "@2x.png");
  }
  for (const std::string& path : expected) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / path)) << path;
    EXPECT_GT(std::filesystem::file_size(dir / path), 0u) << path;
  }

  // The list names every other file with its size on disk.
  std::ifstream list(dir / "assets.txt");
  std::string path;
  std::uintmax_t size = 0;
  std::set<std::string> listed;
  // Extraction splits at white space, so an entry has to be a path without spaces followed by its
  // size. The loop ends at the first entry that does not parse, and the count after it then comes
  // out short.
  while (list >> path >> size) {
    listed.insert(path);
    EXPECT_EQ(std::filesystem::file_size(dir / path), size) << path;
  }
  // The extra one is assets.txt, which does not list itself. Because listed is a set, a path
  // written twice counts once and makes this comparison fail.
  EXPECT_EQ(listed.size() + 1, files_->size());
  std::filesystem::remove_all(dir);
}

TEST(ToolbarIconsTest, EveryToolbarCommandWithAnActionHasAnIcon) {
  std::set<int> withIcon;
  for (const ToolbarIcon& icon : ToolbarIcons()) withIcon.insert(icon.command);
  // Checked in one direction only: a listed command without an icon fails, while an icon for some
  // other command passes.
  for (int command : {32772, 32848, 32774, 32783, 32782, 32880, 32775, 32839, 32858, 57664, 57607}) {
    EXPECT_TRUE(withIcon.count(command)) << command;
  }
}

// One expected bitmap. A depth of 8 bits also implies a colour table of 256 entries, and 24 bits
// implies none; the pixel offset and the file size are derived from that.
struct BmpCase {
  const char* path;
  int width;
  int height;
  int bits;
};

TEST_F(GeneratedAssets, BitmapHeadersAreValidWithTheirSizesAndDepths) {
  const BmpCase cases[] = {
      {"Images/z_start.bmp", 640, 400, 24},       {"Images/z_tcd.bmp", 900, 700, 24},
      {"Images/z_doppler.bmp", 360, 440, 24},     {"Images/z_willis.bmp", 600, 720, 24},
      {"Images/speaker_on.bmp", 24, 24, 24},      {"Images/speaker_off.bmp", 24, 24, 24},
      {"Images/scale_markers.bmp", 48, 16, 24},   {"Images/colour_strip.bmp", 32, 86, 8},
      {"Images/rcbf_template.bmp", 128, 128, 24}, {"Images/z_blank.bmp", 560, 400, 24},
      {"Images/z_angle.bmp", 560, 256, 24},
  };
  for (const BmpCase& c : cases) {
    SCOPED_TRACE(c.path);
    const AssetFile* f = Find(c.path);
    ASSERT_NE(f, nullptr);
    const Bytes& b = f->bytes;
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), b.size());
    // The colour table takes four bytes an entry, so the pixels start at 54 in a 24-bit file and
    // at 54 + 1024 = 1078 in an 8-bit one.
    const std::uint32_t colours = c.bits == 8 ? 256 : 0;
    EXPECT_EQ(Le32(b, 10), 14 + 40 + colours * 4);  // pixel offset
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(Le32(b, 18)), c.width);
    EXPECT_EQ(static_cast<std::int32_t>(Le32(b, 22)), c.height);  // positive: bottom-up
    EXPECT_EQ(Le16(b, 26), 1u);
    EXPECT_EQ(Le16(b, 28), static_cast<std::uint32_t>(c.bits));
    EXPECT_EQ(Le32(b, 30), 0u);  // uncompressed
    // BMP rows are padded to a multiple of four bytes, so the bits are rounded up to whole 32-bit
    // words. For 900 pixels of 24 bits: (21600 + 31) / 32 = 675 words, or 2700 bytes. A 10-pixel
    // row would need 30 bytes and take 32.
    const std::uint32_t stride = ((static_cast<std::uint32_t>(c.bits * c.width) + 31) / 32) * 4;
    EXPECT_EQ(Le32(b, 34), stride * static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(Le32(b, 46), colours);
    EXPECT_EQ(b.size(), Le32(b, 10) + stride * static_cast<std::uint32_t>(c.height));
  }
}

TEST_F(GeneratedAssets, StripUsesTheSpectralPaletteWithLowIntensitiesAtTheBottom) {
  const AssetFile* f = Find("Images/colour_strip.bmp");
  ASSERT_NE(f, nullptr);
  const Bytes& b = f->bytes;
  const doppler::SpectralPalette palette = doppler::BuildSpectralPalette();
  for (int i = 0; i < doppler::kSpectralPaletteSize; ++i) {
    // The spectral colours start at entry 128 of the file's colour table, which itself starts
    // after the 54 header bytes. Palette colour 0 is therefore read at 54 + 128 * 4 = 566.
    const std::size_t o = 54 + static_cast<std::size_t>(128 + i) * 4;  // blue, green, red, 0
    EXPECT_EQ(b[o + 2], palette[static_cast<std::size_t>(i)].r) << i;
    EXPECT_EQ(b[o + 1], palette[static_cast<std::size_t>(i)].g) << i;
    EXPECT_EQ(b[o], palette[static_cast<std::size_t>(i)].b) << i;
  }
  const std::size_t pixels = Le32(b, 10);
  // Rows are stored bottom-up, so row 0 is the first in the file. The step of 32 is the picture's
  // width at one byte a pixel, already a multiple of four and so without padding.
  auto at = [&](int x, int rowFromBottom) {
    return b[pixels + static_cast<std::size_t>(rowFromBottom) * 32 + x];
  };
  // One column from each ramp: lowest intensity at the bottom, highest at the top.
  const int lowest[] = {128, 160, 191, 192};
  const int highest[] = {151, 191, 160, 207};
  for (int group = 0; group < 4; ++group) {
    // Each ramp is 8 columns wide and is sampled at columns 3, 11, 19 and 27. The third runs
    // backwards through the table, from 191 at the bottom to 160 at the top, so a higher index
    // does not mean a higher intensity everywhere.
    EXPECT_EQ(at(group * 8 + 3, 0), lowest[group]) << group;
    EXPECT_EQ(at(group * 8 + 3, 85), highest[group]) << group;
  }
  for (std::size_t i = pixels; i < b.size(); ++i) {
    EXPECT_GE(b[i], 128);
    EXPECT_LE(b[i], 207);
  }
}

// The rCBF template as the program reads it: every pixel of the file falls in
// the class the engine's picture gives it, the classes are where the map
// needs them and the two halves match.
TEST_F(GeneratedAssets, RcbfTemplateClassesCountedFromTheFile) {
  const AssetFile* f = Find("Images/rcbf_template.bmp");
  ASSERT_NE(f, nullptr);
  const Bytes& b = f->bytes;
  const int side = panels::kRcbfMapSize;
  // No row padding appears in this size because 128 * 3 = 384 is a multiple of four. The offsets
  // below rely on it: they step through the file as one unbroken run of three-byte pixels.
  ASSERT_EQ(b.size(), 54u + static_cast<std::size_t>(side * side * 3));
  std::map<int, int> counts;
  std::vector<int> codes(static_cast<std::size_t>(side * side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::size_t o = 54 + static_cast<std::size_t>(((side - 1 - y) * side + x) * 3);  // bottom-up
      // The file holds blue, green, red, and the classifier is given red first. Picture row 0 is
      // the last one stored; with a side of 128 it starts at 54 + 127 * 128 * 3 = 48822.
      const int code = panels::ClassifyTemplatePixel(b[o + 2], b[o + 1], b[o]);
      codes[static_cast<std::size_t>(y * side + x)] = code;
      ++counts[code];
    }
  }
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side / 2; ++x) {
      // Column x is compared with its mirror image, 0 with 127 up to 63 with 64, so half the width
      // covers every pair.
      ASSERT_EQ(codes[static_cast<std::size_t>(y * side + x)],
                codes[static_cast<std::size_t>(y * side + side - 1 - x)])
          << x << "," << y;
    }
  }
  panels::RcbfImageState state;
  // The engine classifies the picture as drawn, without going through the file. Equal maps then
  // mean that the bytes on file give each class the same number of pixels.
  ASSERT_TRUE(state.ClassifyTemplate(panels::DrawRcbfTemplate(), side, side));
  std::map<int, int> engine;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) ++engine[state.CodeAt(x, y)];
  EXPECT_EQ(counts, engine);
  // This has to come before the lookups below: operator[] on a map inserts a zero for a missing
  // class, which would raise the size and hide the gap.
  EXPECT_EQ(counts.size(), 5u);
  // A slice fills most of the square; the filling is the largest class and
  // the rim the smallest.
  EXPECT_LT(counts[panels::kCodeBackground], side * side / 2);
  EXPECT_GT(counts[panels::kCodeOther], counts[panels::kCodeRed]);
  EXPECT_GT(counts[panels::kCodeOther], counts[panels::kCodeGreen]);
  EXPECT_LT(counts[panels::kCodeBlue], counts[panels::kCodeGreen]);
  EXPECT_GT(counts[panels::kCodeBlue], 300);
}

// Unpacks a PNG written with stored deflate blocks; empty on any fault.
Bytes UnpackStoredPng(const Bytes& png, std::uint32_t* width, std::uint32_t* height) {
  // The length is tested first, so that the comparison never reads past the end of a short buffer.
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) return {};
  Bytes idat;
  // A PNG chunk is a four-byte length, a four-byte type, the data and a four-byte CRC, hence the
  // 12 bytes beyond the data. The loop condition guarantees room for those 12, and the next check
  // for the data, before either is read.
  for (std::size_t pos = 8; pos + 12 <= png.size();) {
    const std::uint32_t len = Be32(png, pos);
    if (pos + 12 + len > png.size()) return {};
    // The CRC covers the type as well as the data but not the length, so it runs over len + 4
    // bytes from pos + 4 and is stored right after the data.
    if (Crc32(png.data() + pos + 4, len + 4) != Be32(png, pos + 8 + len)) return {};
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(pos + 8));
    if (type == "IHDR") {
      *width = Be32(png, pos + 8);
      *height = Be32(png, pos + 12);
    } else if (type == "IDAT") {
      // The compressed stream may be divided over several IDAT chunks, so their data is joined
      // before it is unpacked. Chunks of other types only have their CRC checked.
      idat.insert(idat.end(), png.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(pos + 8 + len));
    }
    pos += 12 + len;
  }
  // Six bytes are the two of the zlib header plus the four of the checksum. The header read as a
  // big-endian number must be a multiple of 31, as 0x7801 = 30721 = 31 * 991 is.
  if (idat.size() < 6 || ((idat[0] << 8) | idat[1]) % 31 != 0) return {};
  Bytes raw;
  std::size_t p = 2;
  bool last = false;
  while (!last && p + 5 <= idat.size()) {
    // A stored block has five bytes before its data: a flag byte whose lowest bit marks the last
    // block, the length, and the length's complement. Stored data ends on a byte boundary, so the
    // next block can be found by bytes alone.
    last = (idat[p] & 1) != 0;
    const std::uint32_t len = Le16(idat, p + 1);
    // The second length field must be the first with all its bits inverted: a length of 0x0064
    // goes with 0xFF9B. A block that claims more data than is left is refused before the copy.
    if ((Le16(idat, p + 3) ^ 0xFFFF) != len || p + 5 + len > idat.size()) return {};
    raw.insert(raw.end(), idat.begin() + static_cast<std::ptrdiff_t>(p + 5),
               idat.begin() + static_cast<std::ptrdiff_t>(p + 5 + len));
    p += 5 + len;
  }
  // After the last block exactly the four checksum bytes must remain. A stream that stops without
  // a last block, or has bytes left over, is refused just like one with a wrong Adler-32 sum.
  if (!last || p + 4 != idat.size() || Be32(idat, p) != Adler32(raw.data(), raw.size())) return {};
  return raw;
}

TEST_F(GeneratedAssets, IconsArePngsOfTheirSizes) {
  // Maps each path to the side its square picture must have. The "@2x" files are the same icons at
  // twice the pixel size.
  std::map<std::string, std::uint32_t> sizes;
  for (const ToolbarIcon& icon : ToolbarIcons()) {
    sizes["icons/toolbar/" + std::string(icon.name) + ".png"] = 24;
    sizes["icons/toolbar/" + std::string(icon.name) + "@2x.png"] = 48;
  }
  // The textbook's buttons, bitmaps 170, 175, 176 and 177.
  std::set<int> bitmaps;
  for (const TextbookButtonIcon& icon : TextbookButtonIcons()) {
    bitmaps.insert(icon.bitmap);
    sizes["icons/textbook/" + std::string(icon.name) + ".png"] = 24;
    sizes["icons/textbook/" + std::string(icon.name) + "@2x.png"] = 48;
  }
  // Several icons may share a bitmap number, as the set drops repeats, but all four numbers must
  // occur and no other.
  EXPECT_EQ(bitmaps, (std::set<int>{170, 175, 176, 177}));
  for (const WindowIcon& icon : WindowIcons()) {
    sizes["icons/window/" + std::string(icon.name) + "_32.png"] = 32;
    sizes["icons/window/" + std::string(icon.name) + "_64.png"] = 64;
  }
  sizes["icons/window/sonavi_128.png"] = 128;
  for (const int size : kDesktopIconSizes) sizes[DesktopIconPath(size)] = static_cast<std::uint32_t>(size);
  for (const auto& [path, size] : sizes) {
    SCOPED_TRACE(path);
    const AssetFile* f = Find(path);
    ASSERT_NE(f, nullptr);
    std::uint32_t w = 0, h = 0;
    const Bytes raw = UnpackStoredPng(f->bytes, &w, &h);
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    // Each row is one filter byte followed by four bytes a pixel, so a 24-pixel icon unpacks to
    // (96 + 1) * 24 = 2328 bytes. The pixel offsets below depend on this size, which is why it is
    // asserted.
    ASSERT_EQ(raw.size(), (size * 4 + 1) * size);
    // Something is drawn, and the corners of a toolbar icon stay transparent.
    int opaque = 0;
    for (std::uint32_t y = 0; y < size; ++y) {
      // The index skips the row's filter byte and picks the fourth byte of the pixel, its alpha.
      // Bytes are used as they are, without undoing a filter, so the check relies on rows written
      // with filter type 0.
      for (std::uint32_t x = 0; x < size; ++x) opaque += raw[y * (size * 4 + 1) + 1 + x * 4 + 3] > 128;
    }
    EXPECT_GT(opaque, static_cast<int>(size * size / 8));
    if (path.find("toolbar") != std::string::npos || path.find("textbook") != std::string::npos) {
      // The alpha of the top-left pixel. Window and desktop icons are exempt and may fill their
      // corner.
      EXPECT_EQ(raw[1 + 3], 0);
    }
  }
}

// The demonstrations' pictures: the transducer sprite at both scales, the
// calm gradient of the blank face, and the artery section where the angle
// animation expects it (axis at y 189, a 20-pixel dark-red lumen between
// light walls, tissue under a skin line).
TEST_F(GeneratedAssets, DemonstrationPicturesHaveTheirSizesAndGeometry) {
  for (const int scale : {1, 2}) {
    const std::string path =
        scale == 1 ? "icons/demonstration/transducer.png" : "icons/demonstration/transducer@2x.png";
    SCOPED_TRACE(path);
    const AssetFile* f = Find(path);
    ASSERT_NE(f, nullptr);
    std::uint32_t w = 0, h = 0;
    const Bytes raw = UnpackStoredPng(f->bytes, &w, &h);
    EXPECT_EQ(w, 18u * scale);
    EXPECT_EQ(h, 14u * scale);
    ASSERT_EQ(raw.size(), (w * 4 + 1) * h);
    int opaque = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) opaque += raw[y * (w * 4 + 1) + 1 + x * 4 + 3] > 128;
    }
    EXPECT_GT(opaque, static_cast<int>(w * h / 2));
  }

  // Both pictures are drawn afresh here and flattened over black, not taken from files_. The
  // lambda reads them as unpadded red, green, blue rows, and its caller has to pass the right
  // width.
  const Bytes blank = DrawBlankPanel().ToRgb8(Hex(0x000000), false);
  const Bytes angle = DrawAnglePicture().ToRgb8(Hex(0x000000), false);
  const auto rgb = [](const Bytes& b, int width, int x, int y) {
    const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 3;
    return std::array<int, 3>{b[o], b[o + 1], b[o + 2]};
  };
  // Blank: bluish everywhere, lighter at the top than at the bottom, no hard steps.
  const auto top = rgb(blank, 560, 280, 40);
  const auto bottom = rgb(blank, 560, 280, 360);
  EXPECT_GT(top[2], top[0]);
  EXPECT_GT(bottom[2], bottom[0]);
  EXPECT_GT(top[0] + top[1] + top[2], bottom[0] + bottom[1] + bottom[2] + 30);
  for (int y = 2; y + 3 < 400; ++y) {
    const auto a = rgb(blank, 560, 100, y);
    const auto b = rgb(blank, 560, 100, y + 1);
    // Only the blue channel of column 100 is followed, leaving out the outermost two rows at each
    // end. A change of at most 3 levels from row to row rules out a visible band.
    EXPECT_LE(std::abs(a[2] - b[2]), 3) << y;
  }
  // Angle: dark red on the axis within the vessel, light walls just outside
  // the lumen, tissue (not red) beyond the ends and above, gel above the skin.
  for (const int x : {140, 260, 380}) {
    const auto lumen = rgb(angle, 560, x, kAngleAxisY);
    EXPECT_GT(lumen[0], 2 * lumen[1]) << x;
    EXPECT_LT(lumen[0], 160) << x;
    // With a lumen of 20 rows around the axis, from -10 to +9, these are -12 and +11: the second
    // row outside it on either side. The check after the loop uses +8, the second row inside the
    // lower edge.
    for (const int dy : {-kAngleLumenHeight / 2 - 2, kAngleLumenHeight / 2 + 1}) {
      const auto wall = rgb(angle, 560, x, kAngleAxisY + dy);
      EXPECT_GT(wall[0] + wall[1] + wall[2], 3 * 170) << x << " " << dy;
    }
    const auto inside = rgb(angle, 560, x, kAngleAxisY + kAngleLumenHeight / 2 - 2);
    EXPECT_GT(inside[0], 2 * inside[1]) << x;
  }
  for (const int x : {40, 500}) {
    const auto tissue = rgb(angle, 560, x, kAngleAxisY);
    EXPECT_LT(tissue[0], 2 * tissue[1]) << x;
  }
  const auto gel = rgb(angle, 560, 280, kAngleSkinY - 8);
  const auto flesh = rgb(angle, 560, 280, kAngleSkinY + 40);
  EXPECT_LT(gel[0] + gel[1] + gel[2], flesh[0] + flesh[1] + flesh[2] - 150);
}

TEST(ChecksumTest, MatchTheStandardCheckValues) {
  // UnpackStoredPng checks the icons with these same two functions, so an error shared by writing
  // and reading could cancel out there. Published check values tie them to the standards
  // independently.
  const std::string digits = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xCBF43926u);
  const std::string word = "Wikipedia";
  EXPECT_EQ(Adler32(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()), 0x11E60398u);
}

TEST_F(GeneratedAssets, TwoRunsGiveTheSameBytes) {
  const std::vector<AssetFile> again = BuildAllAssets();
  // Asserted because the loop indexes both lists by i. The order of the files has to repeat as
  // well as their contents.
  ASSERT_EQ(again.size(), files_->size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].path, (*files_)[i].path);
    EXPECT_TRUE(again[i].bytes == (*files_)[i].bytes) << again[i].path;
  }
}

TEST_F(GeneratedAssets, ClickIsShortSoftAndEndsAtRest) {
  const AssetFile* f = Find("click.wav");
  ASSERT_NE(f, nullptr);
  const Bytes& b = f->bytes;
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  // The format chunk has to follow the RIFF header directly, and finding "data" at byte 36 fixes
  // its length at 16. The sample offset of 44 used below rests on this layout.
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le16(b, 20), 1u);  // PCM
  const std::uint32_t channels = Le16(b, 22);
  const std::uint32_t rate = Le32(b, 24);
  EXPECT_TRUE(channels == 1 || channels == 2);
  EXPECT_TRUE(rate == 22050 || rate == 44100);
  EXPECT_EQ(Le16(b, 34), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  const std::uint32_t dataBytes = Le32(b, 40);
  // The sample data must run to the very end of the file, so the loop below cannot take a trailing
  // chunk for sound.
  ASSERT_EQ(dataBytes + 44, b.size());

  std::vector<int> s;
  // The cast to a signed 16-bit value restores the sign: 0xFFFF is read as 65535 and becomes -1.
  for (std::size_t o = 44; o + 1 < b.size(); o += 2) s.push_back(static_cast<std::int16_t>(Le16(b, o)));
  // The list holds the samples of all channels interleaved, hence the division by the channel
  // count. In mono at 22050 Hz the limits allow 441 to 882 samples.
  const double seconds = static_cast<double>(s.size()) / channels / rate;
  EXPECT_GE(seconds, 0.020);
  EXPECT_LE(seconds, 0.040);
  int peak = 0;
  double sum = 0.0;
  for (int v : s) {
    peak = std::max(peak, std::abs(v));
    sum += v;
  }
  EXPECT_GT(peak, 32767 / 20);                                            // audible
  EXPECT_LT(peak, 32767 / 2);                                             // well below full scale
  EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), peak * 0.01);  // no DC offset
  // A sound that starts or stops far from zero makes an audible step of its own, so both ends must
  // stay below a fiftieth of the peak.
  EXPECT_LT(std::abs(s.front()), peak / 50);
  EXPECT_LT(std::abs(s.back()), peak / 50);
  // It decays: the last quarter is much quieter than the first.
  auto energy = [&](std::size_t from, std::size_t to) {
    double e = 0.0;
    // Each square is formed in double, since the sum of many squares of 16-bit samples would
    // overflow an int.
    for (std::size_t i = from; i < to; ++i) e += static_cast<double>(s[i]) * s[i];
    return e;
  };
  EXPECT_LT(energy(s.size() * 3 / 4, s.size()), energy(0, s.size() / 4) * 0.05);
}

// The anatomy display's hit tests use the layout table's picture pixels; the
// plate must show an artery under every one of them.
TEST_F(GeneratedAssets, WillisPlateShowsAnArteryUnderEveryTablePoint) {
  namespace anat = sonavi::anatomy;
  const AssetFile* f = Find("Images/z_willis.bmp");
  ASSERT_NE(f, nullptr);
  const Bytes& b = f->bytes;
  const int width = anat::kPictureWidth * anat::kPictureBitmapScale;
  const int height = anat::kPictureHeight * anat::kPictureBitmapScale;
  ASSERT_EQ(static_cast<int>(Le32(b, 18)), width);
  ASSERT_EQ(static_cast<int>(Le32(b, 22)), height);
  ASSERT_EQ(Le16(b, 28), 24u);
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  ASSERT_EQ(b.size(), 54 + stride * static_cast<std::size_t>(height));
  auto arteryAt = [&](anat::PicturePoint p) {
    const int x = static_cast<int>(p.x * anat::kPictureBitmapScale);
    const int y = static_cast<int>(p.y * anat::kPictureBitmapScale);
    // A table point outside the plate counts as no artery, so it fails the checks below instead of
    // reading beyond the pixel data.
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const std::size_t o =
        54 + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
    const int blue = b[o], green = b[o + 1], red = b[o + 2];
    // Red has to be more than twice each other channel. The floor of 50 keeps near-black pixels
    // out: 20, 5, 5 has the right ratio but shows no artery.
    return red >= 50 && red > 2 * green && red > 2 * blue;
  };
  for (const anat::HotSpot& h : anat::HotSpots()) {
    EXPECT_TRUE(arteryAt({static_cast<float>(h.x), static_cast<float>(h.y)})) << "hot spot " << h.code;
  }
  for (int i = 0; i < anat::kLabelledPointCount; ++i) {
    EXPECT_TRUE(arteryAt(anat::LabelledPointPosition(i))) << "labelled point " << i;
  }
  for (int i = 0; i < anat::kProbePositionCount; ++i) {
    // This tests the vessel point that belongs to a probe position. ProbePositionPoint, used
    // below, gives another place, where the plate must not be red.
    EXPECT_TRUE(arteryAt(anat::LabelledPointPosition(anat::ProbePositionVesselPoint(i)))) << "probe " << i;
  }
  // Away from the arteries the plate is not red: the corners and the
  // temporal windows the probe sits on.
  for (const anat::PicturePoint p : {anat::PicturePoint{4, 4}, anat::PicturePoint{295, 4},
                                     anat::ProbePositionPoint(0), anat::ProbePositionPoint(1)}) {
    EXPECT_FALSE(arteryAt(p)) << p.x << "," << p.y;
  }
}

// The view's background shows a static trace behind the live windows: any
// number, unit or read-out on it would be read as a measurement. The title
// picture is drawn under the same recorder to show that it sees the texts a
// picture writes.
TEST(DecorativePicturesTest, BackgroundCarriesNoTextAtAll) {
  {
    // The inner block ends this recorder before the second one is made, so the title's text cannot
    // count against the background.
    TextRecorder texts;
    DrawStartPicture();
    EXPECT_NE(std::find(texts.Texts().begin(), texts.Texts().end(), "Sonavi"), texts.Texts().end());
  }
  TextRecorder texts;
  const Canvas background = DrawBackgroundPicture();
  EXPECT_EQ(background.GetSize().width, kBackgroundPictureSize.width);
  EXPECT_EQ(background.GetSize().height, kBackgroundPictureSize.height);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(texts.Texts().empty()) << texts.Texts().front();
}

// ---- The rasteriser ----

TEST(RasterTest, FilledEdgesGetTheirFractionalCoverage) {
  const Size image{10, 4};
  // Vertical edges at x = 2.25 and 7.75, horizontal edges at y = 0.5 and 4.
  const Mask m = FillMask(Path::Rect(2.25, 0.5, 5.5, 3.5), image);
  // Column 2 is covered from 2.25 to 3, which is 0.75 of its width, and row 0 from 0.5 to 1, half
  // its height: 0.75 * 0.5 = 0.375. Row 2 lies wholly inside, so only the side columns are
  // partial.
  const float row0[] = {0, 0, 0.375f, 0.5f, 0.5f, 0.5f, 0.5f, 0.375f, 0, 0};
  const float row2[] = {0, 0, 0.75f, 1, 1, 1, 1, 0.75f, 0, 0};
  for (int x = 0; x < 10; ++x) {
    EXPECT_NEAR(m.At(x, 0), row0[x], 1e-4) << x;
    EXPECT_NEAR(m.At(x, 2), row2[x], 1e-4) << x;
  }
  // A circle's coverage adds up to its area; a diagonal edge splits pixels evenly.
  const Mask circle = FillMask(Path::Circle({20.3, 19.7}, 12.0), Size{40, 40});
  EXPECT_NEAR(circle.Sum(), std::numbers::pi * 144.0, std::numbers::pi * 144.0 * 0.003);
  const Mask triangle = FillMask(Path::Polygon({{0, 0}, {8, 0}, {0, 8}}), Size{8, 8});
  // The slanted edge is the line x + y = 8, which runs through two opposite corners of this pixel,
  // (4, 4) and (3, 5), and so halves it.
  EXPECT_NEAR(triangle.At(3, 4), 0.5f, 0.04f);
  EXPECT_NEAR(triangle.Sum(), 32.0f, 0.05f);
}

TEST(RasterTest, StrokesHaveTheirWidthAndRoundCaps) {
  const Size image{20, 12};
  // A width of 2 around y = 6 covers y from 5 to 7, exactly rows 5 and 6. Rows 4 and 7 only touch
  // the edge and must stay at zero.
  const Mask line = StrokeMask(std::vector<Vec2>{{5, 6}, {15, 6}}, 2.0, false, image);
  EXPECT_FLOAT_EQ(line.At(10, 5), 1.0f);
  EXPECT_FLOAT_EQ(line.At(10, 6), 1.0f);
  EXPECT_FLOAT_EQ(line.At(10, 4), 0.0f);
  EXPECT_FLOAT_EQ(line.At(10, 7), 0.0f);
  // The round cap reaches one half-width beyond the end point, not further.
  EXPECT_GT(line.At(15, 5), 0.4f);
  // The half-width is 1, so the cap ends at x = 16 and this pixel, which starts at 17, is clear of
  // it.
  EXPECT_FLOAT_EQ(line.At(17, 5), 0.0f);
  // Total coverage: the rectangle plus the two half discs.
  EXPECT_NEAR(line.Sum(), 10.0 * 2.0 + std::numbers::pi, 1.0);
}

TEST(RasterTest, ShapesBeyondTheBordersAreClippedToTheImage) {
  const Size image{16, 16};
  // The extreme shapes matter because coordinates such as 1e12 do not fit a 32-bit int; they have
  // to be clipped before they become pixel positions.
  struct Case {
    const char* what;
    Path path;
  };
  const Case cases[] = {
      {"over every border", Path::Rect(-5, -5, 26, 26)},
      {"far outside", Path::Circle({-1e9, 1e9}, 10)},
      {"huge", Path::Polygon({{-1e12, -1e12}, {1e12, -1e12}, {0, 1e12}})},
      {"corner", Path::Circle({0, 0}, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Mask m = FillMask(c.path, image);
    // A mask has its own origin and size and may cover just part of the image, so both its start
    // and its far edge are tested.
    EXPECT_GE(m.X0(), 0);
    EXPECT_GE(m.Y0(), 0);
    EXPECT_LE(m.X0() + m.Width(), image.width);
    EXPECT_LE(m.Y0() + m.Height(), image.height);
    const Mask s = StrokeMask(c.path, 3.0, image);
    EXPECT_LE(s.X0() + s.Width(), image.width);
    EXPECT_LE(s.Y0() + s.Height(), image.height);
    // Drawing, blurring and shifting near the borders stays inside the canvas
    // (the sanitizers catch any write outside).
    Canvas canvas(image.width, image.height);
    canvas.Composite(m, Paint::Solid(Colour{1, 0, 0, 1}));
    canvas.Shadow(s, 4.0, 7, -9, Colour{0, 0, 0, 0.5f});
    canvas.Draw(canvas.Blurred(3.0), 11, -13, Blend::kAdd);
  }
  // Only the quarter of the disc inside the image is covered.
  const Mask corner = FillMask(Path::Circle({0, 0}, 8), image);
  // A quarter of the disc's area is 64 * pi / 4, about 50.3 pixels. The disc on the next line
  // reaches no further right than x = -32, so its sum must be exactly zero.
  EXPECT_NEAR(corner.Sum(), std::numbers::pi * 64.0 / 4.0, 0.3);
  EXPECT_EQ(FillMask(Path::Circle({-40, 8}, 8), image).Sum(), 0.0f);
}

TEST(RasterTest, CompositingBlendsPremultipliedAndFlattensOverTheBackground) {
  Canvas canvas(2, 1, Colour{0, 0, 1, 1});
  // The rectangle covers the first of the two pixels completely, so the paint's alpha of 0.5 alone
  // sets the mix: half of 255 is 127.5, rounded to 128 for both red and blue. The canvas is
  // opaque, so the black given to ToRgb8 does not show.
  canvas.Composite(FillMask(Path::Rect(0, 0, 1, 1), canvas.GetSize()), Paint::Solid(Colour{1, 0, 0, 0.5f}));
  const Bytes rgb = canvas.ToRgb8(Colour{0, 0, 0, 1}, false);
  EXPECT_EQ(rgb[0], 128);  // half red over blue
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 128);
  EXPECT_EQ(rgb[3], 0);  // untouched pixel stays blue
  EXPECT_EQ(rgb[5], 255);
}

}  // namespace
}  // namespace sonavi::assets
