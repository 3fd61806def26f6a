/*
 * Checks reading, decoding and loading of BMP pictures against small files whose bytes BuildBmp
 * writes from a BmpLayout. Bytes go through ReadBitmapBytes, which gives a PackedBitmap or
 * nothing, and then through DecodeBitmap for ARGB pixels or DecodeIndexBitmap for palette indices.
 * DecodeCases feeds two tests: its files must decode to the listed pixels, and must be refused
 * once bytes are cut from the end. RefusedCases holds files that must fail as they are. The
 * fixture at the end writes real files to a temporary folder, where a failed LoadBitmapFile has to
 * leave the caller's slot as it was.
 */
#include "graphics/bitmap_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/program_folder.h"
#include "engine/graphics/bmp_builder.h"

namespace sonavi::graphics {
namespace {

namespace fs = std::filesystem;
using testing::AddEntry;
using testing::BmpLayout;
using testing::BuildBmp;

// Opaque pixel with red in bits 16 to 23 and blue lowest. Files store blue first, so the file
// bytes 1, 2, 3 are expected as Argb(3, 2, 1).
constexpr std::uint32_t Argb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// 24 bits, 1 × 2: each 3-byte row padded to 4; the bottom row comes first.
BmpLayout TwoRows24() {
  BmpLayout s;
  s.width = 1;
  s.height = 2;
  s.pixels = {1, 2, 3, 0, 0x10, 0x20, 0x30, 0};
  return s;
}

// 8 bits, colours used 0: a full 256-entry table; entry i is (i, 255 - i, 7).
BmpLayout Palette8() {
  // coloursUsed stays 0 here, which is what makes the reader assume the full table of 256 entries.
  BmpLayout s;
  s.bitCount = 8;
  s.width = 3;
  s.height = 1;
  for (int i = 0; i < 256; ++i) {
    AddEntry(s.colourTable, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7);
  }
  // Three one-byte pixels and one padding byte. Index 200 picks entry (200, 55, 7).
  s.pixels = {0, 200, 255, 0};
  return s;
}

// A layout and the picture it must decode to. The height is the positive one even where the layout
// stores a negative height for top-down rows.
struct DecodeCase {
  const char* name;
  BmpLayout layout;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;  // top row first
};

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;

  cases.push_back({"24-bit, width 1, bottom-up", TwoRows24(), 1, 2, {Argb(0x30, 0x20, 0x10), Argb(3, 2, 1)}});
  {
    BmpLayout s = TwoRows24();
    // Without the file header there is no stored pixel offset, so the reader has to work out the
    // start of the rows from the info header.
    s.fileHeader = false;
    cases.push_back({"24-bit without file header", s, 1, 2, {Argb(0x30, 0x20, 0x10), Argb(3, 2, 1)}});
  }
  {
    BmpLayout s = TwoRows24();
    // A negative height means that the first stored row is the top one, so the same bytes give the
    // two pixels in the opposite order.
    s.height = -2;
    cases.push_back({"24-bit top-down", s, 1, 2, {Argb(3, 2, 1), Argb(0x30, 0x20, 0x10)}});
  }
  {
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    // A row takes 9 bytes and is padded to 12. The 0xEE padding would show up in the pixels if the
    // decoder stepped by 9 instead of 12.
    s.pixels = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,  // bottom row, 3 padding bytes
                10, 11, 12, 13, 14, 15, 16, 17, 18, 0,    0,    0};
    cases.push_back({"24-bit, width 3, padded rows",
                     s,
                     3,
                     2,
                     {Argb(12, 11, 10), Argb(15, 14, 13), Argb(18, 17, 16), Argb(3, 2, 1), Argb(6, 5, 4),
                      Argb(9, 8, 7)}});
  }
  cases.push_back({"8-bit, colours used 0 gives 256",
                   Palette8(),
                   3,
                   1,
                   {Argb(0, 255, 7), Argb(200, 55, 7), Argb(255, 0, 7)}});
  {
    BmpLayout s = Palette8();
    s.fileHeader = false;
    cases.push_back(
        {"8-bit without file header", s, 3, 1, {Argb(0, 255, 7), Argb(200, 55, 7), Argb(255, 0, 7)}});
  }
  {
    BmpLayout s;
    s.bitCount = 8;
    s.width = 2;
    s.coloursUsed = 2;
    AddEntry(s.colourTable, 1, 2, 3);
    AddEntry(s.colourTable, 4, 5, 6);
    // Index 1 is the last of the two entries; index 9 has no entry and must become opaque black
    // instead of reading past the table.
    s.pixels = {1, 9, 0, 0};
    cases.push_back({"8-bit index beyond a short table is black", s, 2, 1, {Argb(4, 5, 6), 0xFF000000u}});
  }
  {
    BmpLayout s;
    s.bitCount = 1;
    s.width = 10;
    s.height = 1;
    AddEntry(s.colourTable, 0, 0, 9);
    AddEntry(s.colourTable, 250, 0, 0);
    // Ten pixels need two bytes, padded to four. The bits 10100000 give l, o, l and five o; the
    // top two bits 01 of the second byte give the final o, l.
    s.pixels = {0b10100000, 0b01000000, 0, 0};
    const std::uint32_t o = Argb(0, 0, 9), l = Argb(250, 0, 0);
    cases.push_back({"1-bit, high bit leftmost", s, 10, 1, {l, o, l, o, o, o, o, o, o, l}});
  }
  {
    BmpLayout s;
    s.bitCount = 4;
    s.width = 3;
    s.height = 1;
    for (int i = 0; i < 16; ++i) AddEntry(s.colourTable, static_cast<std::uint8_t>(16 * i), 0, 0);
    // Entry i has red 16 * i. 0x1F holds indices 1 and 15 (red 16 and 240), 0x30 holds index 3
    // (red 48), and its low nibble lies beyond the width.
    s.pixels = {0x1F, 0x30, 0, 0};
    cases.push_back(
        {"4-bit, high nibble leftmost", s, 3, 1, {Argb(16, 0, 0), Argb(240, 0, 0), Argb(48, 0, 0)}});
  }
  {
    BmpLayout s;
    s.bitCount = 16;
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    s.width = 4;
    s.height = 1;
    // Little-endian words F800, 07E0, 001F and 8410. The last has red 16 of 31, green 32 of 63 and
    // blue 16 of 31, which scale to 132, 130 and 132 and so test the widening to 8 bits.
    s.pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84};
    cases.push_back({"16-bit 5-6-5 bit fields",
                     s,
                     4,
                     1,
                     {Argb(255, 0, 0), Argb(0, 255, 0), Argb(0, 0, 255), Argb(132, 130, 132)}});
  }
  {
    BmpLayout s;
    s.bitCount = 16;
    s.width = 1;
    s.height = 1;
    // The word 7C00 has the five bits 10 to 14 set, which is full red in 5-5-5. Read as 5-6-5 it
    // would give red 15 and green 32 instead.
    s.pixels = {0x00, 0x7C, 0, 0};
    cases.push_back({"16-bit without masks is 5-5-5", s, 1, 1, {Argb(255, 0, 0)}});
  }
  {
    BmpLayout s;
    s.bitCount = 32;
    s.width = 2;
    s.height = 1;
    s.pixels = {1, 2, 3, 0x77, 4, 5, 6, 0};
    cases.push_back({"32-bit, fourth byte ignored", s, 2, 1, {Argb(3, 2, 1), Argb(6, 5, 4)}});
  }
  {
    BmpLayout s;
    s.bitCount = 32;
    s.compression = 3;
    // Red is in the lowest byte, the reverse of the plain 32-bit order, so the bytes 1, 2, 3 come
    // out as red, green, blue. Ignoring the masks would swap red and blue.
    s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    s.width = 1;
    s.height = 1;
    s.pixels = {1, 2, 3, 0};
    cases.push_back({"32-bit bit fields", s, 1, 1, {Argb(1, 2, 3)}});
  }
  {
    BmpLayout s;
    s.headerSize = 108;
    s.bitCount = 16;
    s.compression = 3;
    // BuildBmp writes the masks right after the first 40 header bytes and fills up to 108 with
    // zeros. Red and blue are swapped against the usual 5-6-5, so 001F is red only if these masks
    // are used.
    s.masks = {0x001F, 0x07E0, 0xF800};
    s.width = 1;
    s.height = 1;
    s.pixels = {0x1F, 0x00, 0, 0};
    cases.push_back({"108-byte header holds its masks", s, 1, 1, {Argb(255, 0, 0)}});
  }
  {
    BmpLayout s = Palette8();
    // With no file header the table can be found only through headerSize. Looking for it after 40
    // bytes would read the header's zero filling as colours.
    s.headerSize = 124;
    s.fileHeader = false;
    cases.push_back(
        {"124-byte header, table after it", s, 3, 1, {Argb(0, 255, 7), Argb(200, 55, 7), Argb(255, 0, 7)}});
  }
  {
    BmpLayout s = TwoRows24();
    // The stored offset is 14 + 40 + 6 = 60. A reader that assumed the rows follow the header at
    // 54 would take the 0xAB bytes for pixels.
    s.gap = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    cases.push_back(
        {"pixel offset beyond the colour table", s, 1, 2, {Argb(0x30, 0x20, 0x10), Argb(3, 2, 1)}});
  }
  {
    BmpLayout s = TwoRows24();
    // The field must not be used as a length. FixturesDecodeToTheirPixels also expects it replaced
    // by the real size of the rows, 8 bytes here.
    s.imageSize = 0xFFFFFFFF;
    cases.push_back(
        {"image size field larger than the rows", s, 1, 2, {Argb(0x30, 0x20, 0x10), Argb(3, 2, 1)}});
  }
  {
    BmpLayout s;
    s.headerSize = 12;
    s.bitCount = 1;
    s.width = 2;
    s.height = 2;
    s.colourTable = {9, 8, 7, 3, 2, 1};  // 3-byte entries: blue, green, red
    // Entry 0 is (7, 8, 9) and entry 1 is (1, 2, 3). The bottom row comes first with bits 01, then
    // the top row with bits 10, so the picture starts with entry 1, entry 0.
    s.pixels = {0b01000000, 0, 0, 0, 0b10000000, 0, 0, 0};
    for (bool header : {true, false}) {
      s.fileHeader = header;
      cases.push_back({header ? "core header" : "core header without file header",
                       s,
                       2,
                       2,
                       {Argb(1, 2, 3), Argb(7, 8, 9), Argb(7, 8, 9), Argb(1, 2, 3)}});
    }
  }
  {
    BmpLayout s;
    s.headerSize = 12;
    s.width = 1;
    s.height = 1;
    s.pixels = {1, 2, 3, 0};
    cases.push_back({"core header, 24 bits", s, 1, 1, {Argb(3, 2, 1)}});
  }
  return cases;
}

TEST(BitmapDecode, FixturesDecodeToTheirPixels) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = BuildBmp(c.layout);
    const auto packed = ReadBitmapBytes(bytes);
    ASSERT_TRUE(packed.has_value());
    // The packed form has a 40-byte header whatever the file had, including the 12, 108 and
    // 124-byte cases, and an image size that matches the bytes held.
    EXPECT_EQ(packed->header.headerSize, 40u);
    EXPECT_EQ(packed->header.imageSize, packed->pixels.size());
    const DecodedImage image = DecodeBitmap(*packed);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.pixels, c.pixels);
  }
}

TEST(BitmapDecode, EveryShortenedFileIsRefused) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = BuildBmp(c.layout);
    // Starts at the empty file and stops one byte short of the whole one. This works because the
    // fixtures end exactly with their last row; a fixture with spare bytes behind the rows would
    // break the test.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(ReadBitmapBytes(cut).has_value()) << "kept " << n << " of " << bytes.size();
    }
  }
}

struct RefusedCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

std::vector<RefusedCase> RefusedCases() {
  std::vector<RefusedCase> cases;
  // Starts from a layout that decodes, so that the refusal comes from what the change does.
  auto with = [&](const char* name, auto change) {
    BmpLayout s = TwoRows24();
    change(s);
    cases.push_back({name, BuildBmp(s)});
  };
  cases.push_back(
      {"not a bitmap", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!'}});
  // These 14 bytes are a complete file header whose offset 54 points behind an info header that is
  // not there.
  cases.push_back({"file header only", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}});
  {
    BmpLayout s = Palette8();
    s.fileHeader = false;
    // The layout still claims 256 entries through coloursUsed 0, but only 100 are written and the
    // file ends there.
    s.colourTable.resize(100 * 4);
    s.pixels.clear();
    cases.push_back({"colour table cut short", BuildBmp(s)});
  }
  {
    std::vector<std::uint8_t> b = BuildBmp(TwoRows24());
    b.pop_back();  // the last row's padding
    cases.push_back({"last row without its padding", b});
  }
  with("width 0", [](BmpLayout& s) { s.width = 0; });
  with("height 0", [](BmpLayout& s) { s.height = 0; });
  with("negative width", [](BmpLayout& s) { s.width = -1; });
  with("width above the limit", [](BmpLayout& s) { s.width = kMaxBitmapSide + 1; });
  with("height above the limit", [](BmpLayout& s) { s.height = kMaxBitmapSide + 1; });
  with("top-down height above the limit", [](BmpLayout& s) { s.height = -kMaxBitmapSide - 1; });
  // This value has no positive counterpart in 32 bits, so a plain negation to get the row count
  // would overflow.
  with("most negative height", [](BmpLayout& s) { s.height = INT32_MIN; });
  // The sides are at the limit, not above it, and only 8 bytes of rows follow, so the size has to
  // be compared with the data present.
  with("largest picture without its rows", [](BmpLayout& s) {
    s.width = kMaxBitmapSide;
    s.height = kMaxBitmapSide;
    s.bitCount = 32;
  });
  with("bit count 2", [](BmpLayout& s) { s.bitCount = 2; });
  with("bit count 0", [](BmpLayout& s) { s.bitCount = 0; });
  with("header size 64", [](BmpLayout& s) { s.headerSize = 64; });
  with("header size 0", [](BmpLayout& s) { s.headerSize = 0; });
  with("run-length compression", [](BmpLayout& s) {
    s.bitCount = 8;
    s.compression = 1;
  });
  with("bit fields at 24 bits", [](BmpLayout& s) {
    s.compression = 3;
    s.masks = {0xFF0000, 0xFF00, 0xFF};
  });
  with("257 colours used", [](BmpLayout& s) {
    s.bitCount = 8;
    s.coloursUsed = 257;
    // The table is written in full, so the file is not short; the count itself is more than 8-bit
    // indices can address.
    s.colourTable.assign(257 * 4, 0);
  });
  with("pixel offset 0", [](BmpLayout& s) { s.pixelOffset = 0; });
  with("pixel offset inside the info header", [](BmpLayout& s) { s.pixelOffset = 30; });
  with("pixel offset past the end", [](BmpLayout& s) { s.pixelOffset = 0xFFFFFFF0u; });
  {
    BmpLayout s;
    s.headerSize = 12;
    s.width = 0;
    cases.push_back({"core header, width 0", BuildBmp(s)});
  }
  return cases;
}

TEST(BitmapRead, BrokenFilesAreRefused) {
  for (const RefusedCase& c : RefusedCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadBitmapBytes(c.bytes).has_value());
  }
}

TEST(BitmapRead, BlockHoldsHeaderTableOrMasksThenRows) {
  const auto palette = ReadBitmapBytes(BuildBmp(Palette8()));
  ASSERT_TRUE(palette.has_value());
  // The file said 0; the packed header states the real count, so that users of the block need not
  // know the rule.
  EXPECT_EQ(palette->header.coloursUsed, 256u);
  EXPECT_EQ(palette->header.imageSize, 4u);
  const std::vector<std::uint8_t> block = palette->Block();
  ASSERT_EQ(block.size(), 40u + 256 * 4 + 4);
  EXPECT_EQ(block[0], 40);
  EXPECT_EQ(block[14], 8);                  // bit count
  EXPECT_EQ(block[20], 4);                  // image size
  // The count is stored little-endian in bytes 32 to 35, and 256 is 00 01 00 00, so the 1 sits in
  // byte 33.
  EXPECT_EQ(block[33], 1);                  // colours used 256
  EXPECT_EQ(block[40 + 4 * 200 + 2], 200);  // red of entry 200
  EXPECT_EQ(block[40 + 1024 + 1], 200);     // second pixel

  BmpLayout fields;
  fields.bitCount = 16;
  fields.compression = 3;
  fields.masks = {0xF800, 0x07E0, 0x001F};
  fields.pixels = {0x00, 0xF8, 0, 0};
  const auto masked = ReadBitmapBytes(BuildBmp(fields));
  ASSERT_TRUE(masked.has_value());
  ASSERT_TRUE(masked->hasColourMasks);
  const std::vector<std::uint8_t> b = masked->Block();
  ASSERT_EQ(b.size(), 40u + 12 + 4);
  // The masks take bytes 40 to 51, four each and low byte first: F800 has its F8 at 41, 07E0 its
  // 07 at 45, 001F its 1F at 48. The pixels start at 52, so the high byte of the first one is at
  // 53.
  EXPECT_EQ(b[41], 0xF8);
  EXPECT_EQ(b[45], 0x07);
  EXPECT_EQ(b[48], 0x1F);
  EXPECT_EQ(b[53], 0xF8);
}

TEST(BitmapDecode, IndexFormKeepsIndicesAndTable) {
  const auto packed = ReadBitmapBytes(BuildBmp(Palette8()));
  ASSERT_TRUE(packed.has_value());
  const auto index = DecodeIndexBitmap(*packed);
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->width, 3);
  EXPECT_EQ(index->height, 1);
  // The row's padding byte is dropped; only the three indices of the width remain.
  EXPECT_EQ(index->indices, (std::vector<std::uint8_t>{0, 200, 255}));
  ASSERT_EQ(index->colourTable.size(), 256u);
  EXPECT_EQ(index->colourTable[200], Argb(200, 55, 7));

  const auto colour = ReadBitmapBytes(BuildBmp(TwoRows24()));
  ASSERT_TRUE(colour.has_value());
  // A 24-bit picture has no indices to keep, so there is no index form.
  EXPECT_FALSE(DecodeIndexBitmap(*colour).has_value());
}

TEST(BitmapDecode, InconsistentBlockGivesEmptyImage) {
  auto packed = ReadBitmapBytes(BuildBmp(TwoRows24()));
  ASSERT_TRUE(packed.has_value());
  // Leaves 7 bytes where two rows of 4 are needed. The decoders must check this themselves, as a
  // PackedBitmap can be changed after reading.
  packed->pixels.pop_back();
  EXPECT_TRUE(DecodeBitmap(*packed).Empty());
  EXPECT_FALSE(DecodeIndexBitmap(*packed).has_value());

  // Filled by hand, so the size limit in ReadBitmapBytes never applied to it, and it has no pixel
  // bytes.
  PackedBitmap huge;
  huge.header.width = kMaxBitmapSide * 2;
  huge.header.height = 1;
  huge.header.bitCount = 24;
  EXPECT_TRUE(DecodeBitmap(huge).Empty());
}

// A row of one pixel is its own mirror. Rows are reversed in place and keep their order.
TEST(MirrorImage, ReversesEachRow) {
  DecodedImage narrow{1, 2, {5, 6}};
  MirrorImage(narrow);
  EXPECT_EQ(narrow.pixels, (std::vector<std::uint32_t>{5, 6}));

  DecodedImage wide{3, 2, {1, 2, 3, 4, 5, 6}};
  MirrorImage(wide);
  EXPECT_EQ(wide.pixels, (std::vector<std::uint32_t>{3, 2, 1, 6, 5, 4}));

  // 3 × 2 needs six pixels and only three are held. Mirroring the second row would reach past the
  // vector, so the image must stay as it is.
  DecodedImage mismatched{3, 2, {1, 2, 3}};
  MirrorImage(mismatched);
  EXPECT_EQ(mismatched.pixels, (std::vector<std::uint32_t>{1, 2, 3}));
}

// A folder of its own per test, removed afterwards:
//   <root>/x.bmp, <root>/pictures/{good.bmp,broken.bmp,sub/b.bmp}, <root>/built-in/spare.bmp
class LoadBitmapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep tests that run at the same time out of one another's
    // folders.
    root_ = fs::temp_directory_path() /
            ("sonavi-graphics-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
    // Clears what an aborted run with the same process id may have left, so that missing.bmp
    // really is missing.
    fs::remove_all(root_);
    folder_ = root_ / "pictures";
    builtIn_ = root_ / "built-in";
    fs::create_directories(folder_ / "sub");
    fs::create_directories(builtIn_);
    Write(folder_ / "good.bmp", BuildBmp(TwoRows24()));
    // Has the right signature but ends inside the file header.
    Write(folder_ / "broken.bmp", {'B', 'M', 1, 2, 3});
    Write(folder_ / "sub" / "b.bmp", BuildBmp(TwoRows24()));
    Write(root_ / "x.bmp", BuildBmp(TwoRows24()));
    BmpLayout wide = TwoRows24();
    wide.width = 2;
    wide.height = 1;
    // Two pixels take 6 bytes, padded to 8.
    wide.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
    Write(builtIn_ / "spare.bmp", BuildBmp(wide));
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code reports failure without throwing, so a failed clean-up does
    // not fail the test.
    fs::remove_all(root_, ec);
  }
  static void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    // Binary mode keeps bytes such as 10 from being translated on platforms that do so. The stream
    // closes on return, before a test reads the file.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A slot holding a picture that no file here has.
  static PictureSlot Marked() {
    // ExpectMarked repeats these values, so change the two together.
    PictureSlot slot;
    slot.image = {2, 1, {7, 8}};
    slot.width = 2;
    slot.height = 1;
    return slot;
  }
  static void ExpectMarked(const PictureSlot& slot) {
    EXPECT_EQ(slot.width, 2);
    EXPECT_EQ(slot.height, 1);
    EXPECT_EQ(slot.image.pixels, (std::vector<std::uint32_t>{7, 8}));
  }

  fs::path root_;
  fs::path folder_;
  fs::path builtIn_;
};

TEST_F(LoadBitmapFileTest, LoadsIntoTheSlot) {
  PictureSlot slot = Marked();
  // The return value is 1 for a loaded picture and 0 for a failure.
  EXPECT_EQ(LoadBitmapFile(folder_, "good.bmp", slot), 1);
  EXPECT_EQ(slot.width, 1);
  EXPECT_EQ(slot.height, 2);
  EXPECT_EQ(slot.image.pixels, (std::vector<std::uint32_t>{Argb(0x30, 0x20, 0x10), Argb(3, 2, 1)}));
}

TEST_F(LoadBitmapFileTest, MissingOrBrokenFileKeepsTheSlot) {
  // The three names fail at different points: no such entry, a file that does not parse, and a
  // folder instead of a file.
  for (const char* name : {"missing.bmp", "broken.bmp", "sub"}) {
    SCOPED_TRACE(name);
    PictureSlot slot = Marked();
    EXPECT_EQ(LoadBitmapFile(folder_, name, slot), 0);
    ExpectMarked(slot);
  }
}

TEST_F(LoadBitmapFileTest, NamesReachingOutsideTheFolderAreRefused) {
  // Each of these names an existing, valid picture.
  const std::string absolute = (root_ / "x.bmp").string();
  // The length 10 keeps the embedded zero byte and the x after it. Cut at the zero, the name would
  // be good.bmp, which exists and would load.
  const std::string names[] = {
      "../x.bmp", absolute, "sub/b.bmp", "sub\\b.bmp", "..", std::string("good.bmp\0x", 10), ""};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsSafePictureName(name));
    PictureSlot slot = Marked();
    EXPECT_EQ(LoadBitmapFile(folder_, name, slot), 0);
    ExpectMarked(slot);
  }
  // Joining a folder with an absolute path by fs::path drops the folder, so a leading slash must
  // be refused before the join.
  PictureSlot slot = Marked();
  EXPECT_EQ(LoadBitmapFile(folder_, "/abs.bmp", slot), 0);
  ExpectMarked(slot);
}

TEST_F(LoadBitmapFileTest, BuiltInFolderServesMissingFilesOnly) {
  PictureSlot slot = Marked();
  EXPECT_EQ(LoadBitmapFile(folder_, "spare.bmp", slot, builtIn_), 1);
  EXPECT_EQ(slot.width, 2);
  EXPECT_EQ(slot.height, 1);

  // A file that is there but broken is not replaced by the built-in one.
  Write(builtIn_ / "broken.bmp", BuildBmp(TwoRows24()));
  PictureSlot kept = Marked();
  // The built-in copy is valid, so falling back to it would return 1 and change the slot.
  EXPECT_EQ(LoadBitmapFile(folder_, "broken.bmp", kept, builtIn_), 0);
  ExpectMarked(kept);
}

TEST(ImageFolder, IsTheProgramFolderImagesFolder) {
  // The strings are joined without a separator, so this path lies inside the program folder only
  // if ProgramFolder() ends with one.
  EXPECT_EQ(ImageFolder(), fs::path(base::ProgramFolder() + "Images/"));
  PictureSlot slot;
  EXPECT_EQ(LoadBitmapFile(std::nullopt, "no-such-picture.bmp", slot), 0);
  EXPECT_TRUE(slot.image.Empty());
}

}  // namespace
}  // namespace sonavi::graphics
