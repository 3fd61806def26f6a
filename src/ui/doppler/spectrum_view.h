#pragma once

// The instrument's drawing surface: the whole client area of the instrument
// window below its controls. It keeps a backing image at the screen's device
// pixel ratio, draws into it what the spectral display hands over (strips,
// outline, legend strip, digits) and what the instrument shows around the
// spectrum (velocity scale with baseline marker and direction arrow, depth
// and frequency texts, time ruler, the 'ZaVadevud' frame and depth gauge),
// and only copies that image to the screen when painted. The spectrum itself
// is never computed here.

#include <QImage>
#include <QWidget>

#include <functional>

#include "doppler/instrument_state.h"
#include "doppler/spectral_display.h"

namespace sonavi::ui {

class SpectrumView : public QWidget {
 public:
  // Shows the instrument's spectral display with its settings' scales.
  explicit SpectrumView(doppler::InstrumentState& instrument, QWidget* parent = nullptr);

  // The baseline marker and arrow cells (see kScaleMarkersPicture); null:
  // nothing drawn there.
  void SetIconSheet(const QImage& sheet);

  // Draws one batch: its strips with their outline, the legend strip, and
  // after a beat the digits panel.
  void DrawBatch(const doppler::SpectralBatch& batch);
  // Everything again from the engine's state: decorations, the stored
  // spectrum, the legend strip and the whole outline.
  void RedrawAll();
  // The velocity scale with its marker and arrow, the depth and frequency
  // texts and the digits panel (generic), or the frame and depth gauge
  // ('ZaVadevud'); and the time ruler.
  void RedrawDecorations();
  void RedrawLegendStrip();
  // Forgets the digits shown (a new instrument style).
  void ClearDigits();

  // Receives the "V=" field's new text while the display is frozen (empty
  // when the mouse leaves the spectrum).
  void SetReadoutHandler(std::function<void(const QString&)> handler) { readout_ = std::move(handler); }
  // Called on every mouse movement over the view.
  void SetHoverHandler(std::function<void()> handler) { hover_ = std::move(handler); }

  // The picture on screen, at its device pixel ratio.
  const QImage& Backing() const { return backing_; }
  bool HasDigits() const { return hasDigits_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool Generic() const;
  // Reallocates the backing for the view's size at ratio dpr and redraws it
  // when either changed. Returns false when there is nothing to draw on.
  bool EnsureBacking(qreal dpr);
  // Engine image columns first..first + count - 1 into the Indexed8 image,
  // turned top row first.
  void CopyColumns(int first, int count);
  void DrawColumns(QPainter& painter, const doppler::ColumnCopy& copy);
  void DrawStrip(QPainter& painter, const doppler::StripDraw& strip);
  void DrawScaleArea(QPainter& painter);
  void DrawInstrumentTexts(QPainter& painter);
  void DrawDigits(QPainter& painter);
  void DrawTimeRuler(QPainter& painter);
  void DrawZaVadevudFrame(QPainter& painter);
  void DrawDepthGauge(QPainter& painter);
  QPen OutlinePen(doppler::OutlinePen pen) const;
  // The part of the view that DrawScaleArea covers.
  QRect ScaleAreaRect() const;

  doppler::InstrumentState& instrument_;
  QImage backing_;  // ARGB32 premultiplied, view size x device pixel ratio
  QImage index_;    // the engine's 1024 x 192 palette indices, top row first
  QImage iconSheet_;
  doppler::BeatDigits digits_;
  bool hasDigits_ = false;
  std::function<void(const QString&)> readout_;
  std::function<void()> hover_;
  bool crossCursor_ = false;
  bool stripDrawn_ = false;  // a spectral strip is in the backing
};

}  // namespace sonavi::ui
