/*
 * Builds GIF files in memory and checks what ReadGif records about them: the frames with their
 * control data, the background colour and the error for files it rejects. A record also keeps the
 * byte range of its block, which StandAloneGifFrame uses to cut one frame out into a file of its
 * own; that file is read back with ReadGif to check it.
 */
#include "graphics/gif_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/gif_builder.h"

namespace sonavi::graphics {
namespace {

using namespace sonavi::graphics::testing;

// The expected record of one graphic block. A delay of -1 means that no control extension came
// before it; with hasImage false the position and size are not compared.
struct Expected {
  int left, top, width, height, delay, disposal;
  bool hasImage = true;
};

// For a rejected file the frames stay empty: the error must leave no records behind, not even of
// frames found before it.
struct WalkCase {
  std::string name;
  std::function<GifBytes()> build;
  GifError error;
  std::vector<Expected> frames;
};

TEST(GifFile, BlockWalkFindsEveryGraphicBlock) {
  const std::vector<WalkCase> cases = {
      {"two frames between extensions",
       [] {
         GifBytes g = GifHeader(8, 6);
         GifApplication(g);
         GifControl(g, 7, 2);
         GifComment(g);  // skipped between the control extension and its image
         GifImage(g, 1, 2, 3, 4);
         GifComment(g);
         GifControl(g, 0, 3);
         GifImage(g, 0, 0, 8, 6, 2, {255, 10});  // local table, two chunks
         g.push_back(0x3B);
         return g;
       },
       GifError::kNone,
       {{1, 2, 3, 4, 7, 2}, {0, 0, 8, 6, 0, 3}}},
      {"no control extension: no delay, disposal 0",
       [] {
         // Version 87a without a global table is accepted too. The control extension applies to
         // the graphic after it, so the first image keeps delay -1 and the second gets 20.
         GifBytes g = GifHeader(4, 4, 0, 0, '7');
         GifImage(g, 0, 0, 4, 4);
         GifControl(g, 20, 1);
         GifImage(g, 2, 2, 2, 2);
         g.push_back(0x3B);
         return g;
       },
       GifError::kNone,
       {{0, 0, 4, 4, -1, 0}, {2, 2, 2, 2, 20, 1}}},
      {"plain text extension is a graphic block without an image",
       [] {
         GifBytes g = GifHeader(4, 4);
         // The text block uses up this control extension, so the image after it has no delay.
         GifControl(g, 9, 0);
         GifPlainText(g);
         GifImage(g, 0, 0, 4, 4);
         return g;  // no trailer: the data's end ends the walk
       },
       GifError::kNone,
       {{0, 0, 0, 0, 9, 0, false}, {0, 0, 4, 4, -1, 0}}},
      {"a truncated frame ends the walk",
       [] {
         GifBytes g = GifHeader(4, 4);
         GifImage(g, 0, 0, 4, 4);
         GifImage(g, 0, 0, 4, 4);
         // Cuts the end marker and the last data byte of the second image. The complete first
         // frame is kept, and the result is no error.
         g.resize(g.size() - 2);
         return g;
       },
       GifError::kNone,
       {{0, 0, 4, 4, -1, 0}}},
      {"an unrecognised byte ends the walk",
       [] {
         GifBytes g = GifHeader(4, 4);
         GifImage(g, 0, 0, 4, 4);
         g.push_back(0x00);
         GifImage(g, 0, 0, 4, 4);
         return g;
       },
       GifError::kNone,
       {{0, 0, 4, 4, -1, 0}}},
      {"control extension then trailer is no block",
       [] {
         GifBytes g = GifHeader(4, 4);
         GifComment(g);
         GifControl(g, 5, 2);
         g.push_back(0x3B);
         GifImage(g, 0, 0, 4, 4);  // after the trailer: never reached
         return g;
       },
       GifError::kNoGraphicBlock,
       {}},
      {"no signature",
       [] { return GifBytes{'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0}; },
       GifError::kNotGif,
       {}},
      {"table past the end",
       [] {
         // The header needs 13 + 3 x 256 = 781 bytes, of which 100 are left.
         GifBytes g = GifHeader(4, 4, 8);
         g.resize(100);
         return g;
       },
       GifError::kNotGif,
       {}},
      {"screen above 4096",
       [] {
         GifBytes g = GifHeader(4097, 10);
         GifImage(g, 0, 0, 1, 1);
         return g;
       },
       GifError::kScreenTooLarge,
       {}},
      {"frame above 4096",
       [] {
         GifBytes g = GifHeader(10, 10);
         // The screen is small here; the frame's own height has to trigger the limit.
         GifImage(g, 0, 0, 1, 5000);
         return g;
       },
       GifError::kScreenTooLarge,
       {}},
      {"frames above 16 M pixels together",
       [] {
         GifBytes g = GifHeader(4096, 4096);
         // This frame alone is 4096 x 4096 = 16777216 pixels, exactly the limit, so the single
         // pixel of the next one goes over it. Declared sizes count, as the image data is only a
         // few bytes.
         GifImage(g, 0, 0, 4096, 4096);
         GifImage(g, 0, 0, 1, 1);
         return g;
       },
       GifError::kTooManyPixels,
       {}},
      {"2001 frames",
       [] {
         GifBytes g = GifHeader(1, 1);
         for (int i = 0; i < 2001; ++i) GifImage(g, 0, 0, 1, 1);
         return g;
       },
       GifError::kTooManyFrames,
       {}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const GifBytes data = c.build();
    const GifReadResult r = ReadGif(data);
    EXPECT_EQ(r.error, c.error);
    ASSERT_EQ(r.file.frames.size(), c.frames.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const GifFrameRecord& f = r.file.frames[i];
      const Expected& e = c.frames[i];
      EXPECT_EQ(f.hasImage, e.hasImage) << i;
      if (e.hasImage) {
        EXPECT_EQ(f.left, e.left) << i;
        EXPECT_EQ(f.top, e.top) << i;
        EXPECT_EQ(f.width, e.width) << i;
        EXPECT_EQ(f.height, e.height) << i;
      }
      EXPECT_EQ(f.delay, e.delay) << i;
      EXPECT_EQ(f.disposal, e.disposal) << i;
      EXPECT_EQ(f.hasControl, e.delay != kGifNoDelay) << i;
    }
    // The count works from the raw bytes and must agree with the walk, blocks without an image
    // included. It is compared only for files that read without error.
    if (r.Ok()) {
      EXPECT_EQ(CountGifGraphicBlocks(data), static_cast<int>(c.frames.size()));
    }
  }
}

// Exactly at the limits a file still reads: sides of 4096 with all 16777216 pixels in one frame,
// then 2000 frames.
TEST(GifFile, LimitsAreInclusive) {
  GifBytes g = GifHeader(4096, 4096);
  GifImage(g, 0, 0, 4096, 4096);
  EXPECT_EQ(ReadGif(g).error, GifError::kNone);
  GifBytes many = GifHeader(1, 1);
  for (int i = 0; i < 2000; ++i) GifImage(many, 0, 0, 1, 1);
  const GifReadResult r = ReadGif(many);
  EXPECT_EQ(r.error, GifError::kNone);
  EXPECT_EQ(r.file.frames.size(), 2000u);
}

TEST(GifFile, BackgroundIsTheGlobalTableEntryOrWhite) {
  EXPECT_EQ(ReadGif([] {
              // Two table bits make four entries, and entry 3 is (3, 6, 9), which comes back
              // opaque as 0xFF030609.
              GifBytes g = GifHeader(2, 2, 2, 3);
              GifImage(g, 0, 0, 2, 2);
              return g;
            }())
                .file.backgroundColour,
            0xFF030609u);
  EXPECT_EQ(ReadGif([] {
              GifBytes g = GifHeader(2, 2, 0, 3);
              GifImage(g, 0, 0, 2, 2);
              return g;
            }())
                .file.backgroundColour,
            kGifWhite);
  // An index past a 2-entry table.
  EXPECT_EQ(ReadGif([] {
              GifBytes g = GifHeader(2, 2, 1, 7);
              GifImage(g, 0, 0, 2, 2);
              return g;
            }())
                .file.backgroundColour,
            kGifWhite);
}

TEST(GifFile, StandAloneFrameHasTheFramesSizeAtTheOrigin) {
  GifBytes g = GifHeader(20, 10, 2);
  GifImage(g, 0, 0, 20, 10);
  // The second frame's block starts here, not at its image: control 8 bytes, comment 12, image
  // with its local table 22. With the 25 bytes of header and table and the trailer, the copy has
  // 25 + 42 + 1 = 68 bytes.
  GifControl(g, 12, 3, 1);
  GifComment(g);
  GifImage(g, 5, 4, 6, 3, 1);
  g.push_back(0x3B);
  const GifReadResult r = ReadGif(g);
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(r.file.frames.size(), 2u);
  const GifFrameRecord& second = r.file.frames[1];
  const GifBytes one = StandAloneGifFrame(g, r.file, second);
  // Header and table, the whole block, the trailer.
  ASSERT_EQ(one.size(), r.file.firstBlock + (second.blockEnd - second.blockStart) + 1);
  EXPECT_EQ(one.back(), 0x3B);
  // The comparison starts at byte 10 because bytes 6 to 9 hold the screen size, which changes from
  // 20 x 10 to 6 x 3.
  EXPECT_TRUE(std::equal(one.begin() + 10, one.begin() + static_cast<std::ptrdiff_t>(r.file.firstBlock),
                         g.begin() + 10));
  const GifReadResult back = ReadGif(one);
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(back.file.screenWidth, 6);
  EXPECT_EQ(back.file.screenHeight, 3);
  ASSERT_EQ(back.file.frames.size(), 1u);
  const GifFrameRecord& f = back.file.frames[0];
  // The frame moves from (5, 4) to the origin, since at its old place it would lie partly outside
  // the smaller screen. Delay and disposal come along with the copied control extension.
  EXPECT_EQ(f.left, 0);
  EXPECT_EQ(f.top, 0);
  EXPECT_EQ(f.width, 6);
  EXPECT_EQ(f.height, 3);
  EXPECT_EQ(f.delay, 12);
  EXPECT_EQ(f.disposal, 3);
  // The source is untouched, and a record of another file gives nothing.
  EXPECT_EQ(ReadGif(g).file.frames[1], second);
  GifFrameRecord foreign = second;
  // The range now ends 5 bytes past the data, so the result must be empty instead of a partial
  // copy.
  foreign.blockEnd = g.size() + 5;
  EXPECT_TRUE(StandAloneGifFrame(g, r.file, foreign).empty());
}

}  // namespace
}  // namespace sonavi::graphics
