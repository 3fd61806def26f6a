/*
 * Turns a run's results into files and text: 8-bit BMP pictures, 16-bit stereo WAV sound, CSV rows
 * and JSON fragments. A picture is built whole in a byte vector and written at once, while
 * WavStream writes samples as they arrive and needs Open, then Append calls, then Finish, which
 * fills in the header and resamples first if the rates differed. EnvelopeRecorder takes rows from
 * the display after a step, can stream them as CSV, and computes statistics over the latest ones.
 * Functions given a path return false with a message; those given a stream leave its state for the
 * caller to check.
 */
#include "output_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string_view>
#include <system_error>

#include "doppler/doppler_settings.h"
#include "doppler/spectral_display.h"
#include "doppler/spectral_palette.h"

namespace sonavi::tools {

namespace {

using doppler::SpectralDisplay;

// ---- Little-endian packing ----

void PutU16(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  // The low byte goes first and bits above the sixteenth are dropped, so 0x012345 would come out
  // as 45 23.
  bytes.push_back(static_cast<std::uint8_t>(v & 0xFFu));
  bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
}

// The low half goes first, so 1078 (0x0436) becomes the bytes 36 04 00 00.
void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  PutU16(bytes, v & 0xFFFFu);
  PutU16(bytes, v >> 16);
}

// Neither a length nor a terminator is added, so a four-letter tag takes exactly the four bytes
// that a RIFF chunk name needs.
void PutTag(std::vector<std::uint8_t>& bytes, std::string_view tag) {
  for (char c : tag) bytes.push_back(static_cast<std::uint8_t>(c));
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write '" + path + "'";
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what the stream still buffers, so a full disk may show up only here; a check
  // made before the close would miss it.
  out.close();
  if (!out) {
    error = "cannot finish writing '" + path + "'";
    return false;
  }
  return true;
}

// ---- Numbers ----

// Fixed decimals through to_chars, which knows no locale; very large values
// fall back to the exponent form, which JSON and CSV readers accept too.
void AppendFixed(std::string& text, double value, int decimals) {
  if (value == 0.0) value = 0.0;  // no "-0.00"
  char buffer[64];
  // The fixed form needs one character per integer digit, so a value such as 1e70 does not fit the
  // 64 bytes. to_chars then reports an error instead of cutting the number short, and the second
  // call writes 1.00e+70 for two decimals.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) {
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, decimals);
  }
  // to_chars writes no terminator; result.ptr marks the end of the digits.
  text.append(buffer, result.ptr);
}

// The longest 32-bit value, -2147483648, takes 11 characters, so 16 are enough and the error code
// is not looked at.
void AppendInt(std::string& text, int value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, result.ptr);
}

void AppendJsonNumber(std::string& text, double value, int decimals) {
  // JSON has no spelling for NaN or infinity, and to_chars would write them as words that a parser
  // rejects.
  if (!std::isfinite(value)) {
    text += "null";
    return;
  }
  AppendFixed(text, value, decimals);
}

constexpr int kVelocityDecimals = 2;  // cm/s
constexpr int kIndexDecimals = 3;     // PI and RI
constexpr int kFractionDecimals = 4;  // cosines and fractions

// The stream's own formatting (locale, width, precision) stays out of it.
void Emit(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// ---- BMP layout ----

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kColourEntries = 256;
// 14 + 40 + 4 * 256 = 1078 bytes come before the first pixel; both BMP writers put this number in
// the file header, so they must write exactly that many bytes ahead of the rows.
constexpr std::uint32_t kPixelOffset = kFileHeaderBytes + kInfoHeaderBytes + 4 * kColourEntries;
// Equals 101.6 pixels per inch; it affects the printed size, not the pixels.
constexpr std::uint32_t kPixelsPerMetre = 4000;

// ---- WAV layout: 16-bit stereo PCM ----

constexpr std::uint32_t kChannels = 2;
constexpr std::uint32_t kBytesPerValue = 2;
// One frame is a left and a right value of two bytes each, so 4 bytes.
constexpr std::uint32_t kBlockAlign = kChannels * kBytesPerValue;
// 12 bytes of RIFF header, 24 of the format chunk and 8 that open the data chunk. PutWavHeader
// must produce exactly this many, because the samples already lie behind them when Finish writes
// the header.
constexpr std::uint32_t kHeaderBytes = 44;

// The 44-byte header of a PCM file with dataBytes of samples at rate frames a second.
void PutWavHeader(std::vector<std::uint8_t>& bytes, std::uint32_t dataBytes, std::uint32_t rate) {
  PutTag(bytes, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence the 8: with 1000 bytes of samples
  // it is 1036.
  PutU32(bytes, kHeaderBytes - 8 + dataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
  PutU32(bytes, 16);
  PutU16(bytes, 1);  // PCM
  PutU16(bytes, kChannels);
  PutU32(bytes, rate);
  // Bytes per second: 7000 frames a second give 28000.
  PutU32(bytes, rate * kBlockAlign);
  PutU16(bytes, kBlockAlign);
  PutU16(bytes, 8 * kBytesPerValue);
  PutTag(bytes, "data");
  PutU32(bytes, dataBytes);
}

}  // namespace

// ---- Spectrogram BMP ----

bool WriteSpectrogramBmp(const std::string& path, const SpectralDisplay& display,
                         const doppler::DopplerSettings& /*settings*/, std::string& error) {
  // The image already holds each column as rendered with its own zero offset
  // and direction; re-orienting here would show something the screen never did.
  // A display that never got a width still writes its one live column.
  const int width = std::clamp(display.Geometry().width, 1, SpectralDisplay::kLegendFirstColumn);
  const int height = SpectralDisplay::kImageHeight;
  // The sweep writes the current column next: it holds the oldest data. After
  // a relayout narrower than the sweep's position the wrap starts again at 0.
  const int current = display.CurrentColumn();
  const int oldest = current < width ? current : 0;

  // BMP rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8, so
  // three zero bytes end each row. The image size in the header counts this padding too.
  const auto stride = static_cast<std::uint32_t>((width + 3) / 4 * 4);
  const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kPixelOffset + imageBytes);

  PutTag(bytes, "BM");
  PutU32(bytes, kPixelOffset + imageBytes);
  PutU32(bytes, 0);  // reserved
  PutU32(bytes, kPixelOffset);

  PutU32(bytes, kInfoHeaderBytes);
  PutU32(bytes, static_cast<std::uint32_t>(width));
  PutU32(bytes, static_cast<std::uint32_t>(height));  // positive: bottom-up, as the image
  PutU16(bytes, 1);                                   // planes
  PutU16(bytes, 8);                                   // bits per pixel
  PutU32(bytes, 0);                                   // uncompressed
  PutU32(bytes, imageBytes);
  PutU32(bytes, kPixelsPerMetre);
  PutU32(bytes, kPixelsPerMetre);
  PutU32(bytes, 0);  // colours used: all 256
  PutU32(bytes, 0);  // colours important: all

  const doppler::SpectralPalette palette = doppler::BuildSpectralPalette();
  for (std::uint32_t i = 0; i < kColourEntries; ++i) {
    // Maps a pixel value to its place in the palette. Values before or after the palette's range
    // keep a default PaletteColour, but still need an entry, since the pixel offset counts 256 of
    // them.
    const int k = static_cast<int>(i) - doppler::kSpectralPaletteFirst;
    doppler::PaletteColour c;
    if (k >= 0 && k < doppler::kSpectralPaletteSize) c = palette[static_cast<std::size_t>(k)];
    bytes.push_back(c.b);  // entries are blue, green, red, reserved
    bytes.push_back(c.g);
    bytes.push_back(c.r);
    bytes.push_back(0);
  }

  // Row 0 of the image is the lowest on screen and the first row of the file.
  for (int row = 0; row < height; ++row) {
    // Unrolls the sweep so that time runs from left to right: with a width of 5 and the oldest
    // column at 2, the columns are read as 2, 3, 4, 0, 1.
    for (int x = 0; x < width; ++x) bytes.push_back(display.Pixel((oldest + x) % width, row));
    for (auto pad = static_cast<std::uint32_t>(width); pad < stride; ++pad) bytes.push_back(0);
  }
  return WriteBytes(path, bytes, error);
}

// ---- Doppler audio WAV ----

bool WriteDopplerWav(const std::string& path, const std::vector<std::int16_t>& interleavedStereo,
                     int sampleRate, std::string& error) {
  // Checked first, so that a bad rate leaves no file behind.
  if (sampleRate <= 0) {
    error = "cannot write '" + path + "': the sample rate must be positive";
    return false;
  }
  WavStream stream;
  // The chain stops at the first step that fails and keeps that step's message. Append and Finish
  // get the same rate, so this path never resamples.
  return stream.Open(path, error) && stream.Append(interleavedStereo, sampleRate, error) &&
         stream.Finish(sampleRate, error);
}

// Empties a file that is already there and keeps the path for Resample and later messages. The
// sample count and the stretches are not reset here, so use one WavStream per file.
bool WavStream::Open(const std::string& path, std::string& error) {
  path_ = path;
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error = "cannot write '" + path + "'";
    return false;
  }
  // The header's place; Finish fills it in.
  const char header[44] = {};
  // Puts the first sample at byte 44. Until Finish has run, the file starts with zeros instead of
  // a header.
  out_.write(header, sizeof header);
  if (!out_) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

// Writes whole frames only: a value without its partner is held in held_ until the next call
// brings one. If none comes, Finish never writes it.
bool WavStream::Append(const std::vector<std::int16_t>& interleavedStereo, int playedRate,
                       std::string& error) {
  // A new stretch begins only when the rate changes. 160 values at 5000 followed by some at 7000
  // give the stretches {0, 5000} and {160, 7000}. values_ counts written values, not the held one,
  // so it is even here and a stretch starts on a whole frame.
  if (playedRate > 0 && (stretches_.empty() || stretches_.back().rate != playedRate))
    stretches_.push_back({values_, playedRate});
  std::vector<std::uint8_t> bytes;
  // A value held from the last call can add one to the output, hence room for two more bytes.
  bytes.reserve(2 * interleavedStereo.size() + 2);
  auto put = [&](std::int16_t v) {
    PutU16(bytes, static_cast<std::uint16_t>(v));
    ++values_;
  };
  for (const std::int16_t v : interleavedStereo) {
    // With 7 held, the input 8, 9 writes the frame (7, 8) and holds 9.
    if (odd_) {
      put(held_);
      put(v);
      odd_ = false;
    } else {
      held_ = v;
      odd_ = true;
    }
  }
  out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out_) {
    error = "cannot write '" + path_ + "'";
    return false;
  }
  return true;
}

// Must come after the last Append, because the sizes and the file's rate are known only then.
bool WavStream::Finish(int sampleRate, std::string& error) {
  if (sampleRate <= 0) {
    error = "cannot write '" + path_ + "': the sample rate must be positive";
    return false;
  }
  if (values_ > (0xFFFFFFFFu - kHeaderBytes) / kBytesPerValue) {
    error = "cannot write '" + path_ + "': too much sound for one WAV file";
    return false;
  }
  std::uint64_t values = values_;
  // True for an empty list as well, so sound appended without any rate is taken to be at
  // sampleRate already.
  const bool oneRate = std::all_of(stretches_.begin(), stretches_.end(),
                                   [&](const Stretch& s) { return s.rate == sampleRate; });
  if (!oneRate) {
    // Closed first, so that the buffered tail is in the file before Resample reads it through a
    // stream of its own.
    out_.close();
    if (!out_ || !Resample(sampleRate, values, error)) {
      // Resample sets its own message; this one covers a failed close.
      if (error.empty()) error = "cannot finish writing '" + path_ + "'";
      return false;
    }
    // Opening for reading as well as writing keeps the contents; with out alone the file would be
    // emptied.
    out_.open(path_, std::ios::binary | std::ios::in | std::ios::out);
  }
  const auto dataBytes = static_cast<std::uint32_t>(values * kBytesPerValue);
  const auto rate = static_cast<std::uint32_t>(sampleRate);
  std::vector<std::uint8_t> header;
  PutWavHeader(header, dataBytes, rate);
  // The header replaces the 44 zero bytes from Open and must not be longer, or it would run over
  // the first samples.
  out_.seekp(0);
  out_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  out_.close();
  if (!out_) {
    error = "cannot finish writing '" + path_ + "'";
    return false;
  }
  return true;
}

// Each stretch is read back in order: one at the file's rate is copied, the
// others are interpolated (linearly) at the times of the output's frames.
// The result goes into a file beside the first, which it then replaces; the
// header is left for Finish. Both files are read and written in blocks.
bool WavStream::Resample(int sampleRate, std::uint64_t& values, std::string& error) {
  const std::string part = path_ + ".part";
  std::ifstream in(path_, std::ios::binary);
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  const char header[kHeaderBytes] = {};
  out.write(header, sizeof header);
  // Closes the side file before removing it, since some systems refuse to delete an open file. An
  // error from the removal is dropped, so the caller sees the failure that led here.
  const auto fail = [&] {
    error = "cannot finish writing '" + path_ + "'";
    out.close();
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    return false;
  };
  if (!in || !out) return fail();
  constexpr std::size_t kBlockBytes = 1 << 16;
  std::vector<std::uint8_t> bytes;
  // put tests the size after each 4-byte frame, so the buffer stays within this reserve and does
  // not grow.
  bytes.reserve(kBlockBytes + kBlockAlign);
  const auto flush = [&](bool always) {
    if (bytes.size() < kBlockBytes && !always) return;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.clear();
  };
  std::uint64_t written = 0;  // output frames
  // Kept in seconds from the start of the sound, so that the rounding of one stretch to whole
  // output frames is not added to that of the next.
  double start = 0.0;         // seconds at the stretch's first frame
  for (std::size_t k = 0; k < stretches_.size() && in && out; ++k) {
    const std::uint64_t first = stretches_[k].firstValue;
    // A stretch ends where the next one starts, the last one at the total count.
    const std::uint64_t last = k + 1 < stretches_.size() ? stretches_[k + 1].firstValue : values_;
    const std::uint64_t frames = (last - first) / kChannels;
    if (frames == 0) continue;
    const int rate = stretches_[k].rate;
    // The seek is needed for each stretch, because interpolating down to a lower rate can leave
    // the last input frames of the one before unread. A stretch from value 160 starts at byte 44 +
    // 320 = 364.
    in.seekg(static_cast<std::streamoff>(kHeaderBytes + first * kBytesPerValue));
    std::uint64_t loaded = 0;  // input frames read so far
    const auto readFrame = [&](std::int16_t(&frame)[kChannels]) {
      // Zeroed, so a short read gives defined values; the failed stream then ends the outer loop
      // and leads to fail().
      unsigned char b[kBlockAlign] = {};
      in.read(reinterpret_cast<char*>(b), sizeof b);
      for (std::uint32_t c = 0; c < kChannels; ++c)
        frame[c] = static_cast<std::int16_t>(b[2 * c] | (b[2 * c + 1] << 8));
      ++loaded;
    };
    const auto put = [&](const std::int16_t(&frame)[kChannels]) {
      for (const std::int16_t v : frame) PutU16(bytes, static_cast<std::uint16_t>(v));
      flush(false);
    };
    const double end = start + static_cast<double>(frames) / rate;
    if (rate == sampleRate) {
      std::int16_t frame[kChannels];
      for (std::uint64_t i = 0; i < frames; ++i) {
        readFrame(frame);
        put(frame);
      }
      written += frames;
      start = end;
      continue;
    }
    // A window of two input frames slides along as the output's times pass.
    std::int16_t window[2][kChannels] = {};
    readFrame(window[0]);
    if (frames > 1) {
      readFrame(window[1]);
    } else {
      // A single frame has no successor, so it fills both places and is held for the whole
      // stretch.
      std::copy(std::begin(window[0]), std::end(window[0]), std::begin(window[1]));
    }
    // The output frame count at which this stretch ends: 7000 frames at 7000 last one second,
    // which is 5000 frames in a file at 5000. A very short stretch can round to no new frame at
    // all.
    const auto target = static_cast<std::uint64_t>(std::llround(end * sampleRate));
    for (; written < target; ++written) {
      // Position of the output frame, counted in input frames of this stretch. Going from 7000 to
      // 5000, output frame 1 lies at 1 / 5000 * 7000 = 1.4, between input frames 1 and 2. The
      // lower bound is needed when the previous target was rounded down, which puts this stretch's
      // first output frame slightly before its start.
      const double at = std::max(0.0, (static_cast<double>(written) / sampleRate - start) * rate);
      const auto index = std::min(static_cast<std::uint64_t>(at), frames - 1);
      // window[1] holds input frame loaded - 1, so the pair starts at index once loaded is index +
      // 2. Positions never go back, so sliding forward is enough.
      while (loaded < frames && loaded < index + 2) {
        std::copy(std::begin(window[1]), std::end(window[1]), std::begin(window[0]));
        readFrame(window[1]);
      }
      // The last input frame stands alone once the window has reached it.
      const bool pair = loaded == index + 2;
      const double f = std::clamp(at - static_cast<double>(index), 0.0, 1.0);
      std::int16_t frame[kChannels];
      for (std::uint32_t c = 0; c < kChannels; ++c) {
        const double a = window[pair ? 0 : 1][c], b = window[1][c];
        // With a = 100, b = 200 and f = 0.4 the value is 140. It always lies between its two
        // neighbours, so it fits 16 bits without clipping.
        frame[c] = static_cast<std::int16_t>(std::lround(pair ? a + f * (b - a) : b));
      }
      put(frame);
    }
    start = end;
  }
  flush(true);
  if (!in || !out) return fail();
  // Both files are closed before the rename, which some systems refuse for open files. A failed
  // flush in this close is caught by the test after the rename.
  out.close();
  in.close();
  std::error_code failed;
  std::filesystem::rename(part, path_, failed);
  if (!out || failed) return fail();
  // Set only on success; Finish computes the header's data size from it.
  values = written * kChannels;
  return true;
}

// ---- Envelope rows ----

void EnvelopeRecorder::StreamTo(std::ostream& out) {
  // Only the pointer is kept, so the stream must outlive the last AddRow. Rows added earlier are
  // not sent to it.
  sink_ = &out;
  line_ = "time,bins,velocity\n";
  Emit(out, line_);
}

void EnvelopeRecorder::AddRow(double timeSeconds, float bins, float velocityPerBin) {
  const EnvelopeRow row{timeSeconds, bins, bins * velocityPerBin};
  if (sink_ != nullptr) {
    // The line is a member so that its storage can be reused from row to row.
    line_.clear();
    AppendFixed(line_, row.time, 3);
    line_ += ',';
    AppendFixed(line_, row.bins, 2);
    line_ += ',';
    AppendFixed(line_, row.velocity, kVelocityDecimals);
    line_ += '\n';
    Emit(*sink_, line_);
  }
  // Rows older than the window go in halves, so each row moves once on average.
  if (keepSeconds_ > 0.0 && rows_.size() >= 8192 &&
      rows_[rows_.size() / 2].time < timeSeconds - keepSeconds_ - 1.0) {
    // Testing the middle row is enough because times are expected to rise, so the rows before it
    // are older still. With 5 seconds kept and a new row at 100, the middle one must lie before
    // 94; then at least 4096 rows go at once.
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(rows_.size() / 2));
  }
  rows_.push_back(row);
}

void EnvelopeRecorder::RecordMainStep(const SpectralDisplay& display,
                                      const doppler::DopplerSettings& settings, std::uint32_t callCountBefore,
                                      std::uint32_t callCountAfter, int columnsComputed) {
  // Reads back the columns that the display has just drawn and gives each one a time within the
  // step. It must run before the sweep moves on, since columns are found by counting back from the
  // current one.
  if (columnsComputed <= 0 || settings.frozen != 0) return;
  // A display without a width writes every column into column 0.
  const int width = std::clamp(display.Geometry().width, 1, SpectralDisplay::kLegendFirstColumn);
  const int kept = std::min(columnsComputed, width);
  // Back from the sweep's next column to the first one still held.
  int column = display.CurrentColumn() % width;
  // With a width of 5, the sweep at 2 and three columns kept, this steps through 1, 0 and 4; the
  // loop below then reads 4, 0, 1, oldest first.
  for (int i = 0; i < kept; ++i) column = column > 0 ? column - 1 : width - 1;

  const double before = static_cast<double>(callCountBefore);
  const auto calls = static_cast<double>(callCountAfter - callCountBefore);  // wraps like the counter
  // Starts past the overwritten columns, so the ones still held keep the times they would have had
  // anyway.
  for (int k = columnsComputed - kept; k < columnsComputed; ++k) {
    // With 8 columns over 7 calls from call 100, column 0 lies at 100 and column 7 at 107, which
    // is 1.07 s. A lone column takes the step's last call, which also avoids dividing by zero.
    const double call = columnsComputed > 1 ? before + calls * k / (columnsComputed - 1) : before + calls;
    AddRow(call * kSecondsPerCall, display.EnvelopeValues()[static_cast<std::size_t>(column)],
           settings.velocityPerBin);
    column = column + 1 < width ? column + 1 : 0;
  }
}

EnvelopeStats EnvelopeRecorder::WindowStats(double windowSeconds) const {
  EnvelopeStats stats;
  // The default record holds NaN in its fields, which the JSON writer turns into null.
  if (rows_.empty()) return stats;
  // A small margin keeps a row that lies exactly on the window's start out,
  // whatever the rounding of the two times.
  const double start = rows_.back().time - windowSeconds + 1e-9;
  double sum = 0.0;
  double lo = 0.0;
  double hi = 0.0;
  int count = 0;
  for (const EnvelopeRow& row : rows_) {
    if (!(row.time > start)) continue;
    const double v = row.velocity;
    // The first row in the window sets both limits; starting from 0 would give a wrong maximum
    // when the velocities are all negative.
    lo = count == 0 ? v : std::min(lo, v);
    hi = count == 0 ? v : std::max(hi, v);
    sum += v;
    ++count;
  }
  // A window of zero seconds ends up here, since the margin shuts out even the last row.
  if (count == 0) return stats;
  stats.mean = sum / count;
  stats.min = lo;
  stats.max = hi;
  return stats;
}

// Writes the same columns and decimals as StreamTo and AddRow do for a live stream, so a change of
// format must be made in both places.
bool WriteEnvelopeCsv(const std::string& path, std::span<const EnvelopeRow> rows, std::string& error) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) {
    error = "cannot write '" + path + "'";
    return false;
  }
  std::string line = "time,bins,velocity\n";
  Emit(out, line);
  for (const EnvelopeRow& row : rows) {
    line.clear();
    AppendFixed(line, row.time, 3);
    line += ',';
    AppendFixed(line, row.bins, 2);
    line += ',';
    AppendFixed(line, row.velocity, kVelocityDecimals);
    line += '\n';
    Emit(out, line);
  }
  out.close();
  if (!out) {
    error = "cannot finish writing '" + path + "'";
    return false;
  }
  return true;
}

// ---- Summary JSON ----

DigitsRecord MakeDigitsRecord(const doppler::BeatDigits& digits) {
  DigitsRecord record;
  // Without a mean the other digits are not copied either, so WriteDigitsJson writes five nulls
  // rather than leftover start values.
  if (!digits.hasMean) return record;
  record.mean = digits.mean;
  record.systolic = digits.maximum;
  record.diastolic = digits.minimum;
  record.pulsatility = digits.pulsatility;
  record.resistance = digits.resistance;
  return record;
}

std::array<SlotRecord, 4> MakeSlotRecords(const doppler::SampleVolumeSlots& slots) {
  // The braces below fill SlotRecord by position. Reordering its fields would swap the three float
  // values without a compile error.
  std::array<SlotRecord, 4> records{};
  for (std::size_t i = 0; i < records.size(); ++i)
    records[i] = {slots[i].segment, slots[i].cosine, slots[i].depthFraction, slots[i].position};
  return records;
}

void WriteEnvelopeJson(std::ostream& out, const EnvelopeStats& stats) {
  std::string text = "\"envelope\": {\"mean\": ";
  AppendJsonNumber(text, stats.mean, kVelocityDecimals);
  text += ", \"min\": ";
  AppendJsonNumber(text, stats.min, kVelocityDecimals);
  text += ", \"max\": ";
  AppendJsonNumber(text, stats.max, kVelocityDecimals);
  text += '}';
  Emit(out, text);
}

// Velocities get two decimals and the two indices three, so a pulsatility of 0.8 is written as
// 0.800.
void WriteDigitsJson(std::ostream& out, const DigitsRecord& digits) {
  std::string text = "\"digits\": {\"mean\": ";
  AppendJsonNumber(text, digits.mean, kVelocityDecimals);
  text += ", \"s\": ";
  AppendJsonNumber(text, digits.systolic, kVelocityDecimals);
  text += ", \"d\": ";
  AppendJsonNumber(text, digits.diastolic, kVelocityDecimals);
  text += ", \"pi\": ";
  AppendJsonNumber(text, digits.pulsatility, kIndexDecimals);
  text += ", \"ri\": ";
  AppendJsonNumber(text, digits.resistance, kIndexDecimals);
  text += '}';
  Emit(out, text);
}

void WriteSlotsJson(std::ostream& out, std::span<const SlotRecord> slots) {
  std::string text = "\"slots\": [";
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // The separator goes before each entry but the first, so an empty span gives a plain []. Slots
    // with segment -1 are written too, which keeps an entry's place equal to its slot number.
    if (i > 0) text += ", ";
    text += "{\"segment\": ";
    AppendInt(text, slots[i].segment);
    text += ", \"cos\": ";
    AppendJsonNumber(text, slots[i].cos, kFractionDecimals);
    text += ", \"depth\": ";
    AppendJsonNumber(text, slots[i].depth, kFractionDecimals);
    text += ", \"position\": ";
    AppendJsonNumber(text, slots[i].position, kFractionDecimals);
    text += '}';
  }
  text += ']';
  Emit(out, text);
}

void WriteInsonatedJson(std::ostream& out, const InsonatedRecord& insonated) {
  std::string text = "\"insonated\": {\"segment\": ";
  AppendInt(text, insonated.segment);
  text += ", \"cos\": ";
  AppendJsonNumber(text, insonated.cos, kFractionDecimals);
  text += '}';
  Emit(out, text);
}

// ---- The rCBF picture and the patient alarm ----

bool WriteRcbfBmp(const std::string& path, const panels::RcbfImageState& image, std::string& error) {
  constexpr int side = panels::kRcbfImageSize;
  // The side of 192 is already a multiple of four, so the padding loop below adds nothing; it
  // matters only if the size changes. The headers and colour table follow the same layout as in
  // WriteSpectrogramBmp.
  constexpr auto stride = static_cast<std::uint32_t>((side + 3) / 4 * 4);
  constexpr std::uint32_t imageBytes = stride * side;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kPixelOffset + imageBytes);
  PutTag(bytes, "BM");
  PutU32(bytes, kPixelOffset + imageBytes);
  PutU32(bytes, 0);
  PutU32(bytes, kPixelOffset);
  PutU32(bytes, kInfoHeaderBytes);
  PutU32(bytes, side);
  PutU32(bytes, side);  // positive: bottom-up, as the image
  PutU16(bytes, 1);
  PutU16(bytes, 8);
  PutU32(bytes, 0);
  PutU32(bytes, imageBytes);
  PutU32(bytes, kPixelsPerMetre);
  PutU32(bytes, kPixelsPerMetre);
  PutU32(bytes, 0);
  PutU32(bytes, 0);
  const doppler::SpectralPalette palette = doppler::BuildSpectralPalette();
  for (std::uint32_t i = 0; i < kColourEntries; ++i) {
    const int k = static_cast<int>(i) - doppler::kSpectralPaletteFirst;
    doppler::PaletteColour c;
    if (k >= 0 && k < doppler::kSpectralPaletteSize) c = palette[static_cast<std::size_t>(k)];
    bytes.insert(bytes.end(), {c.b, c.g, c.r, 0});
  }
  const auto& pixels = image.Image();
  for (int row = 0; row < side; ++row) {
    // The image is one block of rows without gaps, so row 2 starts at element 384.
    const auto* line = pixels.data() + static_cast<std::size_t>(row) * side;
    bytes.insert(bytes.end(), line, line + side);
    for (auto pad = static_cast<std::uint32_t>(side); pad < stride; ++pad) bytes.push_back(0);
  }
  return WriteBytes(path, bytes, error);
}

void WriteAlarmJson(std::ostream& out, const AlarmRecord& alarm) {
  std::string text = "\"alarm\": {\"shown\": ";
  text += alarm.shown ? "true" : "false";
  text += ", \"text\": \"";
  for (const char c : alarm.text) {
    switch (c) {
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x",
                        static_cast<unsigned>(static_cast<unsigned char>(c)));
          text += buffer;
        } else {
          text += c;
        }
    }
  }
  text += "\"}";
  Emit(out, text);
}

// The first four values are the left side and the last four the right, so "mca" pairs elements 1
// and 5. The order of names must match the order of the array.
void WritePerfusionJson(std::ostream& out, const std::array<float, 8>& perfusion) {
  constexpr int kPerfusionDecimals = 2;
  const char* names[] = {"aca", "mca", "pca", "brainstem"};
  std::string text = "\"perfusion\": {";
  for (int t = 0; t < 4; ++t) {
    if (t > 0) text += ", ";
    text += '"';
    text += names[t];
    text += "\": [";
    AppendJsonNumber(text, perfusion[static_cast<std::size_t>(t)], kPerfusionDecimals);
    text += ", ";
    AppendJsonNumber(text, perfusion[static_cast<std::size_t>(t + 4)], kPerfusionDecimals);
    text += ']';
  }
  text += '}';
  Emit(out, text);
}

}  // namespace sonavi::tools
