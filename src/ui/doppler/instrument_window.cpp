/*
 * Runs the instrument's window: a spectrum view filling the client area, with two alternative sets
 * of controls laid over it. A click changes the shared settings through the doppler functions,
 * which return events saying what to redraw; Report offers these to the host and falls back to
 * ShowEvents. Spectral data arrives separately through ShowBatch. Size changes meet in
 * LayoutForSize, which lays out the display first and the controls after it. While the display is
 * frozen, a copy of the drawn picture is kept and renewed after redraws that change it.
 */
#include "doppler/instrument_window.h"

// [SECTION] Construction and the controls
// [SECTION] Button actions
// [SECTION] InstrumentWindow
// [SECTION] Style, size and layout
// [SECTION] Refreshing the controls, warnings
// [SECTION] Events

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

#include "doppler/depth_prf_warning_window.h"
#include "doppler/instrument_drawing.h"
#include "doppler/instrument_settings.h"
#include "doppler/spectrum_view.h"
#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_helpers.h"
#include "graphics/window_placement.h"

namespace sonavi::ui {
namespace {

using doppler::InstrumentEvents;
namespace redraw = doppler::redraw;

constexpr int kGeneric = 0;
constexpr int kZaVadevud = 1;
// Matches neither value Style can return, so ApplyStyle keeps such controls hidden.
constexpr int kNeverShown = -1;

// The window's sizes are the engine's layout rules (doppler::InstrumentWindowLayout).
using doppler::kGenericMaxClientWidth;
using doppler::kInstrumentFrameWidth;

// The depth - PRF warning opens this far right of and below the display's corner.
constexpr int kWarningOffsetX = 32, kWarningOffsetY = 64;

// The generic control row along the window's bottom.
constexpr int kRowHeight = 21;
constexpr int kRowBottomMargin = 2;
constexpr int kStepButtonWidth = 22;
constexpr int kGap = 3, kGroupGap = 8;

// The style field names the window style under which ApplyStyle shows the button.
struct ButtonLayout {
  int id;
  std::string_view caption;
  int style;
};
constexpr ButtonLayout kButtons[] = {
    {control::kDepthShallower, "--", kGeneric},
    {control::kDepthDeeper, "+", kGeneric},
    {control::kDirection, "DIR", kGeneric},
    {control::kScaleDown, "--", kGeneric},
    {control::kScaleUp, "+", kGeneric},
    {control::kZeroDown, "--", kGeneric},
    {control::kZeroUp, "+", kGeneric},
    {control::kGainDown, "--", kGeneric},
    {control::kGainUp, "+", kGeneric},
    {control::kPowerDown, "--", kGeneric},
    {control::kPowerUp, "+", kGeneric},
    {control::kFrequencyDown, "--", kGeneric},
    {control::kFrequencyUp, "+", kGeneric},
    {control::kFreeze, "Freeze", kGeneric},
    {control::kToward, "Twrd", kZaVadevud},
    {control::kAway, "Away", kZaVadevud},
    {control::kFiveKiloHertz, "5 kHz", kZaVadevud},
    {control::kTenKiloHertz, "10kHz", kZaVadevud},
    {control::kZaVadevudShallower, "--", kZaVadevud},
    {control::kZaVadevudDeeper, "+", kZaVadevud},
};

// Labels belong to the generic style. The captions of the power and frequency labels are starting
// texts, replaced by RefreshLabels.
struct LabelLayout {
  int id;
  std::string_view caption;
};
constexpr LabelLayout kLabels[] = {
    {control::kDepthLabel, "DEPTH"},    {control::kScaleLabel, "SCALE"},   {control::kZeroLabel, "ZERO"},
    {control::kGainLabel, "GAIN"},      {control::kPowerLabel, "TIC:1.0"}, {control::kAudioLabel, "AUDIO"},
    {control::kFrequencyLabel, "2MHz"},
};

// The generic row, left to right; 0 separates groups.
// clang-format off
constexpr int kGenericRow[] = {
    control::kAudioLabel, control::kAudioSlider, control::kSpeaker, 0,
    control::kDepthLabel, control::kDepthShallower, control::kDepthDeeper, 0,
    control::kDirection, 0,
    control::kScaleLabel, control::kScaleDown, control::kScaleUp, 0,
    control::kZeroLabel, control::kZeroDown, control::kZeroUp, 0,
    control::kGainLabel, control::kGainDown, control::kGainUp, 0,
    control::kPowerLabel, control::kPowerDown, control::kPowerUp, 0,
    control::kFrequencyLabel, control::kFrequencyDown, control::kFrequencyUp, 0,
    control::kFreeze, 0,
    control::kReadout,
};
// clang-format on

}  // namespace

// [SECTION] Construction and the controls

CFFT::CFFT(doppler::InstrumentState& instrument, sim::InstrumentHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), instrument_(instrument), host_(host) {
  setWindowTitle(ToQString(kInstrumentCaption));
  setFont(SharedQFont(graphics::SharedFont::kNormal12));
  setMinimumSize(doppler::kInstrumentMinClientWidth, doppler::kInstrumentMinClientHeight);
  // Created before the controls, because later siblings stack on top in Qt and LayoutForSize
  // stretches this view over the whole client area. Created after them, it would cover the
  // buttons.
  spectrum_ = new SpectrumView(instrument_, this);
  // readout_ is looked up when the handler runs, not here; BuildControls, called below, is what
  // creates it.
  spectrum_->SetReadoutHandler([this](const QString& text) { readout_->setText(text); });
  spectrum_->SetHoverHandler([this] { host_.InstrumentHovered(); });
  BuildControls();
  nyquist_ = new CNyquist(this);
  nyquist_->hide();
  resize(kGenericMaxClientWidth, doppler::InstrumentWindowLayout({}).clientHeight);
}

CFFT::~CFFT() {
  host_.ForgetInstrumentWindow(this);
}

// Enters every control in two maps under its id: controls_ for finding the widget and
// controlStyles_ for deciding when it is visible. A new control needs both entries, since
// ApplyStyle, the layout and the refresh methods reach the widgets through these maps.
void CFFT::BuildControls() {
  for (const ButtonLayout& item : kButtons) {
    auto* button = new QPushButton(ToQString(item.caption), this);
    button->setObjectName(QString::number(item.id));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    const int id = item.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    controls_[id] = button;
    controlStyles_[id] = item.style;
  }
  // These show the instrument's state.
  for (const int id : {control::kFreeze, control::kToward, control::kAway, control::kFiveKiloHertz,
                       control::kTenKiloHertz}) {
    // The cast holds because these ids all come from kButtons, whose entries are created as
    // QPushButton.
    static_cast<QPushButton*>(controls_[id])->setCheckable(true);
  }

  for (const LabelLayout& item : kLabels) {
    auto* label = new QLabel(ToQString(item.caption), this);
    label->setObjectName(QString::number(item.id));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls_[item.id] = label;
    controlStyles_[item.id] = kGeneric;
  }

  speaker_ = new QToolButton(this);
  speaker_->setObjectName(QString::number(control::kSpeaker));
  speaker_->setFocusPolicy(Qt::NoFocus);
  speaker_->setAutoRaise(false);
  connect(speaker_, &QToolButton::clicked, this, [this] { ToggleSound(); });
  controls_[control::kSpeaker] = speaker_;
  controlStyles_[control::kSpeaker] = kGeneric;

  for (const int id : {control::kAudioSlider, control::kZaVadevudAudioSlider}) {
    const bool generic = id == control::kAudioSlider;
    auto* slider = new QSlider(generic ? Qt::Horizontal : Qt::Vertical, this);
    slider->setObjectName(QString::number(id));
    slider->setRange(0, 100);
    slider->setTickInterval(10);
    slider->setTickPosition(generic ? QSlider::TicksBelow : QSlider::TicksRight);
    slider->setFocusPolicy(Qt::NoFocus);
    // valueChanged fires for changes made in code as well as by the user, which is why
    // RefreshControls blocks the signal while it sets the position.
    connect(slider, &QSlider::valueChanged, this, [this](int position) {
      doppler::SetAudioVolume(instrument_.settings, instrument_.panel, position);
    });
    controls_[id] = slider;
    controlStyles_[id] = generic ? kGeneric : kZaVadevud;
  }

  readout_ = new QLabel(QStringLiteral("V="), this);
  readout_->setObjectName(QString::number(control::kReadout));
  readout_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  readout_->setAutoFillBackground(true);
  // Sized for a long sample text, so that the readout keeps its width while the values change.
  // LayoutControls builds on this minimum.
  readout_->setMinimumWidth(QFontMetrics(readout_->font()).horizontalAdvance(QStringLiteral("V:-888.8cm/s")));
  controls_[control::kReadout] = readout_;
  controlStyles_[control::kReadout] = kGeneric;

  // One spectral channel: the channel selection stays hidden.
  for (const auto& [id, caption] :
       {std::pair{control::kChannel1, "Ch 1"}, std::pair{control::kChannel2, "Ch 2"}}) {
    auto* radio = new QRadioButton(QString::fromLatin1(caption), this);
    radio->setObjectName(QString::number(id));
    controls_[id] = radio;
    controlStyles_[id] = kNeverShown;
  }
}

QWidget* CFFT::Control(int id) const {
  // find rather than the index operator: an unknown id yields null and adds no empty entry to the
  // map.
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

QString CFFT::ReadoutText() const {
  return readout_->text();
}

int CFFT::Style() const {
  // Any setting other than 1 counts as the generic style.
  return instrument_.settings.instrumentStyle == 1 ? kZaVadevud : kGeneric;
}

int CFFT::FrameHeight() const {
  return host_.NewerFrames() ? doppler::kInstrumentFrameHeightNewer : doppler::kInstrumentFrameHeightOlder;
}

// [SECTION] Button actions

void CFFT::Report(const InstrumentEvents& events) {
  // The host gets the events first; the window shows them itself when the host returns false.
  if (!host_.ReportInstrumentEvents(events)) ShowEvents(events);
}

// Maps a control id to one change of the settings. The doppler functions make the change and
// return what must be redrawn, and Report passes that on. The depth buttons of both styles share
// their cases, and an unknown id changes nothing.
void CFFT::OnButton(int id) {
  doppler::DopplerSettings& s = instrument_.settings;
  doppler::InstrumentPanel& panel = instrument_.panel;
  switch (id) {
    case control::kDepthShallower:
    case control::kZaVadevudShallower:
      Report(doppler::SetDepthStep(s, panel, -1, true));
      break;
    case control::kDepthDeeper:
    case control::kZaVadevudDeeper:
      Report(doppler::SetDepthStep(s, panel, +1, true));
      break;
    case control::kDirection:
      Report(doppler::ToggleDirection(s));
      break;
    case control::kScaleDown:
      Report(doppler::SetPrf(s, panel, -doppler::kPrfButtonStep));
      break;
    case control::kScaleUp:
      Report(doppler::SetPrf(s, panel, doppler::kPrfButtonStep));
      break;
    case control::kZeroDown:
      Report(doppler::StepZeroOffset(s, -1));
      break;
    case control::kZeroUp:
      Report(doppler::StepZeroOffset(s, +1));
      break;
    case control::kGainDown:
      Report(doppler::StepGain(s, -1));
      break;
    case control::kGainUp:
      Report(doppler::StepGain(s, +1));
      break;
    case control::kPowerDown:
      Report(doppler::StepOutputPower(s, panel, -1));
      break;
    case control::kPowerUp:
      Report(doppler::StepOutputPower(s, panel, +1));
      break;
    case control::kFrequencyDown:
      Report(doppler::StepTransmitFrequency(s, -1));
      break;
    case control::kFrequencyUp:
      Report(doppler::StepTransmitFrequency(s, +1));
      break;
    case control::kToward:
      Report(doppler::SetDirection(s, 0));
      break;
    case control::kAway:
      Report(doppler::SetDirection(s, 1));
      break;
    case control::kFiveKiloHertz:
      Report(doppler::SelectZaVadevudPrf(s, panel, false));
      break;
    case control::kTenKiloHertz:
      Report(doppler::SelectZaVadevudPrf(s, panel, true));
      break;
    case control::kFreeze:
      ToggleFreeze();
      break;
    default:
      break;
  }
  // Checkable buttons show the state, not the click.
  RefreshControls();
}

void CFFT::ToggleFreeze() {
  // The display flips its own state and returns the new one, so the branch below follows the
  // result, not a guess made beforehand.
  const bool frozen = instrument_.display->ToggleFreeze(*instrument_.ring, instrument_.settings,
                                                        instrument_.special, host_.Random());
  // Must come before TakeSnapshot, which copies whatever the view has drawn.
  spectrum_->RedrawAll();
  if (frozen) {
    TakeSnapshot();
  } else {
    snapshot_ = QImage();
    readout_->clear();
    spectrum_->unsetCursor();
  }
  RefreshControls();
}

// Sound is heard when instrument_.sound is true and panel.muted is false. With sound off and muted
// set, one click corrects both; with sound on, a click just flips the mute.
void CFFT::ToggleSound() {
  // Muted by the "sound" command too: the speaker then turns the sound on.
  if (!instrument_.sound) {
    instrument_.sound = true;
    if (instrument_.panel.muted) doppler::ToggleMute(instrument_.panel);
  } else {
    doppler::ToggleMute(instrument_.panel);
  }
  RefreshSoundControl();
}

void CFFT::TakeSnapshot() {
  // copy makes a deep copy, so later drawing in the view does not alter the snapshot.
  snapshot_ = spectrum_->Backing().copy();
}

// [SECTION] InstrumentWindow

void CFFT::Create() {
  // A negative width means the setting has not been read yet. ApplyPlacementSize makes the same
  // check, so either may run first.
  if (textbookWidth_ < 0) textbookWidth_ = host_.TextbookWidthSetting(doppler::kInstrumentTextbookDefault);
  if (const QIcon icon = WindowIcon(kInstrumentWindowIcon); !icon.isNull()) setWindowIcon(icon);
  // Loaded before the style is applied, because LayoutControls takes the speaker button's width
  // from its picture.
  LoadPictures();
  // false leaves the window where it is; StyleChanged passes true to move it to the style's stored
  // place.
  ApplyStyle(false);
}

void CFFT::PlaceAt(int x, int y) {
  MoveOnScreen(*this, QPoint(x, y));
}

void CFFT::Show(bool show) {
  if (show) {
    ShowWithoutActivating(*this);
  } else {
    hide();
  }
}

// Only a drop across 1.5 in the generic style resizes the window: from 2.0 to 1.0 it goes back to
// the standard height at its present width. Going from 1.0 to 2.0 just redraws the decorations.
void CFFT::SetSizeFactor(float factor) {
  const bool wasLarge = sizeFactor_ > 1.5f;
  sizeFactor_ = factor;
  if (wasLarge && factor <= 1.5f && Style() == kGeneric) {
    // Back to the standard height, and so to the unstretched display.
    doppler::InstrumentLayoutInputs inputs;
    inputs.newerFrames = host_.NewerFrames();
    const QSize client(width(), doppler::InstrumentWindowLayout(inputs).clientHeight);
    resize(client);
    // A hidden window gets its resize event later, when it is shown, so the layout is done here at
    // once. When the event does arrive with the same size, LayoutForSize returns early.
    LayoutForSize(client);
  } else {
    spectrum_->RedrawDecorations();
  }
}

void CFFT::Resize(int width, int height) {
  // The arguments are outer sizes, so the frame is taken off before the limits apply. The generic
  // style also has a greatest width, and the minimum is applied last and wins over it.
  int clientWidth = width - kInstrumentFrameWidth;
  if (Style() == kGeneric) clientWidth = std::min(clientWidth, kGenericMaxClientWidth);
  const QSize client(std::max(clientWidth, minimumWidth()),
                     std::max(height - FrameHeight(), minimumHeight()));
  resize(client);
  KeepWindowOnScreen(*this);
  LayoutForSize(client);
}

// Turns the redraw bits into work, in a fixed order: state and controls first, then the picture,
// then the warnings. Several bits may be set at once.
void CFFT::ShowEvents(const InstrumentEvents& events) {
  const unsigned bits = events.redraw;
  const bool frozen = instrument_.settings.frozen != 0;
  // The new attenuation goes in before any drawing below, so that the legend strip and a
  // recomputed picture use it.
  if ((bits & redraw::kColourMap) != 0) instrument_.display->SetAttenuation(instrument_.settings.attenuation);
  if ((bits & redraw::kControls) != 0) RefreshControls();
  if ((bits & (redraw::kTexts | redraw::kControls)) != 0) RefreshLabels();
  // A layout change draws nothing yet; ShowBatch sees the flag and redraws the texts with the next
  // batch.
  if ((bits & redraw::kLayout) != 0) textsPending_ = true;

  // Recomputing redraws the whole view, which covers the partial redraws of the other branch. When
  // the display is running, this bit alone draws nothing, as new batches bring the change in.
  if ((bits & redraw::kRecomputeFrozen) != 0 && frozen) {
    instrument_.display->RecomputeFrozen(*instrument_.ring, instrument_.settings, instrument_.special,
                                         host_.Random());
    spectrum_->RedrawAll();
    TakeSnapshot();
  } else {
    if ((bits & (redraw::kTexts | redraw::kVelocityScale)) != 0) spectrum_->RedrawDecorations();
    if ((bits & redraw::kColourMap) != 0) spectrum_->RedrawLegendStrip();
    // The partial redraws changed the picture, so a frozen display needs a fresh copy.
    if (frozen && (bits & (redraw::kTexts | redraw::kVelocityScale | redraw::kColourMap)) != 0)
      TakeSnapshot();
  }

  if (events.warning != doppler::DepthPrfWarning::kNone) ShowDepthPrfWarning(events.warning);
  if (events.beep) Beep();
  if (events.powerWarning) ShowPowerWarning();
}

void CFFT::StyleChanged() {
  ApplyStyle(true);
}

void CFFT::ShowBatch(const doppler::SpectralBatch& batch) {
  // The decorations are renewed before DrawBatch, so the new columns go onto a display that
  // already has its new scale.
  if (batch.layoutApplied || textsPending_) {
    // The scale factors and texts were recomputed just before this batch.
    textsPending_ = false;
    RefreshLabels();
    spectrum_->RedrawDecorations();
  }
  spectrum_->DrawBatch(batch);
  // AutoGain moves the threshold; its slider follows.
  if (instrument_.special.autoGain) host_.RefreshSpecialSettings();
}

void CFFT::HideDepthPrfWarning() {
  nyquist_->hide();
}

void CFFT::RefreshSoundControl() {
  // Either flag silences the instrument, so the face shows muted if one of them says so.
  const bool muted = instrument_.panel.muted || !instrument_.sound;
  const QImage& face = muted ? speakerOff_ : speakerOn_;
  if (face.isNull()) {
    speaker_->setIcon(QIcon());
  } else {
    speaker_->setIcon(QIcon(QPixmap::fromImage(face)));
    // Limits each side to 18 pixels (21 - 3) so the icon fits the row: a 24 x 16 picture gets an
    // 18 x 16 box, and a smaller one keeps its size.
    speaker_->setIconSize(face.size().boundedTo(QSize(kRowHeight - 3, kRowHeight - 3)));
  }
  speaker_->setToolTip(muted ? QStringLiteral("Sound off") : QStringLiteral("Sound on"));
}

// The first column past the frame: x 100 and width 400 give 500, whereas QRect::right would give
// 499.
int CFFT::RightEdge() const {
  const QRect frame = frameGeometry();
  return frame.x() + frame.width();
}

// Drops the pictures but keeps the widgets. RefreshSoundControl comes last and finds null faces,
// so the button lets go of its icon too.
void CFFT::ReleaseResources() {
  speakerOn_ = QImage();
  speakerOff_ = QImage();
  snapshot_ = QImage();
  spectrum_->SetIconSheet(QImage());
  RefreshSoundControl();
}

// Just hides both windows; the object lives on until its destructor runs.
void CFFT::Destroy() {
  nyquist_->hide();
  hide();
}

void CFFT::RedrawAll() {
  RefreshLabels();
  // A frozen display shows a new colour style at once, as it does a new gain.
  const bool frozen = instrument_.settings.frozen != 0;
  if (frozen) {
    instrument_.display->RecomputeFrozen(*instrument_.ring, instrument_.settings, instrument_.special,
                                         host_.Random());
  }
  // Follows the recomputation, so the view draws the new picture, and precedes the snapshot that
  // copies it.
  spectrum_->RedrawAll();
  if (frozen) TakeSnapshot();
}

// Reloads the pictures and shows them at once. It does not run the layout, so a speaker picture of
// another width takes effect on the button's size at the next one.
void CFFT::LoadPictures(const std::optional<std::filesystem::path>& folder) {
  speakerOn_ = LoadSharedPicture(kSpeakerOnPicture, folder);
  speakerOff_ = LoadSharedPicture(kSpeakerOffPicture, folder);
  spectrum_->SetIconSheet(LoadSharedPicture(kScaleMarkersPicture, folder));
  RefreshSoundControl();
  spectrum_->RedrawDecorations();
}

// [SECTION] Style, size and layout

void CFFT::ApplyStyle(bool place) {
  const int style = Style();
  // Shows the controls of the current style and hides the rest, including those marked
  // kNeverShown.
  for (const auto& [id, widget] : controls_) widget->setVisible(controlStyles_[id] == style);
  RefreshControls();
  RefreshLabels();
  // The style's place; kept on the screen once the window has the style's size.
  if (place) move(instrument_.panel.placement.x, instrument_.panel.placement.y);
  spectrum_->ClearDigits();
  ApplyPlacementSize();
}

// Collects the inputs for the engine's layout rules. The stretch and the bottom edge come from the
// display's present geometry, so the result depends on the layout last applied to it.
doppler::InstrumentWindowSize CFFT::PlacementSize() const {
  const doppler::DisplayGeometry& g = instrument_.display->Geometry();
  doppler::InstrumentLayoutInputs inputs;
  inputs.style = Style();
  inputs.screenWidth = host_.ScreenWidth();
  inputs.textbookWidth = textbookWidth_;
  inputs.newerFrames = host_.NewerFrames();
  inputs.stretched = g.verticalStretch > 1.5f;
  inputs.displayBottom = g.bottom;
  return doppler::InstrumentWindowLayout(inputs);
}

void CFFT::ApplyPlacementSize() {
  if (textbookWidth_ < 0) textbookWidth_ = host_.TextbookWidthSetting(doppler::kInstrumentTextbookDefault);
  const doppler::InstrumentWindowSize size = PlacementSize();
  const QSize client(size.clientWidth, size.clientHeight);
  resize(client);
  KeepWindowOnScreen(*this);
  laidOut_ = QSize();  // the style's layout, whatever the size was
  LayoutForSize(client);
}

// The one place where a client size takes effect, reached from resizeEvent as well as from the
// methods that resize. RelayoutDisplay must run before LayoutControls, which reads the geometry it
// sets, and the redraw comes last.
void CFFT::LayoutForSize(QSize client) {
  // Stops the second pass when a direct call and the resize event bring the same size.
  // ApplyPlacementSize clears laidOut_ to an invalid size, which equals no real one, to force a
  // pass.
  if (client == laidOut_) return;
  laidOut_ = client;
  spectrum_->setGeometry(0, 0, client.width(), client.height());
  // The display is given the client width but the height including the frame.
  instrument_.display->RelayoutDisplay(client.width(), client.height() + FrameHeight());
  LayoutControls(client);
  spectrum_->RedrawAll();
}

void CFFT::LayoutControls(QSize client) {
  const doppler::DisplayGeometry& g = instrument_.display->Geometry();
  const QFontMetrics metrics(font());
  if (Style() == kZaVadevud) {
    // A column right of the display.
    const int x = g.right + 8;
    // With the display ending at 600 and a client 700 wide, x is 608 and w is 86; half is then 41,
    // putting the paired buttons at 608 and 652. A narrow window still gets a column of 40.
    const int w = std::max(client.width() - x - 6, 40);
    const int half = (w - kGap) / 2;
    int y = g.top + 4;
    // Captures y by reference, so the steps added to y below move the controls placed after them.
    const auto place = [&](int id, int dx, int dy, int cw, int ch) {
      controls_[id]->setGeometry(x + dx, y + dy, cw, ch);
    };
    place(control::kToward, 0, 0, w, 22);
    place(control::kAway, 0, 24, w, 22);
    y += 60;
    place(control::kFiveKiloHertz, 0, 0, w, 22);
    place(control::kTenKiloHertz, 0, 24, w, 22);
    y += 60;
    place(control::kZaVadevudShallower, 0, 0, half, 22);
    place(control::kZaVadevudDeeper, half + kGap, 0, half, 22);
    y += 36;
    // Takes the height left down to the display's bottom edge, but at least 40 pixels so the
    // slider stays usable.
    const int sliderHeight = std::max(g.bottom - y, 40);
    place(control::kZaVadevudAudioSlider, (w - 24) / 2, 0, 24, sliderHeight);
    return;
  }

  // In a client 500 high the row starts at 477, leaving 2 pixels below it.
  const int y = client.height() - kRowHeight - kRowBottomMargin;
  int x = 4;
  for (const int id : kGenericRow) {
    if (id == 0) {
      // Adds to the gap that follows the control before it, so groups stand 3 + 8 = 11 pixels
      // apart.
      x += kGroupGap;
      continue;
    }
    QWidget* widget = controls_[id];
    int w = kStepButtonWidth;
    if (id == control::kAudioSlider) {
      w = 80;
    } else if (id == control::kSpeaker) {
      // At least 28 pixels: a picture 16 wide needs 22 and gets 28, one 32 wide gets 38.
      w = std::max(28, speakerOn_.isNull() ? 0 : speakerOn_.width() + 6);
    } else if (id == control::kPowerLabel) {
      // Measured on a sample text, not the current one, because RefreshLabels changes the text
      // without running the layout again. The frequency label below is treated the same way.
      w = metrics.horizontalAdvance(QStringLiteral("TIC 0.00")) + 4;
    } else if (id == control::kFrequencyLabel) {
      w = metrics.horizontalAdvance(QStringLiteral("8.0MHz")) + 4;
    } else if (auto* label = dynamic_cast<QLabel*>(widget); label != nullptr && id != control::kReadout) {
      // The readout is a QLabel as well, and is kept out here so that it gets its reserved width
      // further down.
      w = metrics.horizontalAdvance(label->text()) + 4;
    } else if (id == control::kDirection) {
      w = metrics.horizontalAdvance(QStringLiteral("DIR")) + 16;
    } else if (id == control::kFreeze) {
      w = metrics.horizontalAdvance(QStringLiteral("Freeze")) + 20;
    } else if (id == control::kReadout) {
      w = readout_->minimumWidth() + 8;
    }
    widget->setGeometry(x, y, w, kRowHeight);
    x += w + kGap;
  }
}

// [SECTION] Refreshing the controls, warnings

void CFFT::RefreshControls() {
  const doppler::DopplerSettings& s = instrument_.settings;
  const doppler::InstrumentPanel& panel = instrument_.panel;
  const auto setSlider = [this](int id, int position) {
    auto* slider = static_cast<QSlider*>(controls_[id]);
    // Without the blocker, setValue would emit valueChanged and send the position back into
    // SetAudioVolume as if the user had moved the slider.
    const QSignalBlocker blocker(slider);
    slider->setValue(position);
  };
  setSlider(control::kAudioSlider, panel.audioSlider[0]);
  setSlider(control::kZaVadevudAudioSlider, panel.audioSlider[1]);
  const auto setChecked = [this](int id, bool checked) {
    // setChecked does not emit clicked, so OnButton is not entered again from here.
    static_cast<QPushButton*>(controls_[id])->setChecked(checked);
  };
  setChecked(control::kFreeze, s.frozen != 0);
  setChecked(control::kToward, s.direction == 0);
  setChecked(control::kAway, s.direction == 1);
  // At any other rate, such as 8000, neither of the two rate buttons is checked.
  setChecked(control::kFiveKiloHertz, s.prf == 5000);
  setChecked(control::kTenKiloHertz, s.prf == 10000);
  RefreshSoundControl();
}

void CFFT::RefreshLabels() {
  const doppler::InstrumentPanel& panel = instrument_.panel;
  // Replaces the caption the constructor set.
  setWindowTitle(ToQString(doppler::kInstrumentTitle));
  static_cast<QLabel*>(controls_[control::kPowerLabel])->setText(ToQString(panel.powerLabel.View()));
  static_cast<QLabel*>(controls_[control::kFrequencyLabel])->setText(ToQString(panel.frequencyLabel.View()));
}

void CFFT::ShowDepthPrfWarning(doppler::DepthPrfWarning warning) {
  const doppler::DisplayGeometry& g = instrument_.display->Geometry();
  // Measured from the window's position plus the display's corner: a window at x 100 with the
  // display at 10 opens the warning at 142.
  const QPoint at(x() + g.left + kWarningOffsetX, y() + g.top + kWarningOffsetY);
  nyquist_->ShowWarning(doppler::DepthPrfWarningText(warning), at);
}

void CFFT::ShowPowerWarning() {
  // The view shows the warning if there is one; otherwise a modal box on this window does, which
  // blocks until it is dismissed.
  if (sim::ViewHost* view = host_.View(); view != nullptr) {
    view->ShowWarning(doppler::kPowerWarningCaption, doppler::kPowerWarningText);
    return;
  }
  QMessageBox::warning(this, ToQString(doppler::kPowerWarningCaption), ToQString(doppler::kPowerWarningText));
}

void CFFT::Beep() {
  if (sim::ViewHost* view = host_.View(); view != nullptr) {
    view->Beep();
  } else {
    QApplication::beep();
  }
}

// [SECTION] Events

void CFFT::closeEvent(QCloseEvent* event) {
  // Unfreezes before the host is told, so the display is not left frozen behind a closed window.
  if (instrument_.settings.frozen != 0) ToggleFreeze();
  host_.InstrumentClosed();
  event->accept();
}

void CFFT::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Covers sizes the user drags to, which pass through no other method here.
  LayoutForSize(size());
}

void CFFT::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // Entering the window counts as hovering too, besides the spectrum view's own handler set in the
  // constructor.
  host_.InstrumentHovered();
}

}  // namespace sonavi::ui
