/*
 * Turns the bytes of a BMP file into top-down pixel buffers in two stages. ReadBitmapBytes walks
 * one byte position through headers, masks, colour table and pixel rows, comparing each part with
 * the bytes left before reading it, and produces a PackedBitmap. DecodeBitmap and
 * DecodeIndexBitmap then expand that block, first repeating the shape and length checks because a
 * caller can fill in a PackedBitmap by hand. LoadBitmapFile chains name check, reading and
 * decoding, and writes to the caller's slot only once all of them have succeeded. No state is kept
 * between calls.
 */
#include "graphics/bitmap_file.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <system_error>
#include <utility>

#include "base/program_folder.h"

namespace sonavi::graphics {
namespace {

namespace fs = std::filesystem;

// These little-endian readers do no bounds check: the caller must already know that the bytes from
// at onward exist, two here and four in U32 and S32.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  // Each byte is widened to unsigned before shifting, since a byte of 0x80 or more shifted left by
  // 24 as an int would land in the sign bit.
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// Reinterprets the bits as two's complement, so a stored 0xFFFFFFF0 becomes -16; this is how a
// negative, top-down height arrives.
std::int32_t S32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}

void Put16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}
// Writes the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine.
void Put32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool IsAcceptedHeaderSize(std::uint32_t size) {
  // Core, information, and the V2, V3, V4 and V5 headers.
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsAcceptedBitCount(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The checks decoding relies on, shared with the reader.
bool IsAcceptedShape(const BitmapInfoHeader& h) {
  if (!IsAcceptedBitCount(h.bitCount)) return false;
  // Bit fields make sense only where a pixel is a whole 16 or 32-bit word to mask; run-length and
  // other compressions are refused below.
  if (h.compression == kCompressionBitFields) {
    if (h.bitCount != 16 && h.bitCount != 32) return false;
  } else if (h.compression != kCompressionRgb) {
    return false;
  }
  // These limits carry the later arithmetic: RowCount can negate the height without overflow, and
  // the largest picture, 16384 x 16384 at 32 bits, needs 2^30 pixel bytes, which fits the 32-bit
  // imageSize. The colour limit likewise keeps the table size small before it is multiplied.
  const std::int64_t height = h.height;
  return h.width > 0 && h.width <= kMaxBitmapSide && height != 0 && height >= -kMaxBitmapSide &&
         height <= kMaxBitmapSide && h.coloursUsed <= kMaxColourTableEntries;
}

int RowCount(const BitmapInfoHeader& h) {
  return h.height < 0 ? -h.height : h.height;
}

// Call only after IsAcceptedShape has passed, as the row count relies on a bounded height. Padding
// of the last row is included.
std::uint64_t PixelBytes(const BitmapInfoHeader& h) {
  return BitmapRowBytes(h.width, h.bitCount) * static_cast<std::uint64_t>(RowCount(h));
}

// Whether a block holds every row its header promises.
bool IsDecodable(const PackedBitmap& b) {
  if (!IsAcceptedShape(b.header)) return false;
  if (b.header.compression == kCompressionBitFields && !b.hasColourMasks) return false;
  // Surplus bytes are harmless because rows are addressed from the start; only a shortage would
  // make the decoders read past the end.
  return b.pixels.size() >= PixelBytes(b.header);
}

// Each component must already be within 0..255, since a larger one would spill into its neighbour.
// The OR with opaque black sets alpha to 255.
constexpr std::uint32_t Argb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return kOpaqueBlack | (r << 16) | (g << 8) | b;
}

// Converts however many whole 4-byte entries the block holds, which may be fewer than the bit
// depth can index; DecodeBitmap therefore checks each index against the table size.
std::vector<std::uint32_t> ColourTableArgb(const PackedBitmap& b) {
  std::vector<std::uint32_t> table(b.colours.size() / 4);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::uint8_t* e = &b.colours[4 * i];  // blue, green, red, reserved
    table[i] = Argb(e[2], e[1], e[0]);
  }
  return table;
}

// Palette index of pixel x in a row of 1, 4 or 8 bits; the leftmost pixel is
// in the byte's high bits.
std::uint8_t IndexAt(const std::uint8_t* row, int x, int bits) {
  // Pixel 5 at 1 bit is bit 2 of byte 0 (7 - 5); at 4 bits it is the low half of byte 2, because
  // odd pixels take the low half.
  switch (bits) {
    case 1:
      return static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
      return static_cast<std::uint8_t>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    default:
      return row[x];
  }
}

// One colour component taken through its mask and scaled to 0..255.
struct MaskChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t top = 0;  // largest value after the shift

  // The shift brings the mask's lowest set bit to position 0. For 0x7C00 it is 10 and top becomes
  // 31. A zero mask leaves top at 0, as counting its trailing zeros would give a shift of 32.
  explicit MaskChannel(std::uint32_t m) : mask(m) {
    if (m != 0) {
      shift = std::countr_zero(m);
      top = m >> shift;
    }
  }
  std::uint32_t operator()(std::uint32_t pixel) const {
    // An empty mask yields 0 for its component and avoids dividing by zero.
    if (top == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    // Adding half of top rounds to nearest: with top 31, a value of 16 gives (4080 + 15) / 31 =
    // 132 and 31 gives 255. The 64-bit product is needed because a mask may span all 32 bits.
    return static_cast<std::uint32_t>((v * 255 + top / 2) / top);
  }
};

// Keeps "cannot be opened" apart from "opened but too large", because only the former lets
// ReadBitmapFile try the built-in folder.
enum class FileRead { kRead, kCannotOpen, kRefused };

FileRead ReadWholeFile(const fs::path& file, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return FileRead::kCannotOpen;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return FileRead::kCannotOpen;
  // The limit is tested before the buffer is allocated, so a huge file costs no memory.
  if (size > kMaxBitmapFileBytes) return FileRead::kRefused;
  std::ifstream in(file, std::ios::binary);
  if (!in) return FileRead::kCannotOpen;
  out.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  // A file that shrank meanwhile keeps what was read.
  out.resize(static_cast<std::size_t>(in.gcount()));
  return FileRead::kRead;
}

}  // namespace

std::array<std::uint8_t, kInfoHeaderBytes> EncodeInfoHeader(const BitmapInfoHeader& h) {
  std::array<std::uint8_t, kInfoHeaderBytes> out{};
  Put32(&out[0], h.headerSize);
  Put32(&out[4], static_cast<std::uint32_t>(h.width));
  Put32(&out[8], static_cast<std::uint32_t>(h.height));
  Put16(&out[12], h.planes);
  Put16(&out[14], h.bitCount);
  Put32(&out[16], h.compression);
  Put32(&out[20], h.imageSize);
  Put32(&out[24], static_cast<std::uint32_t>(h.xPixelsPerMetre));
  Put32(&out[28], static_cast<std::uint32_t>(h.yPixelsPerMetre));
  Put32(&out[32], h.coloursUsed);
  Put32(&out[36], h.coloursImportant);
  return out;
}

// Rounds the row's bits up to whole 32-bit words, then converts to bytes: 5 pixels at 24 bits are
// 120 bits, (120 + 31) / 32 = 4 words, so 16 bytes with one of padding.
std::uint64_t BitmapRowBytes(std::int64_t width, int bitCount) {
  if (width <= 0 || bitCount <= 0) return 0;
  return (static_cast<std::uint64_t>(bitCount) * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
}

// The layout follows the actual sizes of the vectors and the mask flag, not the counts in the
// header, so the copies always fit the buffer.
std::vector<std::uint8_t> PackedBitmap::Block() const {
  // Sized once and filled in place: appending after a reserve made GCC 12
  // report a write past the reserved bytes (-Wstringop-overflow).
  const std::size_t maskBytes = hasColourMasks ? kColourMaskBytes : 0;
  std::vector<std::uint8_t> block(kInfoHeaderBytes + maskBytes + colours.size() + pixels.size());
  const auto head = EncodeInfoHeader(header);
  std::uint8_t* at = std::copy(head.begin(), head.end(), block.data());
  if (hasColourMasks) {
    for (int i = 0; i < 3; ++i) Put32(at + 4 * i, colourMasks[i]);
    at += maskBytes;
  }
  at = std::copy(colours.begin(), colours.end(), at);
  std::copy(pixels.begin(), pixels.end(), at);
  return block;
}

std::optional<PackedBitmap> ReadBitmapBytes(std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  bool hasFileHeader = false;
  std::uint32_t pixelOffset = 0;
  if (size >= 2 && U16(bytes, 0) == kBitmapFileType) {
    // Once the type matches, all 14 bytes must be present. This also guarantees pos <= size, so
    // the unsigned subtractions below cannot wrap.
    if (size < static_cast<std::size_t>(kFileHeaderBytes)) return std::nullopt;
    hasFileHeader = true;
    pixelOffset = U32(bytes, 10);
    pos = kFileHeaderBytes;
  }

  const std::size_t infoStart = pos;
  if (size - pos < 4) return std::nullopt;
  const std::uint32_t fileHeaderSize = U32(bytes, pos);
  // The size is checked against the accepted list and the remaining bytes before any field is
  // read; every field offset used below lies within the smallest header of its kind.
  if (!IsAcceptedHeaderSize(fileHeaderSize) || size - pos < fileHeaderSize) return std::nullopt;
  const bool core = fileHeaderSize == kCoreHeaderBytes;

  PackedBitmap out;
  BitmapInfoHeader& h = out.header;
  h.headerSize = kInfoHeaderBytes;
  // Fields a core header lacks keep their defaults: no compression, and zero colours used, which
  // is filled in below from the bit count.
  if (core) {
    // 16-bit unsigned width and height: core pictures are always bottom-up.
    h.width = U16(bytes, pos + 4);
    h.height = U16(bytes, pos + 6);
    h.planes = U16(bytes, pos + 8);
    h.bitCount = U16(bytes, pos + 10);
  } else {
    h.width = S32(bytes, pos + 4);
    h.height = S32(bytes, pos + 8);
    h.planes = U16(bytes, pos + 12);
    h.bitCount = U16(bytes, pos + 14);
    h.compression = U32(bytes, pos + 16);
    h.imageSize = U32(bytes, pos + 20);
    h.xPixelsPerMetre = S32(bytes, pos + 24);
    h.yPixelsPerMetre = S32(bytes, pos + 28);
    h.coloursUsed = U32(bytes, pos + 32);
    h.coloursImportant = U32(bytes, pos + 36);
  }
  // Must precede the table and pixel arithmetic, which relies on these limits.
  if (!IsAcceptedShape(h)) return std::nullopt;
  // Zero means a full palette: 4 bits give 16 entries, taking 48 bytes in a core file and 64 in
  // the others.
  if (h.coloursUsed == 0 && h.bitCount <= 8) h.coloursUsed = 1u << h.bitCount;
  pos += fileHeaderSize;

  // The masks follow a 40-byte header; longer headers hold them at the same
  // place inside themselves.
  if (h.compression == kCompressionBitFields) {
    // Only here do the masks lie outside the header, so only here must their 12 bytes be checked
    // and skipped. In longer headers, which have at least 52 bytes, they occupy bytes 40 to 51 and
    // pos has already passed them.
    if (fileHeaderSize == kInfoHeaderBytes) {
      if (size - pos < static_cast<std::size_t>(kColourMaskBytes)) return std::nullopt;
      pos += kColourMaskBytes;
    }
    for (int i = 0; i < 3; ++i) out.colourMasks[i] = U32(bytes, infoStart + kInfoHeaderBytes + 4 * i);
    out.hasColourMasks = true;
  }
  const std::size_t headersEnd = pos;

  // Core entries are blue, green, red; the others carry a fourth byte.
  const std::size_t entryBytes = core ? 3 : 4;
  const std::size_t tableBytes = h.coloursUsed * entryBytes;
  if (size - pos < tableBytes) return std::nullopt;
  out.colours.resize(std::size_t{4} * h.coloursUsed);
  for (std::size_t i = 0; i < h.coloursUsed; ++i) {
    const std::size_t at = pos + i * entryBytes;
    // Widening to four bytes per entry lets the rest of the code treat core and newer tables
    // alike.
    std::copy_n(&bytes[at], 3, &out.colours[4 * i]);
    out.colours[4 * i + 3] = core ? 0 : bytes[at + 3];
  }
  pos += tableBytes;

  // A pixel offset into the headers (0 included) is a broken file; one into
  // the colour table is taken as it is.
  if (hasFileHeader) {
    // Without a file header there is no offset to follow, and the pixels start right after the
    // colour table.
    if (pixelOffset < headersEnd) return std::nullopt;
    pos = pixelOffset;
  }
  const std::uint64_t pixelBytes = PixelBytes(h);
  // The first test has to come first: an offset past the end would make the subtraction wrap to a
  // huge number and pass. Bytes after the last row are ignored.
  if (pos > size || size - pos < pixelBytes) return std::nullopt;
  out.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                    bytes.begin() + static_cast<std::ptrdiff_t>(pos + pixelBytes));
  // Replaces whatever size the file stated with the computed one, so the header agrees with the
  // pixels kept.
  h.imageSize = static_cast<std::uint32_t>(pixelBytes);
  return out;
}

std::optional<PackedBitmap> ReadBitmapFile(const fs::path& file, const fs::path& builtInFolder) {
  std::vector<std::uint8_t> bytes;
  FileRead read = ReadWholeFile(file, bytes);
  // The fallback covers only files that cannot be opened. One that opens but is too large or
  // malformed gives nullopt, even if a built-in picture has the same name. The filename test keeps
  // a path without a last part from naming the built-in folder itself.
  if (read == FileRead::kCannotOpen && !builtInFolder.empty() && !file.filename().empty()) {
    read = ReadWholeFile(builtInFolder / file.filename(), bytes);
  }
  if (read != FileRead::kRead) return std::nullopt;
  return ReadBitmapBytes(bytes);
}

// Failure is reported as an image of width and height 0, which callers detect with Empty().
DecodedImage DecodeBitmap(const PackedBitmap& bitmap) {
  DecodedImage image;
  if (!IsDecodable(bitmap)) return image;
  const BitmapInfoHeader& h = bitmap.header;
  const int width = h.width;
  const int rows = RowCount(h);
  const auto rowBytes = static_cast<std::size_t>(BitmapRowBytes(width, h.bitCount));
  image.width = width;
  image.height = rows;
  image.pixels.resize(static_cast<std::size_t>(width) * rows);

  const std::vector<std::uint32_t> table =
      h.bitCount <= 8 ? ColourTableArgb(bitmap) : std::vector<std::uint32_t>{};
  // 5-5-5 without masks at 16 bits; blue, green, red, unused bytes at 32.
  std::array<std::uint32_t, 3> masks = bitmap.colourMasks;
  // Uncompressed 16 and 32-bit pixels get fixed masks so that they share the bit-field path. The
  // fourth byte of a 32-bit pixel falls outside them and never reaches alpha.
  if (h.compression != kCompressionBitFields) {
    masks = h.bitCount == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                             : std::array<std::uint32_t, 3>{0x00FF0000, 0x0000FF00, 0x000000FF};
  }
  const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]);

  for (int y = 0; y < rows; ++y) {
    // Positive heights store the bottom row first.
    const int stored = h.height > 0 ? rows - 1 - y : y;
    const std::uint8_t* row = bitmap.pixels.data() + static_cast<std::size_t>(stored) * rowBytes;
    std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * width;
    switch (h.bitCount) {
      case 1:
      case 4:
      case 8:
        for (int x = 0; x < width; ++x) {
          const std::uint8_t index = IndexAt(row, x, h.bitCount);
          // A palette may be shorter than the bit depth allows: index 200 in a 16-entry table
          // becomes black instead of reading past the end.
          out[x] = index < table.size() ? table[index] : kOpaqueBlack;
        }
        break;
      case 16:
        for (int x = 0; x < width; ++x) {
          const std::uint32_t p = row[2 * x] | (row[2 * x + 1] << 8);
          out[x] = Argb(red(p), green(p), blue(p));
        }
        break;
      case 24:
        // Stored as blue, green, red, hence the reversed offsets.
        for (int x = 0; x < width; ++x) out[x] = Argb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        break;
      default:
        for (int x = 0; x < width; ++x) {
          const std::uint32_t p = static_cast<std::uint32_t>(row[4 * x]) | (row[4 * x + 1] << 8) |
                                  (row[4 * x + 2] << 16) | (static_cast<std::uint32_t>(row[4 * x + 3]) << 24);
          out[x] = Argb(red(p), green(p), blue(p));
        }
        break;
    }
  }
  return image;
}

// Indices are passed on unchecked, so a caller must compare them with the size of colourTable
// before looking up a colour.
std::optional<DecodedIndexImage> DecodeIndexBitmap(const PackedBitmap& bitmap) {
  if (!IsDecodable(bitmap) || bitmap.header.bitCount > 8) return std::nullopt;
  const BitmapInfoHeader& h = bitmap.header;
  const int width = h.width;
  const int rows = RowCount(h);
  const auto rowBytes = static_cast<std::size_t>(BitmapRowBytes(width, h.bitCount));
  DecodedIndexImage image;
  image.width = width;
  image.height = rows;
  image.colourTable = ColourTableArgb(bitmap);
  image.indices.resize(static_cast<std::size_t>(width) * rows);
  for (int y = 0; y < rows; ++y) {
    // With height 3, output row 0 comes from stored row 2; with height -3 it comes from stored row
    // 0.
    const int stored = h.height > 0 ? rows - 1 - y : y;
    const std::uint8_t* row = bitmap.pixels.data() + static_cast<std::size_t>(stored) * rowBytes;
    std::uint8_t* out = image.indices.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) out[x] = IndexAt(row, x, h.bitCount);
  }
  return image;
}

void MirrorImage(DecodedImage& image) {
  // The count must match exactly, as the iterators below are computed from width and height alone.
  if (image.Empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) return;
  for (int y = 0; y < image.height; ++y) {
    const auto first = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
    std::reverse(first, first + image.width);
  }
}

fs::path ImageFolder() {
  // The two names are joined as plain text, with no separator added between them.
  return fs::path(base::ProgramFolder() + std::string(kImageFolderName));
}

bool IsSafePictureName(std::string_view name) {
  if (name.empty() || name == ".") return false;
  // The explicit length of 3 keeps the NUL in the set; built from the bare literal, the view would
  // end before it.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  // Refuses two dots in a row anywhere, so a name like "a..b.bmp" is turned down too.
  return name.find("..") == std::string_view::npos;
}

int LoadBitmapFile(const std::optional<fs::path>& folder, std::string_view name, PictureSlot& slot,
                   const fs::path& builtInFolder) {
  if (!IsSafePictureName(name)) return 0;
  const fs::path file = (folder ? *folder : ImageFolder()) / fs::path(std::string(name));
  const std::optional<PackedBitmap> packed = ReadBitmapFile(file, builtInFolder);
  if (!packed) return 0;
  DecodedImage image = DecodeBitmap(*packed);
  // Everything that can be refused has been by this point; the slot is first touched below, which
  // is why a failed load leaves the old picture in place.
  if (image.Empty()) return 0;
  slot.width = image.width;
  slot.height = image.height;
  slot.image = std::move(image);
  return 1;
}

}  // namespace sonavi::graphics
