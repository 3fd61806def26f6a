#pragma once

// CFFT: the Doppler instrument window. A row of step buttons, the audio
// slider with the speaker button, "Freeze" and the "V=" read-out over the
// spectral display (the generic instrument), or the reduced control set
// beside a grey display with a depth gauge ('ZaVadevud'). Every control
// calls the engine's instrument operation on the instrument's state and
// hands its events to the host; the window then shows what the events name.
// The spectrum, its scales and texts are painted by the SpectrumView that
// fills the window. The window sees the instrument's state and its narrow
// host (sim::InstrumentHost), nothing else of the program.

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "doppler/instrument_layout.h"
#include "doppler/instrument_state.h"
#include "sim/panel_interfaces.h"
#include "sim/window_hosts.h"

class QLabel;
class QSlider;
class QToolButton;

namespace sonavi::ui {

class CNyquist;
class SpectrumView;

// The dialog's own caption; the texts' refresh writes the instrument title
// (doppler::kInstrumentTitle) over it.
inline constexpr std::string_view kInstrumentCaption = " Ultrasound Doppler Instrument";

// Control identifiers of the instrument dialog (also the controls' object names).
namespace control {
inline constexpr int kFreeze = 1001;
inline constexpr int kDepthShallower = 1009, kDepthDeeper = 1010;
inline constexpr int kDirection = 1011;
inline constexpr int kScaleDown = 1012, kScaleUp = 1013;
inline constexpr int kZeroDown = 1014, kZeroUp = 1015;
inline constexpr int kZaVadevudShallower = 1017, kZaVadevudDeeper = 1018;
inline constexpr int kGainDown = 1019, kGainUp = 1020;
inline constexpr int kFrequencyDown = 1021, kFrequencyUp = 1022;
inline constexpr int kPowerDown = 1023, kPowerUp = 1024;
inline constexpr int kSpeaker = 1025;
inline constexpr int kAudioSlider = 1063, kZaVadevudAudioSlider = 1064;
inline constexpr int kDepthLabel = 1133, kScaleLabel = 1134, kZeroLabel = 1135, kGainLabel = 1136;
inline constexpr int kPowerLabel = 1137, kAudioLabel = 1138, kFrequencyLabel = 1139;
inline constexpr int kToward = 1141, kAway = 1142;
inline constexpr int kFiveKiloHertz = 1143, kTenKiloHertz = 1144;
inline constexpr int kChannel1 = 1190, kChannel2 = 1191;
inline constexpr int kReadout = 1195;
}  // namespace control

class CFFT : public QWidget, public sim::InstrumentWindow {
 public:
  CFFT(doppler::InstrumentState& instrument, sim::InstrumentHost& host, QWidget* parent = nullptr);
  ~CFFT() override;
  CFFT(const CFFT&) = delete;
  CFFT& operator=(const CFFT&) = delete;

  // ---- InstrumentWindow ----
  // Loads the pictures, sizes and places the window for the instrument's
  // style and draws it.
  void Create() override;
  void PlaceAt(int x, int y) override;
  void Show(bool show) override;
  void SetSizeFactor(float factor) override;
  void Resize(int width, int height) override;
  void ShowEvents(const doppler::InstrumentEvents& events) override;
  void StyleChanged() override;
  void ShowBatch(const doppler::SpectralBatch& batch) override;
  void HideDepthPrfWarning() override;
  void RefreshSoundControl() override;
  int RightEdge() const override;
  void ReleaseResources() override;
  void Destroy() override;

  // Repaints everything from the engine's state (after a new colour style;
  // a frozen display is recomputed with it first).
  void RedrawAll();
  // The pictures of folder (the shared graphics' picture folder when
  // nullopt). A missing one leaves its place empty.
  void LoadPictures(const std::optional<std::filesystem::path>& folder = std::nullopt);
  // The window's picture as it was when the display froze (and after each
  // recompute of the frozen display); null while live.
  QImage FrozenSnapshot() const { return snapshot_; }

  // A control by its dialog identifier (control::k...), null when unknown.
  QWidget* Control(int id) const;
  SpectrumView* Spectrum() const { return spectrum_; }
  CNyquist* DepthPrfWarningWindow() const { return nyquist_; }
  QString ReadoutText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  void BuildControls();
  void OnButton(int id);
  // Hands an operation's events to the host, which passes them on to its
  // instrument window (this one, or one standing in for it).
  void Report(const doppler::InstrumentEvents& events);
  void ToggleFreeze();
  void ToggleSound();
  void ApplyStyle(bool place);
  // The window's size for its style, then the layout for it.
  void ApplyPlacementSize();
  doppler::InstrumentWindowSize PlacementSize() const;
  void LayoutForSize(QSize client);
  void LayoutControls(QSize client);
  void RefreshControls();
  void RefreshLabels();
  void ShowDepthPrfWarning(doppler::DepthPrfWarning warning);
  void ShowPowerWarning();
  void Beep();
  void TakeSnapshot();
  int FrameHeight() const;
  int Style() const;

  doppler::InstrumentState& instrument_;
  sim::InstrumentHost& host_;
  SpectrumView* spectrum_ = nullptr;
  CNyquist* nyquist_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::map<int, int> controlStyles_;  // 0 generic, 1 'ZaVadevud', -1 never shown
  QToolButton* speaker_ = nullptr;
  QLabel* readout_ = nullptr;
  QImage speakerOn_, speakerOff_;
  QImage snapshot_;
  int textbookWidth_ = -1;  // exploredx=, read once
  float sizeFactor_ = 1.0f;
  bool textsPending_ = false;  // a layout change: labels and scales at the next batch
  QSize laidOut_;
};

}  // namespace sonavi::ui
