/*
 * Checks how the player paints hand-made frames onto a surface, disposes of them and times them. A
 * test loads its frames and then alternates ShowFrame, which draws the current frame, with
 * Advance, which disposes of it and moves on to the next; Begin disposes of what is shown but
 * stays on the same frame. The surface carries over from call to call, so an expected row depends
 * on the calls before it.
 */
#include "graphics/animation_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sonavi::graphics {
namespace {

constexpr std::uint32_t kBg = 0xFF0000FFu;
constexpr std::uint32_t kA = 0xFFAA0000u;
constexpr std::uint32_t kB = 0xFF00BB00u;
constexpr std::uint32_t kC = 0xFF0000CCu;
constexpr std::uint32_t kClear = 0x00000000u;

// The pixel count must match width times height, or the player treats the frame as having no
// picture. By default the frame stays on the surface after its turn.
AnimationFrame Solid(int left, int top, int w, int h, std::uint32_t colour, int delay = 10,
                     int disposal = 1) {
  AnimationFrame f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  f.delay = delay;
  f.disposal = disposal;
  f.pixels.assign(static_cast<std::size_t>(w) * h, colour);
  return f;
}

// The surface's one row as text: B background, a b c the frame colours.
std::string Row(const AnimationPlayer& p, int y = 0) {
  std::string s;
  for (int x = 0; x < p.Width(); ++x) {
    const std::uint32_t v = p.At(x, y);
    // Any other colour becomes '?', so a wrong blend or a stale background fails the comparison.
    s += v == kBg ? 'B' : v == kA ? 'a' : v == kB ? 'b' : v == kC ? 'c' : '?';
  }
  return s;
}

TEST(AnimationPlayer, FrameWaits) {
  struct Case {
    int delay, speed, ms;
  };
  // Delays below 5, the missing one (-1) included, wait 100 ms whatever the speed. From 5 on the
  // wait is the product, 7 x 13 = 91, with the speed limited first: 65535 x 1000 = 65535000.
  const Case cases[] = {
      {0, 10, 100},  {1, 10, 100},   {4, 10, 100},
      {4, 20, 100},  {0, 1000, 100},  // short delays
      {5, 10, 50},   {5, 20, 100},   {50, 10, 500},
      {7, 13, 91},                                               // delay x speed
      {-1, 10, 100}, {-1, 50, 100},                              // no control extension
      {5, 0, 5},     {5, -3, 5},     {65535, 100000, 65535000},  // speed kept in 1..1000
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameWaitMs(c.delay, c.speed), c.ms) << c.delay << " at " << c.speed;
  }
  AnimationPlayer p;
  p.Load(2, 1, kBg, {Solid(0, 0, 1, 1, kA, 5), Solid(0, 0, 1, 1, kB, -1)});
  EXPECT_EQ(p.FrameWaitMs(10), 50);
  EXPECT_EQ(p.FrameWaitMs(20), 100);
  p.Advance();
  EXPECT_EQ(p.FrameWaitMs(20), 100);
}

TEST(AnimationPlayer, OrderDisposalAndLoopClearing) {
  // Disposal 0 and 1 keep the frame, 2 gives the background back, 3 the
  // contents before it; the surface is cleared before frame 0 comes again.
  struct Step {
    const char* shown;     // after ShowFrame
    const char* disposed;  // after Advance
  };
  struct Case {
    const char* name;
    std::vector<AnimationFrame> frames;
    std::vector<Step> steps;
  };
  // In the disposal 3 case, frame 1 turns "aaaa" into "abba" and Advance brings "aaaa" back. Frame
  // 2 then gives "aacc", but as the last frame it is followed by the clearing for the new loop, so
  // "BBBB" appears and not its saved area.
  const std::vector<Case> cases = {
      {"disposal 0 and 1 leave the frame",
       {Solid(0, 0, 2, 1, kA, 10, 0), Solid(2, 0, 2, 1, kB, 10, 1), Solid(1, 0, 1, 1, kC, 10, 0)},
       {{"aaBB", "aaBB"}, {"aabb", "aabb"}, {"acbb", "BBBB"}, {"aaBB", "aaBB"}}},
      {"disposal 2 fills the frame's rectangle",
       {Solid(0, 0, 4, 1, kA, 10, 0), Solid(1, 0, 2, 1, kB, 10, 2), Solid(3, 0, 1, 1, kC, 10, 1)},
       {{"aaaa", "aaaa"}, {"abba", "aBBa"}, {"aBBc", "BBBB"}}},
      {"disposal 3 restores what was under it",
       {Solid(0, 0, 4, 1, kA, 10, 1), Solid(1, 0, 2, 1, kB, 10, 3), Solid(2, 0, 2, 1, kC, 10, 3)},
       {{"aaaa", "aaaa"}, {"abba", "aaaa"}, {"aacc", "BBBB"}, {"aaaa", "aaaa"}}},
      {"frames off the surface are clipped",
       {Solid(-1, 0, 2, 1, kA, 10, 2), Solid(3, 0, 5, 1, kB, 10, 3), Solid(9, 0, 2, 1, kC, 10, 0)},
       {{"aBBB", "BBBB"}, {"BBBb", "BBBB"}, {"BBBB", "BBBB"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimationPlayer p;
    p.Load(4, 1, kBg, c.frames);
    EXPECT_EQ(Row(p), "BBBB");
    p.Begin();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // A case may have more steps than frames: the fourth step of a three-frame case shows frame
      // 0 again, and 4 / 3 gives one finished loop below.
      EXPECT_EQ(p.CurrentFrame(), i % c.frames.size());
      EXPECT_TRUE(p.ShowFrame());
      EXPECT_EQ(Row(p), c.steps[i].shown) << "frame " << i;
      p.Advance();
      EXPECT_EQ(Row(p), c.steps[i].disposed) << "after frame " << i;
    }
    EXPECT_EQ(p.Loops(), c.steps.size() / c.frames.size());
  }
}

TEST(AnimationPlayer, TransparentPixelsLetTheSurfaceThrough) {
  AnimationFrame holes = Solid(0, 0, 4, 1, kB);
  holes.pixels[1] = kClear;
  // Alpha alone decides: this pixel has colour bits but alpha 0, so the first frame's kA must
  // remain.
  holes.pixels[3] = 0x00FFFFFFu;
  holes.pixels[2] = 0x80000000u | (kC & 0xFFFFFF);  // any alpha above 0 draws opaque
  AnimationPlayer p;
  p.Load(4, 1, kBg, {Solid(0, 0, 4, 1, kA), holes});
  p.ShowFrame();
  p.Advance();
  p.ShowFrame();
  EXPECT_EQ(p.At(0, 0), kB);
  EXPECT_EQ(p.At(1, 0), kA);
  EXPECT_EQ(p.At(2, 0), kC);
  EXPECT_EQ(p.At(3, 0), kA);
}

TEST(AnimationPlayer, DrawingAgainDisposesOfTheCurrentFrameFirst) {
  // Stopped while a disposal-2 frame was shown: the restart clears it before
  // drawing it again; a disposal-3 frame gets its saved area back.
  AnimationPlayer p;
  p.Load(3, 1, kBg,
         {Solid(0, 0, 3, 1, kA, 10, 1), Solid(1, 0, 1, 1, kB, 10, 2), Solid(0, 0, 1, 1, kC, 10, 3)});
  p.Begin();
  p.ShowFrame();
  p.Advance();
  p.ShowFrame();
  EXPECT_EQ(Row(p), "aba");
  // Begin fills the rectangle of frame 1 and keeps frame 1 current. The next ShowFrame therefore
  // draws "aba" again, Advance clears it to "aBa", and frame 2 puts its c at the left: "cBa".
  p.Begin();
  EXPECT_EQ(Row(p), "aBa");
  p.ShowFrame();
  p.Advance();
  p.ShowFrame();
  EXPECT_EQ(Row(p), "cBa");
  p.Begin();
  EXPECT_EQ(Row(p), "aBa");
  p.Begin();  // nothing saved any more
  EXPECT_EQ(Row(p), "aBa");
}

TEST(AnimationPlayer, FramesWithoutPicturesAndEmptyPlayers) {
  AnimationFrame broken = Solid(0, 0, 2, 1, kB);
  // One pixel is left for a 2 x 1 frame, so ShowFrame must refuse it and leave the surface as it
  // was.
  broken.pixels.pop_back();
  AnimationFrame text;
  text.hasPicture = false;
  text.delay = 30;
  AnimationPlayer p;
  p.Load(2, 1, kBg, {Solid(0, 0, 2, 1, kA), broken, text});
  p.ShowFrame();
  p.Advance();
  EXPECT_FALSE(p.ShowFrame());
  p.Advance();
  EXPECT_FALSE(p.ShowFrame());
  EXPECT_EQ(p.FrameWaitMs(10), 300);  // its delay still counts
  EXPECT_EQ(Row(p), "aa");

  AnimationPlayer empty;
  // A surface without width takes no frames, and the calls below must cope with having no current
  // frame.
  empty.Load(0, 5, kBg, {Solid(0, 0, 1, 1, kA)});
  EXPECT_EQ(empty.FrameCount(), 0u);
  EXPECT_FALSE(empty.ShowFrame());
  empty.Begin();
  empty.Advance();
  EXPECT_EQ(empty.FrameWaitMs(10), 100);
}

TEST(AnimationPlayer, BackgroundChangesTakeEffectAtTheNextDisposal) {
  AnimationPlayer p;
  p.Load(2, 1, 0xFF123456u, {Solid(0, 0, 1, 1, kA, 10, 2), Solid(1, 0, 1, 1, kB, 10, 1)});
  // Load has already painted the surface in the old colour, hence the Fill. The disposal of frame
  // 0 must then use the new colour, or x = 0 would read '?'.
  p.SetBackground(kBg);
  p.Fill(kBg);
  p.ShowFrame();
  p.Advance();
  EXPECT_EQ(Row(p), "BB");
}

}  // namespace
}  // namespace sonavi::graphics
