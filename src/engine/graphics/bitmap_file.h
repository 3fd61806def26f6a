#pragma once

// Windows bitmap (BMP) files read into a packed block (information header,
// colour table or colour masks, pixel rows) and decoded into plain pixel
// buffers the windows turn into images. Pictures come from outside the
// program, so every size is checked before it is used: a file that does not
// hold what its headers promise is refused, as if it were missing.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sonavi::graphics {

// ---- Message texts (the windows show them when a bitmap cannot be made) ----

inline constexpr std::string_view kSystemErrorCaption = " SYSTEM ERROR";
inline constexpr std::string_view kFailedPaletteLoadText = "Failed Palette Load";
inline constexpr std::string_view kBitmapCreationErrorText = "Error in bitmap creation";
inline constexpr std::string_view kBitmapReversingErrorText = "error in bitmap reversing";
inline constexpr std::string_view kCaptureCreationErrorText = "Bitmap Creation Error";

// ---- File layout ----

inline constexpr std::uint16_t kBitmapFileType = 0x4D42;  // "BM" read as little-endian
inline constexpr int kFileHeaderBytes = 14;
inline constexpr int kCoreHeaderBytes = 12;
inline constexpr int kInfoHeaderBytes = 40;
inline constexpr int kColourMaskBytes = 12;  // red, green and blue masks
inline constexpr std::uint32_t kCompressionRgb = 0;
inline constexpr std::uint32_t kCompressionBitFields = 3;

// What is accepted; anything beyond is refused.
inline constexpr int kMaxBitmapSide = 16384;  // pixels, width and height alike
inline constexpr int kMaxColourTableEntries = 256;
inline constexpr std::uintmax_t kMaxBitmapFileBytes = std::uintmax_t{1} << 30;

// The 40-byte information header. Core (12-byte) headers are converted into
// it, and of longer headers only these fields are kept.
struct BitmapInfoHeader {
  std::uint32_t headerSize = kInfoHeaderBytes;  // 40 after reading, whatever the file had
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows stored top row first
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = kCompressionRgb;
  std::uint32_t imageSize = 0;  // bytes of pixel rows; filled in when the file has 0
  std::int32_t xPixelsPerMetre = 0;
  std::int32_t yPixelsPerMetre = 0;
  std::uint32_t coloursUsed = 0;  // filled in with 2^bitCount when 0 and bitCount <= 8
  std::uint32_t coloursImportant = 0;
  bool operator==(const BitmapInfoHeader&) const = default;
};

// Little-endian 40-byte form of the header (size field as given).
std::array<std::uint8_t, kInfoHeaderBytes> EncodeInfoHeader(const BitmapInfoHeader& header);

// Bytes of one row, padded to a multiple of 4 bytes; 0 for bad arguments.
std::uint64_t BitmapRowBytes(std::int64_t width, int bitCount);

// A file as read: header, colour table and pixel rows, each complete.
struct PackedBitmap {
  BitmapInfoHeader header;
  // coloursUsed entries of 4 bytes (blue, green, red, 0). Core files store
  // 3-byte entries; they are widened to 4. Above 8 bits the table is only
  // carried along (it follows the masks of a bit-field image).
  std::vector<std::uint8_t> colours;
  // Red, green, blue masks of a bit-field image (compression 3).
  bool hasColourMasks = false;
  std::array<std::uint32_t, 3> colourMasks{};
  // header.imageSize bytes: abs(height) rows of BitmapRowBytes(width, bitCount).
  std::vector<std::uint8_t> pixels;

  // The contiguous block as the windows' bitmap routines take it: the 40-byte
  // header, the three masks of a bit-field image, the colour table, then the
  // pixel rows.
  std::vector<std::uint8_t> Block() const;
};

// Parses a whole file's bytes, with or without the 14-byte "BM" file header.
// Refused (nullopt): not a bitmap; headers, colour table or pixel rows cut
// short; header size other than 12/40/52/56/108/124; width or height 0,
// negative width, or a side above kMaxBitmapSide; bit count other than
// 1/4/8/16/24/32; compression other than 0, or 3 with 16 or 32 bits; more than
// 256 colours used; a pixel offset that points into the headers.
std::optional<PackedBitmap> ReadBitmapBytes(std::span<const std::uint8_t> bytes);

// Reads a regular file of at most kMaxBitmapFileBytes. When it cannot be
// opened and builtInFolder is not empty, the file of the same name there (the
// program's own pictures) is read instead.
std::optional<PackedBitmap> ReadBitmapFile(const std::filesystem::path& file,
                                           const std::filesystem::path& builtInFolder = {});

// ---- Decoding ----

inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// 32-bit pixels 0xAARRGGBB (alpha always 255), top row first, width per row.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Any accepted bitmap in colours. Palette indices beyond the colour table are
// black. An inconsistent block (not one ReadBitmapBytes made) gives an empty
// image.
DecodedImage DecodeBitmap(const PackedBitmap& bitmap);

// Palette indices, top row first, with the file's colour table as 0xAARRGGBB.
struct DecodedIndexImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint32_t> colourTable;
};

// Palette images (1, 4 or 8 bits) in index form; nullopt for other images.
std::optional<DecodedIndexImage> DecodeIndexBitmap(const PackedBitmap& bitmap);

// Mirrors left to right in place; a picture whose pixel count does not match
// its size is left alone.
void MirrorImage(DecodedImage& image);

// ---- Picture slots ----

// A caller's picture: it keeps its image when a load fails.
struct PictureSlot {
  DecodedImage image;
  int width = 0;
  int height = 0;
};

inline constexpr std::string_view kImageFolderName = "Images/";

// The program folder followed by "Images/".
std::filesystem::path ImageFolder();

// A picture name that stays inside its folder: not empty, not absolute, and
// without '/', '\\', NUL or "..".
bool IsSafePictureName(std::string_view name);

// Loads folder/name (the image folder when folder is nullopt) into slot and
// sets its width and height: 1 when loaded, 0 otherwise with the slot as it
// was. Unsafe names are not looked up. builtInFolder as for ReadBitmapFile.
int LoadBitmapFile(const std::optional<std::filesystem::path>& folder, std::string_view name,
                   PictureSlot& slot, const std::filesystem::path& builtInFolder = {});

}  // namespace sonavi::graphics
