// GIF file bytes into the block walk, the stand-alone frames and the player.
// Checks that every record lies inside the data, that the limits hold, that
// each stand-alone frame walks back as one frame of its own size at the
// origin, and that playing frames at any position stays on the surface.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/animation_player.h"
#include "graphics/gif_file.h"

namespace {

using namespace sonavi::graphics;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const GifReadResult r = ReadGif(bytes);
  const int count = CountGifGraphicBlocks(bytes);
  Check(count <= kMaxGifFrames + 1);
  if (!r.Ok()) {
    Check(r.file.frames.empty());
    return 0;
  }
  const GifFile& f = r.file;
  Check(f.screenWidth <= kMaxGifSide && f.screenHeight <= kMaxGifSide);
  Check(!f.frames.empty() && static_cast<int>(f.frames.size()) == count);
  std::uint64_t pixels = 0;
  std::size_t previousEnd = f.firstBlock;
  for (const GifFrameRecord& frame : f.frames) {
    Check(frame.blockStart >= previousEnd && frame.blockStart < frame.blockEnd && frame.blockEnd <= size);
    previousEnd = frame.blockEnd;
    Check(frame.width <= kMaxGifSide && frame.height <= kMaxGifSide);
    Check(frame.hasControl ? frame.delay >= 0 : frame.delay == kGifNoDelay && frame.disposal == 0);
    pixels += static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height);
    const std::vector<std::uint8_t> one = StandAloneGifFrame(bytes, f, frame);
    Check(one.size() == f.firstBlock + (frame.blockEnd - frame.blockStart) + 1);
    const GifReadResult back = ReadGif(one);
    Check(back.Ok() && back.file.frames.size() == 1);
    const GifFrameRecord& b = back.file.frames[0];
    Check(b.hasImage == frame.hasImage && b.delay == frame.delay && b.disposal == frame.disposal);
    if (frame.hasImage) {
      Check(b.left == 0 && b.top == 0 && b.width == frame.width && b.height == frame.height);
      Check(back.file.screenWidth == frame.width && back.file.screenHeight == frame.height);
    }
  }
  Check(pixels <= kMaxGifDecodedPixels);

  // Play small files: plain frames of their recorded sizes, two loops.
  if (pixels > 4096 * 16 || static_cast<std::uint64_t>(f.screenWidth) * f.screenHeight > 4096 * 16) return 0;
  std::vector<AnimationFrame> frames;
  for (const GifFrameRecord& frame : f.frames) {
    AnimationFrame a;
    a.left = frame.left;
    a.top = frame.top;
    a.width = frame.width;
    a.height = frame.height;
    a.delay = frame.delay;
    a.disposal = frame.disposal;
    a.hasPicture = frame.hasImage;
    if (frame.hasImage) a.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0xFF102030u);
    frames.push_back(std::move(a));
  }
  AnimationPlayer player;
  player.Load(f.screenWidth, f.screenHeight, f.backgroundColour, std::move(frames));
  player.Begin();
  for (std::size_t i = 0; i < 2 * player.FrameCount(); ++i) {
    player.ShowFrame();
    Check(player.FrameWaitMs(kDefaultPlaybackSpeed) >= 1);
    player.Advance();
  }
  Check(player.Surface().size() == static_cast<std::size_t>(player.Width()) * player.Height());
  return 0;
}
