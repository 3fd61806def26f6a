#pragma once

// GIF files read as a sequence of blocks: the logical screen, its global
// colour table and one frame record per graphic block, in file order. The
// walk does not decode pixels; each frame is cut out as a stand-alone
// single-image GIF for a picture decoder. The files come from the page
// folder, so every step is checked against the data's end, and files whose
// decoding would take unreasonable memory (huge screens, thousands of
// frames) are refused.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavi::graphics {

inline constexpr int kGifHeaderBytes = 13;  // signature, screen descriptor
inline constexpr int kMaxGifSide = 4096;    // screen and frame sides, pixels
inline constexpr int kMaxGifFrames = 2000;  // graphic blocks
inline constexpr std::uint64_t kMaxGifDecodedPixels = std::uint64_t{16} << 20;  // all frames together
inline constexpr std::uint32_t kGifWhite = 0xFFFFFFFFu;
inline constexpr std::uint8_t kGifTrailer = 0x3B;
// A frame without a graphic control extension.
inline constexpr int kGifNoDelay = -1;

// "GIF87a" or "GIF89a" at the start.
bool HasGifSignature(std::span<const std::uint8_t> data);

enum class GifError {
  kNone,
  kNotGif,          // no signature, or shorter than the screen descriptor and its table
  kNoGraphicBlock,  // the walk found no graphic block
  kScreenTooLarge,  // screen or a frame above kMaxGifSide
  kTooManyFrames,   // more than kMaxGifFrames graphic blocks
  kTooManyPixels,   // frames above kMaxGifDecodedPixels together
};

// One graphic block: from its graphic control extension (when it has one)
// through the image data, with any blocks in between.
struct GifFrameRecord {
  std::size_t blockStart = 0;                    // offset of the block's first byte
  std::size_t blockEnd = 0;                      // one past its last byte
  std::size_t imageStart = 0;                    // offset of the image descriptor (0x2C)
  bool hasImage = false;                         // false for a plain text extension
  bool hasControl = false;                       // a graphic control extension precedes it
  int left = 0, top = 0, width = 0, height = 0;  // on the logical screen
  int delay = kGifNoDelay;                       // hundredths of a second; kGifNoDelay without control
  int disposal = 0;                              // 0..7; 0 without control
  bool operator==(const GifFrameRecord&) const = default;
};

struct GifFile {
  int screenWidth = 0;
  int screenHeight = 0;
  bool hasGlobalTable = false;
  std::size_t globalTableBytes = 0;
  int backgroundIndex = 0;
  // The global table's entry at backgroundIndex as 0xFFRRGGBB; white
  // without a table (or an index past its end).
  std::uint32_t backgroundColour = kGifWhite;
  std::size_t firstBlock = 0;  // kGifHeaderBytes + globalTableBytes
  std::vector<GifFrameRecord> frames;
};

struct GifReadResult {
  GifError error = GifError::kNone;
  GifFile file;
  bool Ok() const { return error == GifError::kNone; }
};

// Header, table and the block walk. A step that would pass the data's end
// ends the walk with the blocks found so far.
GifReadResult ReadGif(std::span<const std::uint8_t> data);

// The number of graphic blocks the walk finds (at most kMaxGifFrames + 1;
// the walk stops there), without building records. 0 for a non-GIF.
int CountGifGraphicBlocks(std::span<const std::uint8_t> data);

// A single-image GIF of one frame: the file's header and global table, the
// frame's block, the trailer. The screen is set to the frame's size and the
// image to (0, 0), so a decoder gives exactly the frame's own pixels. The
// record must come from ReadGif of the same data; an empty result otherwise.
std::vector<std::uint8_t> StandAloneGifFrame(std::span<const std::uint8_t> data, const GifFile& file,
                                             const GifFrameRecord& frame);

}  // namespace sonavi::graphics
