#pragma once

// What sonavi-sim leaves behind besides its trace: the spectrogram as an 8-bit
// BMP, the Doppler sound as a WAV file, the velocity envelope as CSV rows,
// and the summary's JSON pieces for the envelope, the beat digits, the
// sample-volume slots and the insonated segment.
//
// [Index]
//   Spectrogram BMP       WriteSpectrogramBmp
//   Doppler audio WAV     WriteDopplerWav
//   Envelope rows         EnvelopeRow, EnvelopeStats, EnvelopeRecorder, WriteEnvelopeCsv
//   Summary JSON          DigitsRecord, SlotRecord, InsonatedRecord, Write*Json
//   rCBF picture, alarm   WriteRcbfBmp, AlarmRecord, WriteAlarmJson, WritePerfusionJson

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "doppler/doppler_signal_generator.h"
#include "doppler/velocity_envelope.h"
#include "panels/rcbf_image.h"

namespace sonavi::doppler {
struct DopplerSettings;
class SpectralDisplay;
}  // namespace sonavi::doppler

namespace sonavi::tools {

// ---- Spectrogram BMP ----

// The display's visible columns (its width, at least one) as an 8-bit
// bottom-up BMP with the full 192 rows: the oldest column at the left, the
// newest at the right, rows exactly as the image holds them (so the zero
// offset and the direction the columns were rendered with show as on
// screen). Colour table: the spectral palette at 128..207, black elsewhere.
// False with a message naming the file when it cannot be written.
bool WriteSpectrogramBmp(const std::string& path, const doppler::SpectralDisplay& display,
                         const doppler::DopplerSettings& settings, std::string& error);

// ---- Doppler audio WAV ----

// 16-bit PCM stereo, frames as the sound buffer holds them (left quadrature,
// right in-phase); sampleRate is the rate the loop played at (the PRF). A
// trailing half frame is left out. False with a message naming the file
// when it cannot be written, or when the rate is not positive.
bool WriteDopplerWav(const std::string& path, const std::vector<std::int16_t>& interleavedStereo,
                     int sampleRate, std::string& error);

// The same file written while the run goes on: the header first with no
// data, the frames as they come, the sizes and the rate at the end, so that
// memory stays flat however long the run. Every failure names the file.
// The sound is written as it comes; a stretch played at another rate than
// the last (a PRF change, the demonstrations' tones at 7000 Hz) is resampled
// to the last rate when the file is finished, so that the whole file plays
// at its true speed and pitch.
class WavStream {
 public:
  bool Open(const std::string& path, std::string& error);
  // Frames played at `playedRate` frames per second (0: the rate of the
  // stretch before).
  bool Append(const std::vector<std::int16_t>& interleavedStereo, int playedRate, std::string& error);
  bool Finish(int sampleRate, std::string& error);

 private:
  struct Stretch {
    std::uint64_t firstValue;
    int rate;
  };
  bool Resample(int sampleRate, std::uint64_t& values, std::string& error);

  std::string path_;
  std::ofstream out_;
  std::uint64_t values_ = 0;
  bool odd_ = false;  // a half frame is held back
  std::int16_t held_ = 0;
  std::vector<Stretch> stretches_;
};

// ---- Envelope rows ----

struct EnvelopeRow {
  double time = 0.0;      // model seconds
  float bins = 0.0f;      // estimate, positive above the baseline
  float velocity = 0.0f;  // cm/s, signed as bins
};

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Velocity statistics in cm/s; NaN when no row falls in the window.
struct EnvelopeStats {
  double mean = kNoValue;
  double min = kNoValue;
  double max = kNoValue;
};

class EnvelopeRecorder {
 public:
  static constexpr double kSecondsPerCall = 0.01;  // one model call is 10 ms

  // Room for this many rows, so that recording does not allocate.
  void Reserve(std::size_t rows) { rows_.reserve(rows); }
  // Keeps only the rows of the last keepSeconds (and a little more) for
  // WindowStats, so that memory stays flat with the run's length.
  void KeepOnly(double keepSeconds) { keepSeconds_ = keepSeconds; }
  // Streams every row to out as it comes, in WriteEnvelopeCsv's format (the
  // header at once).
  void StreamTo(std::ostream& out);

  // Once per main step, after its spectral batches. callCountBefore and
  // callCountAfter: the model's call count before the step's sub-steps and
  // after them; columnsComputed: 8 per batch the display ran (0 when
  // frozen). The step's columns are spread over its calls: the first one
  // repeats the block that ended the previous step, so with one batch
  // column k lies at call before + k. Columns that the sweep overwrote
  // within the step (a display narrower than the step's columns) are lost.
  void RecordMainStep(const doppler::SpectralDisplay& display, const doppler::DopplerSettings& settings,
                      std::uint32_t callCountBefore, std::uint32_t callCountAfter, int columnsComputed);

  void AddRow(double timeSeconds, float bins, float velocityPerBin);

  // Over the rows later than the last row's time - windowSeconds.
  EnvelopeStats WindowStats(double windowSeconds) const;

  const std::vector<EnvelopeRow>& Rows() const { return rows_; }

 private:
  std::vector<EnvelopeRow> rows_;
  std::ostream* sink_ = nullptr;
  double keepSeconds_ = 0.0;
  std::string line_;
};

// "time,bins,velocity" and one line per row with fixed decimals.
bool WriteEnvelopeCsv(const std::string& path, std::span<const EnvelopeRow> rows, std::string& error);

// ---- Summary JSON ----
// Each writer appends `"key": {...}` (no separator before or after) with
// numbers in a fixed format that ignores the stream's locale; a value that
// is not finite is written as null.

// The digits panel after the last beat: mean, S (peak systolic), D (end
// diastolic) in cm/s, PI and RI; NaN (null) while no beat with columns was shown.
struct DigitsRecord {
  float mean = std::numeric_limits<float>::quiet_NaN();
  float systolic = std::numeric_limits<float>::quiet_NaN();
  float diastolic = std::numeric_limits<float>::quiet_NaN();
  float pulsatility = std::numeric_limits<float>::quiet_NaN();
  float resistance = std::numeric_limits<float>::quiet_NaN();
};

// A beat without columns leaves the minimum at its 20000 start value: that
// beat gives no record.
DigitsRecord MakeDigitsRecord(const doppler::BeatDigits& digits);

struct SlotRecord {
  int segment = -1;  // -1: empty
  float cos = 0.0f;
  float depth = 0.0f;  // share of the sample volume in the segment
  float position = 0.0f;
};

std::array<SlotRecord, 4> MakeSlotRecords(const doppler::SampleVolumeSlots& slots);

struct InsonatedRecord {
  int segment = 0;
  float cos = 0.0f;
};

// "envelope": {"mean", "min", "max"}
void WriteEnvelopeJson(std::ostream& out, const EnvelopeStats& stats);
// "digits": {"mean", "s", "d", "pi", "ri"}
void WriteDigitsJson(std::ostream& out, const DigitsRecord& digits);
// "slots": [{"segment", "cos", "depth", "position"}, ...]
void WriteSlotsJson(std::ostream& out, std::span<const SlotRecord> slots);
// "insonated": {"segment", "cos"}
void WriteInsonatedJson(std::ostream& out, const InsonatedRecord& insonated);

// ---- The rCBF picture and the patient alarm ----

// The rCBF image's 192 x 192 index image (bottom row first) as an 8-bit
// bottom-up BMP with the shared colour table (the spectral palette at
// 128..207). False with a message naming the file when it cannot be written.
bool WriteRcbfBmp(const std::string& path, const panels::RcbfImageState& image, std::string& error);

struct AlarmRecord {
  bool shown = false;
  std::string text;  // as the window shows it, lines ending in "\r\n"
};
// "alarm": {"shown", "text"}
void WriteAlarmJson(std::ostream& out, const AlarmRecord& alarm);
// "perfusion": {"aca": [left, right], "mca", "pca", "brainstem"}, ml/min/100 g
// of the last beat, in the model's territory order (left then right).
void WritePerfusionJson(std::ostream& out, const std::array<float, 8>& perfusion);

}  // namespace sonavi::tools
