// sonavi-sim's output files read back: the spectrogram BMP, the Doppler WAV,
// the envelope rows and the summary's JSON pieces.

#include "output_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "doppler/doppler_settings.h"
#include "doppler/sample_ring.h"
#include "doppler/spectral_display.h"
#include "doppler/spectral_palette.h"
#include "model/shared_random.h"
#include "test_folder.h"

namespace sonavi::tools {
namespace {

using doppler::SpectralDisplay;

// A file that cannot be opened yields an empty vector, so a missing output shows up in the
// callers' size checks and not here.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Little-endian: bytes 0x70 0x17 read as 0x1770, which is 6000. The at() calls throw on a
// truncated file, so a short header fails the test instead of reading past the end.
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at) | (b.at(at + 1) << 8));
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return U16(b, at) | (U16(b, at + 2) << 16);
}
// The cast keeps the bit pattern, so a negative height, which marks a BMP stored top row first,
// stays negative for Bmp::Pixel to test.
std::int32_t S32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}
// Plain iterator arithmetic with no bounds check, unlike U16: the caller must know that at + 4
// bytes exist, which the WAV test ensures by asserting the file size first.
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
  return {b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

// An 8-bit uncompressed BMP as a reader sees it: y runs downward on screen.
struct Bmp {
  explicit Bmp(const std::vector<std::uint8_t>& file) : b(file) {
    width = S32(b, 18);
    height = S32(b, 22);
    // Stored rows are padded to a multiple of 4 bytes: width 24 stays 24, width 1 becomes 4.
    stride = (width + 3) / 4 * 4;
  }
  std::uint8_t Pixel(int x, int y) const {
    const int fileRow = height > 0 ? height - 1 - y : y;
    return b.at(U32(b, 10) + static_cast<std::size_t>(fileRow * stride + x));
  }
  doppler::PaletteColour Colour(int index) const {
    // The palette follows the 14-byte file header and the 40-byte info header. Entries take 4
    // bytes with blue first, hence the reversed reads; entry 255 ends at byte 1077, just before
    // the pixels.
    const std::size_t at = 54 + 4 * static_cast<std::size_t>(index);
    return {b.at(at + 2), b.at(at + 1), b.at(at)};
  }
  // A reference, not a copy: the byte vector has to outlive the Bmp.
  const std::vector<std::uint8_t>& b;
  int width = 0, height = 0, stride = 0;
};

// A complex tone at a bin toward the probe (a = A cos, b = -A sin).
void FillTone(doppler::SampleRing& ring, int bin, double amplitude) {
  for (int k = 0; k < doppler::SampleRing::kSize / 2; ++k) {
    // The tone makes exactly bin full turns in kSpectrumPoints samples, which puts its energy in
    // that one bin.
    const double angle = 2.0 * std::numbers::pi * bin * k / doppler::kSpectrumPoints;
    ring.values[2 * k] = static_cast<std::int16_t>(std::lround(amplitude * std::cos(angle)));
    // The b value sits one slot before its a: k = 5 writes a to 10 and b to 9. For k = 0 the index
    // is -1, and the mask wraps it to the end of the ring.
    ring.values[(2 * k - 1) & doppler::SampleRing::kIndexMask] =
        static_cast<std::int16_t>(std::lround(-amplitude * std::sin(angle)));
  }
}

class OutputFiles : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    display = std::make_unique<SpectralDisplay>();
    ring = std::make_unique<doppler::SampleRing>();
    settings.velocityPerBin = 2.146f;
    settings.zeroOffset = 0;  // bin 1 at row 96
  }

  // A display of clientWidth (128: 24 columns) where only a tone's own row
  // is bright: bin 9 lands on row 108, above the baseline.
  void Narrow(int clientWidth) {
    display->ApplyInstrumentStyle(0, clientWidth, 289);
    display->SetAttenuation(90);
    // The ring is filled once and keeps its contents, so repeated Batch() calls see the same tone
    // until a test overwrites the values.
    FillTone(*ring, 9, 2000.0);
  }
  // The tests count on one call advancing the sweep by 8 columns.
  void Batch() { display->AdvanceSpectralDisplay(*ring, settings, special, false, random); }
  std::string File(const char* name) const { return (dir / name).string(); }

  std::unique_ptr<SpectralDisplay> display;
  std::unique_ptr<doppler::SampleRing> ring;
  doppler::DopplerSettings settings;
  doppler::SpecialSettings special;
  SharedRandom random;
};

// Tied to bin 9 in Narrow() and to the zero offset in SetUp(); changing either moves the tone off
// this row.
constexpr int kToneRow = 108;
// The parent directory does not exist, so opening a file for writing there fails. Tests append
// their own extension and look for the full path in the error text.
constexpr const char* kUnwritable = "/nonexistent-sonavi-dir/out";

// ---- Spectrogram BMP ----

// Three batches of tone fill all 24 columns, one batch of silence then
// overwrites columns 0..7: the file shows 8..23 (tone) and then 0..7 (silence).
TEST_F(OutputFiles, BmpShowsTheSweepOldestFirstAndTowardFlowAboveTheBaseline) {
  Narrow(128);
  for (int i = 0; i < 3; ++i) Batch();
  ring->values.fill(0);
  Batch();
  // Four batches are 32 columns, and 32 % 24 = 8. The x < 16 split and the (8 + x) % 24 mapping
  // below both depend on this position.
  ASSERT_EQ(display->CurrentColumn(), 8);

  std::string error;
  ASSERT_TRUE(WriteSpectrogramBmp(File("s.bmp"), *display, settings, error)) << error;
  const std::vector<std::uint8_t> file = ReadBytes(dir / "s.bmp");
  // 1078 is 14 + 40 header bytes plus 256 palette entries of 4 bytes. A width of 24 needs no row
  // padding.
  ASSERT_EQ(file.size(), 1078u + 24 * 192);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(U32(file, 2), file.size());
  EXPECT_EQ(U32(file, 10), 1078u);
  EXPECT_EQ(U32(file, 14), 40u);
  EXPECT_EQ(U16(file, 26), 1u);
  EXPECT_EQ(U16(file, 28), 8u);
  EXPECT_EQ(U32(file, 30), 0u);
  const Bmp bmp(file);
  ASSERT_EQ(bmp.width, 24);
  ASSERT_EQ(bmp.height, 192);

  const doppler::SpectralPalette palette = doppler::BuildSpectralPalette();
  for (int i = 0; i < 256; ++i) {
    // The 80 entries from 128 to 207 carry the spectral colours; the other indices must hold the
    // default colour.
    const bool spectral = i >= 128 && i <= 207;
    EXPECT_EQ(bmp.Colour(i), spectral ? palette[static_cast<std::size_t>(i - 128)] : doppler::PaletteColour{})
        << i;
  }

  const auto screenY = [](int row) { return 191 - row; };  // image row 0 is the lowest line
  for (int x = 0; x < 24; ++x) {
    // File columns 0..15 are display columns 8..23, still tone; x = 16 wraps to display column 0,
    // where the silence starts.
    const bool tone = x < 16;
    SCOPED_TRACE(::testing::Message() << "x " << x);
    EXPECT_EQ(bmp.Pixel(x, screenY(kToneRow)) != doppler::kPaletteBlack, tone);
    // Row 88 must stay black even in tone columns, so an image with its rows in the wrong order
    // cannot pass.
    EXPECT_EQ(bmp.Pixel(x, screenY(kToneRow - 20)), doppler::kPaletteBlack);  // below the baseline
    for (int row = 0; row < 192; ++row)
      ASSERT_EQ(bmp.Pixel(x, screenY(row)), display->Pixel((8 + x) % 24, row)) << "row " << row;
  }
}

TEST_F(OutputFiles, BmpPadsRowsAndNamesAnUnwritableFile) {
  // Never laid out: no width, the live column 0 alone, rows padded to 4 bytes.
  std::string error;
  ASSERT_TRUE(WriteSpectrogramBmp(File("one.bmp"), *display, settings, error)) << error;
  const std::vector<std::uint8_t> file = ReadBytes(dir / "one.bmp");
  EXPECT_EQ(file.size(), 1078u + 4 * 192);
  // The header gives the real width of 1, not the padded row length of 4.
  EXPECT_EQ(S32(file, 18), 1);

  // The error string is not cleared first, but a leftover could only concern one.bmp and would not
  // contain this path.
  EXPECT_FALSE(WriteSpectrogramBmp(std::string(kUnwritable) + ".bmp", *display, settings, error));
  EXPECT_NE(error.find(std::string(kUnwritable) + ".bmp"), std::string::npos) << error;
}

// ---- Doppler audio WAV ----

TEST_F(OutputFiles, WavHeaderAndSamplesRoundTrip) {
  // Both 16-bit extremes are included to catch clipping or sign errors. Seven values make three
  // whole stereo frames, so 12 data bytes are expected.
  const std::vector<std::int16_t> samples = {1, -2, 32767, -32768, 300, -300, 7};  // the 7 is half a frame
  std::string error;
  ASSERT_TRUE(WriteDopplerWav(File("d.wav"), samples, 6000, error)) << error;
  const std::vector<std::uint8_t> file = ReadBytes(dir / "d.wav");
  ASSERT_EQ(file.size(), 44u + 12);
  EXPECT_EQ(Tag(file, 0), "RIFF");
  // The RIFF size leaves out the tag and the size field themselves: 56 - 8 = 48.
  EXPECT_EQ(U32(file, 4), file.size() - 8);
  EXPECT_EQ(Tag(file, 8), "WAVE");
  EXPECT_EQ(Tag(file, 12), "fmt ");
  EXPECT_EQ(U32(file, 16), 16u);
  EXPECT_EQ(U16(file, 20), 1u);  // PCM
  EXPECT_EQ(U16(file, 22), 2u);
  EXPECT_EQ(U32(file, 24), 6000u);
  // Bytes per second: 6000 frames of 4 bytes, two channels of 2 bytes each.
  EXPECT_EQ(U32(file, 28), 24000u);
  EXPECT_EQ(U16(file, 32), 4u);
  EXPECT_EQ(U16(file, 34), 16u);
  EXPECT_EQ(Tag(file, 36), "data");
  EXPECT_EQ(U32(file, 40), 12u);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(static_cast<std::int16_t>(U16(file, 44 + 2 * i)), samples[i]) << i;

  // Two separate failures, a path that cannot be opened and a rate of 0 on a writable path; both
  // messages must name the file. Clearing the error keeps the first message from satisfying the
  // second check.
  for (const auto& [path, rate] :
       {std::pair{std::string(kUnwritable) + ".wav", 6000}, std::pair{File("zero.wav"), 0}}) {
    error.clear();
    EXPECT_FALSE(WriteDopplerWav(path, samples, rate, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

// A stretch played at another rate than the last is resampled to it: a
// 500 Hz tone played for 0.1 s at 7000 frames/s, then for 0.1 s at 6000,
// is 0.2 s of 500 Hz in a 6000 frames/s file, and no part file is left.
TEST_F(OutputFiles, WavStretchesAtOtherRatesAreResampledToTheLast) {
  // Interleaved stereo with the right channel the negative of the left, so swapped or mixed
  // channels show. A stretch of 0.1 s holds 50 whole periods, so the two stretches meet without a
  // jump in phase.
  const auto tone = [](int rate, int frames, double phase) {
    std::vector<std::int16_t> v;
    for (int i = 0; i < frames; ++i) {
      const auto x = static_cast<std::int16_t>(
          std::lround(10000 * std::sin(phase + 2 * std::numbers::pi * 500 * i / static_cast<double>(rate))));
      v.push_back(x);
      v.push_back(static_cast<std::int16_t>(-x));
    }
    return v;
  };
  std::string error;
  WavStream stream;
  ASSERT_TRUE(stream.Open(File("r.wav"), error)) << error;
  ASSERT_TRUE(stream.Append(tone(7000, 700, 0.0), 7000, error)) << error;
  ASSERT_TRUE(stream.Append(tone(6000, 600, 0.0), 6000, error)) << error;
  ASSERT_TRUE(stream.Finish(6000, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "r.wav.part"));
  const std::vector<std::uint8_t> file = ReadBytes(dir / "r.wav");
  // The 700 frames at 7000 frames/s become 600 at 6000, and the second stretch adds its own 600.
  ASSERT_EQ(file.size(), 44u + 1200 * 4);
  EXPECT_EQ(U32(file, 24), 6000u);
  EXPECT_EQ(U32(file, 40), 1200u * 4);
  for (const int part : {0, 1}) {
    SCOPED_TRACE(part);
    int crossings = 0, peak = 0;
    // Stopping one frame early keeps each neighbouring pair inside its own stretch, so the seam is
    // not counted.
    for (int i = part * 600; i + 1 < (part + 1) * 600; ++i) {
      const auto a = static_cast<std::int16_t>(U16(file, 44 + 4 * static_cast<std::size_t>(i)));
      const auto b = static_cast<std::int16_t>(U16(file, 48 + 4 * static_cast<std::size_t>(i)));
      const auto right = static_cast<std::int16_t>(U16(file, 46 + 4 * static_cast<std::size_t>(i)));
      // Exact equality also after interpolation: rounding has to treat positive and negative
      // values alike.
      EXPECT_EQ(right, -a);
      crossings += (a < 0) != (b < 0);
      peak = std::max(peak, std::abs(static_cast<int>(a)));
    }
    // Two crossings per period. Without resampling, the first 600 frames would hold about 43
    // periods, or 86 crossings, well outside the tolerance.
    EXPECT_NEAR(crossings, 100, 2) << "50 periods of 500 Hz in 0.1 s";
    // At 7000 frames/s a period is 14 frames and the peak falls midway between two of them, so the
    // largest sample is about 9749.
    EXPECT_NEAR(peak, 10000, 400);  // linear interpolation cuts the peaks a little
  }
}

// ---- Envelope rows ----

TEST_F(OutputFiles, EnvelopeRecordsEveryColumnStillHeldAtItsCallTime) {
  // With 24 columns all 8 or 16 new ones survive the step. With no width the 8 columns overwrite
  // one another in column 0, so one row remains, the last.
  const struct {
    int clientWidth;  // 128: 24 columns; 0: no width, every column goes to column 0
    int batches;
    int rowsPerStep;
  } cases[] = {{128, 1, 8}, {128, 2, 16}, {0, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "client width " << c.clientWidth << ", batches " << c.batches);
    display = std::make_unique<SpectralDisplay>();
    Narrow(c.clientWidth);
    // Keeps the modulo below defined when the display has no width.
    const int width = std::max(display->Geometry().width, 1);
    EnvelopeRecorder recorder;
    // Call times count in units of 0.01 s, so the run starts at 10.00 s and a step covers 0.07 s.
    std::uint32_t calls = 1000;
    for (int step = 0; step < 5; ++step) {
      // Must be read before the batches, which move the current column on.
      const int first = display->CurrentColumn();
      const std::size_t rowsBefore = recorder.Rows().size();
      for (int b = 0; b < c.batches; ++b) Batch();
      recorder.RecordMainStep(*display, settings, calls, calls + 7, 8 * c.batches);
      ASSERT_EQ(recorder.Rows().size(), rowsBefore + static_cast<std::size_t>(c.rowsPerStep));
      const int columns = 8 * c.batches;
      // k numbers the columns computed in this step, and the loop visits the last rowsPerStep of
      // them: with no width that is k = 7 alone.
      for (int k = columns - c.rowsPerStep; k < columns; ++k) {
        const EnvelopeRow& row =
            recorder.Rows()[rowsBefore + static_cast<std::size_t>(k - columns + c.rowsPerStep)];
        // Columns are spread evenly over the step with both ends included: with 8 columns, k = 0
        // is at 10.00 s and k = 7 at 10.07 s. The next step starts at that same time, so times may
        // repeat but not go back.
        EXPECT_NEAR(row.time, (calls + 7.0 * k / (columns - 1)) * 0.01, 1e-9) << k;
        // The sweep wraps: starting at column 16, k = 8 is found in column 0.
        EXPECT_EQ(row.bins, display->EnvelopeValues()[static_cast<std::size_t>((first + k) % width)]) << k;
        EXPECT_EQ(row.velocity, row.bins * settings.velocityPerBin);
      }
      calls += 7;
    }
    const std::vector<EnvelopeRow>& rows = recorder.Rows();
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i].time, rows[i - 1].time) << i;
    EXPECT_GT(rows.back().bins, 4.0f);  // the tone toward the probe, above the baseline

    settings.frozen = 1;  // a frozen display computes no columns
    recorder.RecordMainStep(*display, settings, calls, calls + 7, 8);
    EXPECT_EQ(recorder.Rows().size(), rows.size());
    // The settings belong to the fixture and carry over to the next case, which needs a running
    // display.
    settings.frozen = 0;
  }
}

TEST_F(OutputFiles, EnvelopeWindowStatisticsAndCsv) {
  EnvelopeRecorder recorder;
  // With no rows the mean is NaN, not 0, which would look like a measured velocity.
  EXPECT_TRUE(std::isnan(recorder.WindowStats(10.0).mean));
  // Rows at 0.01 .. 1.00 s with velocities (i - 50) x 0.5 cm/s.
  for (int i = 1; i <= 100; ++i) recorder.AddRow(i * 0.01, static_cast<float>(i - 50), 0.5f);
  // Windows reach back from the last row at 1.00 s. For 0.1 s the bins are 41..50, so the
  // velocities run from 20.5 to 25.0 with mean 22.75.
  const struct {
    double window;
    double mean, min, max;
  } cases[] = {
      {0.1, 22.75, 20.5, 25.0},   // 0.91 .. 1.00, the row at 0.90 excluded
      {0.005, 25.0, 25.0, 25.0},  // the last row only
      {5.0, 0.25, -24.5, 25.0},   // the whole run
  };
  for (const auto& c : cases) {
    const EnvelopeStats s = recorder.WindowStats(c.window);
    EXPECT_NEAR(s.mean, c.mean, 1e-6) << c.window;
    EXPECT_EQ(s.min, c.min) << c.window;
    EXPECT_EQ(s.max, c.max) << c.window;
  }

  std::string error;
  ASSERT_TRUE(WriteEnvelopeCsv(File("e.csv"), recorder.Rows(), error)) << error;
  const std::vector<std::string> lines = ReadLines(dir / "e.csv");
  // One header line plus 100 rows.
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0], "time,bins,velocity");
  EXPECT_EQ(lines[1], "0.010,-49.00,-24.50");
  EXPECT_EQ(lines[100], "1.000,50.00,25.00");
  EXPECT_FALSE(WriteEnvelopeCsv(std::string(kUnwritable) + ".csv", recorder.Rows(), error));
  EXPECT_NE(error.find(std::string(kUnwritable) + ".csv"), std::string::npos) << error;
}

// ---- Summary JSON ----

// Decimal comma and digit grouping: what a stream's locale must not bring in.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of a single digit, so even 34 would come out as 3.4 if the stream's locale reached the
  // integers.
  std::string do_grouping() const override { return "\1"; }
};

TEST_F(OutputFiles, JsonKeysWithFixedNumbersAndNullForNonFinite) {
  std::ostringstream out;
  // The locale takes ownership of the facet and deletes it, so the bare new needs no matching
  // delete.
  out.imbue(std::locale(std::locale::classic(), new CommaPunct));
  // A caller's precision must not leak either: the ratios below expect three decimals and the slot
  // values four.
  out.precision(2);
  // Empties the text between writers but leaves the locale and precision in place, so the later
  // writers face the same hostile stream.
  const auto take = [&out] {
    std::string text = out.str();
    out.str("");
    return text;
  };

  WriteEnvelopeJson(out, {1234.5, -3.25, std::numeric_limits<double>::infinity()});
  EXPECT_EQ(take(), R"("envelope": {"mean": 1234.50, "min": -3.25, "max": null})");

  doppler::BeatDigits beat;
  beat.hasMean = true;
  beat.mean = 52.25f;
  beat.maximum = 90.0f;
  beat.minimum = 30.5f;
  // 59.5 / 52.25 = 1.139, and 59.5 / 90 = 0.661 for the resistance.
  beat.pulsatility = (90.0f - 30.5f) / 52.25f;
  beat.resistance = (90.0f - 30.5f) / 90.0f;
  WriteDigitsJson(out, MakeDigitsRecord(beat));
  EXPECT_EQ(take(), R"("digits": {"mean": 52.25, "s": 90.00, "d": 30.50, "pi": 1.139, "ri": 0.661})");
  // The other fields still hold usable numbers from the first beat, yet all five must become null:
  // hasMean alone decides.
  beat.hasMean = false;  // a beat without columns: the minimum still at 20000
  beat.minimum = 20000.0f;
  WriteDigitsJson(out, MakeDigitsRecord(beat));
  EXPECT_EQ(take(), R"("digits": {"mean": null, "s": null, "d": null, "pi": null, "ri": null})");

  // Slots 1 and 3 are left untouched, so the expected text also pins their defaults: segment -1,
  // cos 1, depth 0, position 0.5.
  doppler::SampleVolumeSlots slots;
  slots[0] = {1234, 0.978f, 0.8f, 0.6f};
  slots[2] = {35, -0.5f, 0.25f, 1.0f};
  WriteSlotsJson(out, MakeSlotRecords(slots));
  EXPECT_EQ(take(), R"("slots": [{"segment": 1234, "cos": 0.9780, "depth": 0.8000, "position": 0.6000}, )"
                    R"({"segment": -1, "cos": 1.0000, "depth": 0.0000, "position": 0.5000}, )"
                    R"({"segment": 35, "cos": -0.5000, "depth": 0.2500, "position": 1.0000}, )"
                    R"({"segment": -1, "cos": 1.0000, "depth": 0.0000, "position": 0.5000}])");

  WriteInsonatedJson(out, {34, std::numeric_limits<float>::quiet_NaN()});
  EXPECT_EQ(take(), R"("insonated": {"segment": 34, "cos": null})");
  // Negative zero must lose its sign, since ordinary formatting would print -0.0000.
  WriteInsonatedJson(out, {34, -0.0f});
  EXPECT_EQ(take(), R"("insonated": {"segment": 34, "cos": 0.0000})");
}

}  // namespace
}  // namespace sonavi::tools
