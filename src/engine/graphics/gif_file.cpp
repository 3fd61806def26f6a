/*
 * Splits a GIF held in memory into frame records and cuts single frames out of it, without
 * decoding any pixels. ReadHeader finds where the blocks begin, BlockAt measures one block, and
 * FindGraphicBlock joins blocks into a record whose blockEnd is where the next search starts.
 * ReadGif makes that walk twice, first to count and then to store. Records hold offsets into the
 * data, not copies, so StandAloneGifFrame must be given the same bytes again.
 */
#include "graphics/gif_file.h"

#include <optional>

namespace sonavi::graphics {

namespace {

using Data = std::span<const std::uint8_t>;

// Bytes before the first sub-block length, except for the control extension, whose 8 bytes are the
// whole block with its terminator. BlockAt extends the image descriptor's count by the local
// colour table and one more byte.
constexpr std::size_t kControlBytes = 8;
constexpr std::size_t kApplicationBytes = 14;
constexpr std::size_t kCommentBytes = 2;
constexpr std::size_t kPlainTextBytes = 15;
constexpr std::size_t kImageDescriptorBytes = 10;

// Low byte first: 0x40, 0x01 gives 320. There is no bounds check here, so callers must know that
// both bytes exist.
int Read16(Data data, std::size_t at) {
  return data[at] | (data[at + 1] << 8);
}

// The low three bits give the table size as a power of two: 0x81 means 4 entries, 12 bytes, and
// 0x87 means 256 entries, 768 bytes.
std::size_t ColourTableBytes(std::uint8_t packed) {
  return (packed & 0x80) ? 3 * (std::size_t{1} << ((packed & 7) + 1)) : 0;
}

enum class Kind { kApplication, kComment, kControl, kPlainText, kImage, kTrailer, kEnd };

struct Block {
  Kind kind = Kind::kEnd;
  std::size_t length = 0;
};

// Length of the data sub-blocks at `at`, ended by a zero length; nullopt when
// they run past the end.
std::optional<std::size_t> SubBlocks(Data data, std::size_t at) {
  std::size_t length = 0;
  while (true) {
    // A chunk that runs past the end is caught here on the next turn, when its following length
    // byte is looked for. The bytes 2, x, y, 0 give a length of 4.
    if (at >= data.size()) return std::nullopt;
    const std::size_t chunk = data[at];
    length += chunk + 1;
    at += chunk + 1;
    if (chunk == 0) return length;
  }
}

// The block at `at`; kEnd for an unrecognised byte or a block that would
// pass the data's end.
Block BlockAt(Data data, std::size_t at) {
  if (at >= data.size()) return {};
  const std::uint8_t first = data[at];
  auto fixedThenSubBlocks = [&](Kind kind, std::size_t fixed) -> Block {
    if (at + fixed > data.size()) return {};
    const std::optional<std::size_t> rest = SubBlocks(data, at + fixed);
    if (!rest) return {};
    return {kind, fixed + *rest};
  };
  if (first == kGifTrailer) return {Kind::kTrailer, 1};
  if (first == 0x2C) {
    if (at + kImageDescriptorBytes > data.size()) return {};
    // The last 1 is the code size byte between the colour table and the image data. With a 4-entry
    // local table this is 10 + 12 + 1 = 23.
    const std::size_t fixed = kImageDescriptorBytes + ColourTableBytes(data[at + 9]) + 1;
    return fixedThenSubBlocks(Kind::kImage, fixed);
  }
  if (first != 0x21 || at + 1 >= data.size()) return {};
  switch (data[at + 1]) {
    case 0xFF:
      return fixedThenSubBlocks(Kind::kApplication, kApplicationBytes);
    case 0xFE:
      return fixedThenSubBlocks(Kind::kComment, kCommentBytes);
    case 0xF9:
      if (at + kControlBytes > data.size()) return {};
      return {Kind::kControl, kControlBytes};
    case 0x01:
      return fixedThenSubBlocks(Kind::kPlainText, kPlainTextBytes);
    default:
      return {};
  }
}

// The graphic block starting the search at `at`: application and comment
// extensions are skipped up to a control extension, an image or a plain
// text extension; after a control extension, blocks are skipped up to the
// image or a plain text extension.
std::optional<GifFrameRecord> FindGraphicBlock(Data data, std::size_t at) {
  GifFrameRecord record;
  bool started = false;
  while (true) {
    const Block block = BlockAt(data, at);
    switch (block.kind) {
      case Kind::kApplication:
      case Kind::kComment:
        at += block.length;
        continue;
      case Kind::kControl:
        // Set once, so with two control extensions the block starts at the first while the delay
        // and disposal come from the last. Comments skipped before it stay outside the block.
        if (!started) record.blockStart = at;
        started = true;
        record.hasControl = true;
        // The extension nearest the image is the one a decoder applies.
        record.disposal = (data[at + 3] >> 2) & 7;
        record.delay = Read16(data, at + 4);
        at += block.length;
        continue;
      case Kind::kImage:
        if (!started) record.blockStart = at;
        record.hasImage = true;
        record.imageStart = at;
        record.left = Read16(data, at + 1);
        record.top = Read16(data, at + 3);
        record.width = Read16(data, at + 5);
        record.height = Read16(data, at + 7);
        record.blockEnd = at + block.length;
        return record;
      case Kind::kPlainText:
        if (!started) record.blockStart = at;
        record.blockEnd = at + block.length;
        return record;
      // A control extension with no image or plain text after it is dropped here and makes no
      // frame.
      case Kind::kTrailer:
      case Kind::kEnd:
        return std::nullopt;
    }
  }
}

struct Header {
  GifFile file;
  bool ok = false;
};

Header ReadHeader(Data data) {
  Header h;
  if (!HasGifSignature(data) || data.size() < kGifHeaderBytes) return h;
  GifFile& f = h.file;
  f.screenWidth = Read16(data, 6);
  f.screenHeight = Read16(data, 8);
  f.hasGlobalTable = (data[10] & 0x80) != 0;
  f.globalTableBytes = ColourTableBytes(data[10]);
  f.backgroundIndex = data[11];
  f.firstBlock = kGifHeaderBytes + f.globalTableBytes;
  if (f.firstBlock > data.size()) return h;
  // Index 5 puts the entry at 13 + 15 = 28, but a 4-entry table ends at 25, so the colour stays
  // white.
  const std::size_t entry = kGifHeaderBytes + 3 * static_cast<std::size_t>(f.backgroundIndex);
  if (f.hasGlobalTable && entry + 3 <= f.firstBlock) {
    f.backgroundColour = 0xFF000000u | (std::uint32_t{data[entry]} << 16) |
                         (std::uint32_t{data[entry + 1]} << 8) | data[entry + 2];
  }
  h.ok = true;
  return h;
}

}  // namespace

bool HasGifSignature(Data data) {
  return data.size() >= 6 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8' &&
         (data[4] == '7' || data[4] == '9') && data[5] == 'a';
}

int CountGifGraphicBlocks(Data data) {
  const Header h = ReadHeader(data);
  if (!h.ok) return 0;
  int count = 0;
  std::size_t at = h.file.firstBlock;
  // Using <= lets the count reach kMaxGifFrames + 1, which is how ReadGif tells too many frames
  // from exactly the limit.
  while (count <= kMaxGifFrames) {
    const std::optional<GifFrameRecord> record = FindGraphicBlock(data, at);
    if (!record) break;
    ++count;
    at = record->blockEnd;
  }
  return count;
}

GifReadResult ReadGif(Data data) {
  GifReadResult result;
  Header h = ReadHeader(data);
  if (!h.ok) {
    result.error = GifError::kNotGif;
    return result;
  }
  result.file = std::move(h.file);
  GifFile& f = result.file;
  if (f.screenWidth > kMaxGifSide || f.screenHeight > kMaxGifSide) {
    result.error = GifError::kScreenTooLarge;
    return result;
  }
  const int count = CountGifGraphicBlocks(data);
  if (count == 0) {
    result.error = GifError::kNoGraphicBlock;
    return result;
  }
  if (count > kMaxGifFrames) {
    result.error = GifError::kTooManyFrames;
    return result;
  }
  f.frames.reserve(static_cast<std::size_t>(count));
  std::uint64_t pixels = 0;
  std::size_t at = f.firstBlock;
  while (std::optional<GifFrameRecord> record = FindGraphicBlock(data, at)) {
    if (record->width > kMaxGifSide || record->height > kMaxGifSide) {
      result.error = GifError::kScreenTooLarge;
      break;
    }
    // Added up before the record is stored. One 4096 x 4096 frame meets the limit exactly and
    // passes; one further pixel in a later frame is refused. Plain text blocks add 0.
    pixels += static_cast<std::uint64_t>(record->width) * static_cast<std::uint64_t>(record->height);
    if (pixels > kMaxGifDecodedPixels) {
      result.error = GifError::kTooManyPixels;
      break;
    }
    at = record->blockEnd;
    f.frames.push_back(*record);
  }
  if (!result.Ok()) f.frames.clear();
  return result;
}

std::vector<std::uint8_t> StandAloneGifFrame(Data data, const GifFile& file, const GifFrameRecord& frame) {
  std::vector<std::uint8_t> out;
  if (file.firstBlock > data.size() || file.firstBlock < kGifHeaderBytes ||
      frame.blockStart < file.firstBlock || frame.blockEnd > data.size() ||
      frame.blockStart >= frame.blockEnd) {
    return out;
  }
  // Keeps the position fields rewritten below inside the copied block.
  if (frame.hasImage &&
      (frame.imageStart < frame.blockStart || frame.imageStart + kImageDescriptorBytes > frame.blockEnd)) {
    return out;
  }
  out.reserve(file.firstBlock + (frame.blockEnd - frame.blockStart) + 1);
  out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(file.firstBlock));
  const std::size_t blockAt = out.size();
  out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(frame.blockStart),
             data.begin() + static_cast<std::ptrdiff_t>(frame.blockEnd));
  out.push_back(kGifTrailer);
  if (frame.hasImage) {
    auto put16 = [&](std::size_t at, int v) {
      out[at] = static_cast<std::uint8_t>(v & 0xFF);
      out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    put16(6, frame.width);
    put16(8, frame.height);
    // The descriptor moves with its block: firstBlock 781, blockStart 1000 and imageStart 1008 put
    // it at 789 in the output. Only left and top are zeroed; its width and height already match
    // the new screen size.
    const std::size_t image = blockAt + (frame.imageStart - frame.blockStart);
    put16(image + 1, 0);
    put16(image + 3, 0);
  }
  return out;
}

}  // namespace sonavi::graphics
