#pragma once

// The sweeping spectrogram of the Doppler instrument as engine data: the
// 1024 x 192 palette-index image, the colour map and legend, the batch of
// columns computed from the sample ring, freezing and the recompute of a
// frozen display, the strips and outline that the window copies and draws,
// the scales and the cursor read-out. The window only paints what this
// returns.
//
// [Index]
//   Geometry and draw records    DisplayGeometry, StripDraw, SpectralBatch, FullRedraw
//   SpectralDisplay               colour map, layout, batch, freeze, redraw, scales, read-out

#include <array>
#include <cstdint>
#include <string_view>

#include "doppler/fixed_point_fft.h"
#include "doppler/scale_rules.h"
#include "doppler/spectral_palette.h"
#include "doppler/velocity_envelope.h"
#include "model/model_controls.h"

namespace sonavi {
class SharedRandom;
}

namespace sonavi::doppler {

struct DopplerSettings;
struct SampleRing;

inline constexpr std::string_view kSecondsUnitText = " Sec";
inline constexpr std::string_view kReadoutPrefix = "V:";
inline constexpr std::string_view kReadoutUnit = "cm/s";

// ---- Geometry and draw records (window client pixels, y downward) ----

struct DisplayGeometry {
  int left = 96;  // the display's left edge
  int top = 2;
  int right = 0;     // client width - 1 (292 in 'ZaVadevud')
  int bottom = 194;  // top + height
  int width = 0;     // spectral columns, a multiple of 8, at most 952
  int height = 192;  // trunc(192 x verticalStretch)
  float verticalStretch = 1.0f;
};

// The outline pens: one for colour styles 0 and 1, one for 2 and 3, the
// wide pen whenever the display is stretched.
enum class OutlinePen { kColour, kInverse, kWide };

struct OutlinePoint {
  int x = 0;
  int y = 0;
};

// One finished strip: image columns firstColumn..firstColumn + 7, all 192
// rows, copied to (x, y) stretched to 8 x height; then, when outline is set,
// the polyline points[0..8] with the segments from point i to i + 1 drawn
// for i >= firstSegment.
struct StripDraw {
  int firstColumn = 0;
  int x = 0;
  int y = 0;
  int height = 0;
  bool outline = false;
  OutlinePen pen = OutlinePen::kColour;
  std::array<OutlinePoint, 9> points{};
  int firstSegment = 0;
};

// Image columns firstColumn.. (count of them) copied to (x, y), stretched
// to the display's height.
struct ColumnCopy {
  int firstColumn = 0;
  int count = 0;
  int x = 0;
  int y = 0;
  int height = 0;
};

// What one batch of 8 columns asks the window to do.
struct SpectralBatch {
  static constexpr int kStripCapacity = 16;

  bool frozen = false;         // the display is frozen: nothing was computed
  bool layoutApplied = false;  // a relayout took effect: redraw the scales and texts
  bool digitsShown = false;    // a beat was reported: repaint the digits panel
  BeatDigits digits;
  int stripCount = 0;
  std::array<StripDraw, kStripCapacity> strips{};
  bool legend = false;  // the sweep wrapped: copy the legend strip
  ColumnCopy legendStrip;
};

// A repaint of the whole display from the stored image: the spectrum, the
// legend strip and the whole outline, its segments from point i to i + 1
// drawn for i >= firstSegment (those right of the display's left edge).
struct FullRedraw {
  ColumnCopy spectrum;  // columns 0..width - 2
  bool legend = false;
  ColumnCopy legendStrip;
  bool outline = false;
  OutlinePen pen = OutlinePen::kColour;
  int pointCount = 0;
  std::array<OutlinePoint, 1024> points{};  // the whole envelope
  int firstSegment = 0;
};

// The "V=" field and the cursor while the mouse moves over the display.
struct CursorReadout {
  bool frozen = false;  // only a frozen display reads out; otherwise leave the field alone
  bool inside = false;  // cross-hair cursor and this text; outside: arrow cursor, empty field
  float velocity = 0.0f;
  model::FixedText<24> text;
};

// The velocity scale left of the display and the time ruler below it.
struct SpectrumScales {
  ValueScale velocity;
  TimeRuler time;
  ScaleBox separator;  // the white rule between spectrum and ruler, 3 pixels thick
};

// ---- Column rendering ----

using SpectralColumn = std::array<std::uint8_t, 192>;  // row 0 lowest

// One column of the image from a column's intensity codes: bin 1 at row
// 96 + zero offset (3 lower for "Away", direction 1, which also runs the
// bins downward), three rows per pair of bins, rows wrapping inside the
// column. textured: the 'ZaVadevud' look, which first replaces codes 1 and
// 127 with random low codes (codes is changed) and then textures the
// bottom rows and the baseline; it draws 8 numbers from random.
void RenderSpectralColumn(SpectralArray& codes, const ColourMap& map, int zeroOffset, int direction,
                          bool textured, SharedRandom& random, SpectralColumn& rows);

// ---- SpectralDisplay ----

class SpectralDisplay {
 public:
  static constexpr int kImageWidth = 1024;
  static constexpr int kImageHeight = 192;
  static constexpr int kLegendFirstColumn = 960;  // columns 960..1023 hold the colour legend
  // The recompute of a frozen display draws four columns past the width:
  // 952 keeps them clear of the legend.
  static constexpr int kMaxWidth = 952;
  static constexpr int kColumnsPerBatch = 8;
  static constexpr int kStripWidth = 8;
  static constexpr int kWarmUpColumns = 5;  // recompute passes that only warm up the estimator
  static constexpr int kGenericStyle = 0;
  static constexpr int kZaVadevudStyle = 1;

  // The image: row 0 is the lowest line on screen; pixel (column, row) at
  // row * kImageWidth + column.
  using Image = std::array<std::uint8_t, kImageWidth * kImageHeight>;

  SpectralDisplay();

  // ---- Colours ----
  // Rebuild the colour map and the legend (columns 960..1023).
  void SetColourStyle(int style);
  void SetAttenuation(int attenuation);
  int ColourStyleIndex() const { return colourStyle_; }
  const ColourMap& Map() const { return map_; }

  // ---- Layout ----
  // The geometry from the window's size and the instrument style; the
  // scale factors, texts and PRF follow at the next batch (LayoutPending).
  void RelayoutDisplay(int clientWidth, int windowHeight);
  // A style change: geometry, colour style ("Color" for the generic
  // instrument, "Grayscale" for 'ZaVadevud'), and the sweep restarts at the left.
  void ApplyInstrumentStyle(int instrumentStyle, int clientWidth, int windowHeight);
  bool LayoutPending() const { return layoutPending_; }
  const DisplayGeometry& Geometry() const { return geometry_; }
  int InstrumentStyle() const { return instrumentStyle_; }
  // (top + bottom) / 2 + trunc((1 - zero offset) x vertical stretch).
  int BaselineY(int zeroOffset) const;

  // ---- The batch ----
  // The instrument sets these before every batch: the outline is the
  // "Show Outline" setting in the generic style and off in 'ZaVadevud'.
  void SetOutlineShown(bool shown) { outline_ = shown; }
  bool OutlineShown() const { return outline_; }
  // The main step, before its model sub-steps: (write index - column step) AND 0x1FFFE.
  void ResetReadIndex(int writeIndex, int columnStep);
  int ReadIndex() const { return readIndex_; }

  // One batch of 8 columns. Before it the instrument runs its depth-warning
  // countdown, copies "Show Outline" (SetOutlineShown) and "Bi-directional"
  // (settings.biDirectional) from the special settings, and when
  // LayoutPending() recomputes the scale factors. beatReported: the model
  // has reported a heart beat since the last batch (the caller clears its
  // flag afterwards). random is the program's one random generator (the
  // 'ZaVadevud' texture). The result stays valid until the next call.
  const SpectralBatch& AdvanceSpectralDisplay(const SampleRing& ring, const DopplerSettings& settings,
                                              SpecialSettings& special, bool beatReported,
                                              SharedRandom& random);

  // ---- Freeze ----
  // The "Freeze" button. Freezing forces the column step divisor to at
  // least 1, recomputes every column from the ring and asks for a full
  // repaint (RedrawSpectrum); unfreezing starts a fresh beat. Either way
  // the sweep restarts at the left edge. Returns the new frozen state.
  bool ToggleFreeze(const SampleRing& ring, DopplerSettings& settings, SpecialSettings& special,
                    SharedRandom& random);
  // After GAIN, ZERO or DIR while frozen: the replay start from the ring's
  // write index as on freezing, and every column again. Nothing when live.
  void RecomputeFrozen(const SampleRing& ring, DopplerSettings& settings, SpecialSettings& special,
                       SharedRandom& random);
  int ReplayStart() const { return replayStart_; }

  // ---- Painting ----
  const FullRedraw& RedrawSpectrum(const DopplerSettings& settings, const SpecialSettings& special);
  // sizeFactor: the instrument's display size factor, 1 or 2.
  SpectrumScales Scales(const DopplerSettings& settings, int sizeFactor) const;
  CursorReadout ReadCursor(int x, int y, const DopplerSettings& settings) const;

  // ---- State ----
  const Image& Pixels() const { return image_; }
  std::uint8_t Pixel(int column, int row) const { return image_[row * kImageWidth + column]; }
  // Estimates in bins per column.
  const std::array<float, kImageWidth>& EnvelopeValues() const { return envelope_; }
  int CurrentColumn() const { return currentColumn_; }
  int LastDrawnColumn() const { return lastDrawnColumn_; }
  VelocityEnvelope& Estimator() { return estimator_; }
  const VelocityEnvelope& Estimator() const { return estimator_; }

 private:
  void DrawLegend();
  // Assembles, transforms and renders the block ending at ringEnd into
  // column c, and returns the envelope estimate.
  float ComputeColumn(const SampleRing& ring, int ringEnd, int c, const DopplerSettings& settings,
                      SpecialSettings& special, SharedRandom& random);
  void DrawStrips(int c, const DopplerSettings& settings, const SpecialSettings& special);
  void Recompute(const SampleRing& ring, const DopplerSettings& settings, SpecialSettings& special,
                 SharedRandom& random);
  void SetReplayStart(const SampleRing& ring, DopplerSettings& settings);
  ColumnCopy LegendStripCopy() const;
  OutlinePen Pen() const;
  int OutlineY(float estimate, int baselineY) const;
  int OutlineDelay(const SpecialSettings& special) const;

  Image image_{};
  std::array<float, kImageWidth> envelope_{};
  ColourMap map_{};
  int colourStyle_ = 0;
  int attenuation_ = 8;
  int instrumentStyle_ = kGenericStyle;
  DisplayGeometry geometry_;
  bool layoutPending_ = true;
  bool outline_ = true;
  int currentColumn_ = 0;
  int lastDrawnColumn_ = 0;  // a multiple of 8
  int lastOutlineY_ = 0;
  int readIndex_ = 0;
  int replayStart_ = 0;
  VelocityEnvelope estimator_;
  SpectralArray inPhase_{};  // the column being computed
  SpectralArray quadrature_{};
  SpectralColumn column_{};
  SpectralBatch batch_;
  FullRedraw redraw_;
};

}  // namespace sonavi::doppler
