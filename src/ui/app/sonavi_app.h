#pragma once

// CSonaviApp: starts everything. It makes the simulation context before any
// window, the settings file, the sound system and the shared graphics, then
// the main frame with its view and the panel windows it knows, and hands
// them to the context. One application-wide event filter passes the mouse
// wheel, the back and forward buttons and the hover position to the context.

#include <QObject>
#include <QSize>

#include <filesystem>
#include <memory>

#include "app/message_boxes.h"
#include "app/sonavi_doc.h"
#include "sim/demonstrations.h"

class QSocketNotifier;

namespace sonavi::anatomy {
class AnatomyDisplayPanel;
}  // namespace sonavi::anatomy
namespace sonavi::doppler {
class SoundDeviceFactory;
}
namespace sonavi::monitors {
class TrendMonitorPanel;
class WaveformMonitorPanel;
}  // namespace sonavi::monitors
namespace sonavi::platform {
class SdlSoundDeviceFactory;
}
namespace sonavi::sim {
class CSimContext;
class SettingsFile;
}  // namespace sonavi::sim

namespace sonavi::ui {

class C3D;
class CAnatomy;
class CCBFDlg;
class CCtrl;
class CHemomsg;
class CInterv;
class ContextPanelHost;
class CFFT;
class CHR;
class CMainFrame;
class CTour;
class CSonaviView;
class CSumm;
class CWatch;
class CWave;
class SharedGraphics;

struct AppOptions {
  // The sound system; null: the program's own SDL sound device.
  doppler::SoundDeviceFactory* soundDevices = nullptr;
  // The message boxes; null: QMessageBox dialogs.
  MessageBoxes* boxes = nullptr;
  // The screen's available size; empty: the primary screen's.
  QSize screenSize;
  // Empty: the program's Sonavi.ini (beside it in a portable copy, the
  // user's own in an installed one), Images/ and icons/.
  std::filesystem::path settingsFile;
  std::filesystem::path imageFolder;
  std::filesystem::path iconFolder;
  // The textbook's pages (Html/), contents page and click; empty: the image
  // folder's parent when one is given, else the program folder.
  std::filesystem::path programFolder;
};

class CSonaviApp : public QObject {
  Q_OBJECT

 public:
  explicit CSonaviApp(AppOptions options = {});
  ~CSonaviApp() override;
  CSonaviApp(const CSonaviApp&) = delete;
  CSonaviApp& operator=(const CSonaviApp&) = delete;

  // Shows the main window maximised.
  void Show();
  // From now on SIGTERM and SIGINT end the program as File > Exit does: the
  // main window closes, the event loop returns 0 and the windows' settings
  // are saved as they go. A second signal ends the program at once.
  void EndOnTerminationSignals();

  sim::CSimContext& Context() const { return *context_; }
  sim::SettingsFile& Settings() const { return *settings_; }
  SharedGraphics& Graphics() const { return *graphics_; }
  CMainFrame& Frame() const { return *frame_; }
  CSonaviView& View() const;
  CWatch& TimerBar() const { return *timerBar_; }
  // Null while the program is built without them.
  CFFT* Instrument() const { return instrument_.get(); }
  CHR* SpecialSettings() const { return specialSettings_.get(); }
  CAnatomy* Anatomy() const { return anatomy_.get(); }
  CInterv* Interventions() const { return interventions_.get(); }
  CCtrl* Cardiovascular() const { return cardiovascular_.get(); }
  CCBFDlg* Rcbf() const { return rcbf_.get(); }
  CHemomsg* PatientAlarm() const { return patientAlarm_.get(); }
  C3D* Insonation() const { return insonation_.get(); }
  CSumm* TrendMonitor() const { return trend_.get(); }
  CWave* WaveformMonitor() const { return waveform_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReportHover(QObject* window, const QPointF& position);

  MessageBoxes defaultBoxes_;
  MessageBoxes* boxes_;
  CSonaviDoc document_;
  std::unique_ptr<sim::SettingsFile> settings_;
  std::unique_ptr<platform::SdlSoundDeviceFactory> sdlSound_;
  std::unique_ptr<SharedGraphics> graphics_;
  std::unique_ptr<sim::CSimContext> context_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CWatch> timerBar_;
  std::unique_ptr<CFFT> instrument_;
  std::unique_ptr<CHR> specialSettings_;
  // The display's engine state, and its window over it.
  std::unique_ptr<anatomy::AnatomyDisplayPanel> anatomyPanel_;
  std::unique_ptr<CAnatomy> anatomy_;
  std::unique_ptr<C3D> insonation_;
  // The monitors' engine states, and their windows over them.
  std::unique_ptr<monitors::TrendMonitorPanel> trendPanel_;
  std::unique_ptr<CSumm> trend_;
  std::unique_ptr<monitors::WaveformMonitorPanel> waveformPanel_;
  std::unique_ptr<CWave> waveform_;
  std::unique_ptr<CTour> tour_;
  std::unique_ptr<sim::ContextDemonstrationHost> demonstrationHost_;
  std::unique_ptr<sim::DemonstrationState> demonstrations_;
  std::unique_ptr<QSocketNotifier> signalNotifier_;
  // One message about the settings for the whole run.
  bool settingsProblemTold_ = false;
  // The model's panels and what they ask of the context.
  std::unique_ptr<ContextPanelHost> modelPanelHost_;
  std::unique_ptr<CInterv> interventions_;
  std::unique_ptr<CCtrl> cardiovascular_;
  std::unique_ptr<CCBFDlg> rcbf_;
  std::unique_ptr<CHemomsg> patientAlarm_;
};

}  // namespace sonavi::ui
