// The running program: the view's timer drives the context's tick; with an
// anatomy display that has painted, the model advances, the ring fills, the
// instrument gets its batches and the sound buffer is fed. Without a sound
// device the program says so once and runs silent.

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWindow>

#include "app/main_frame.h"
#include "app/menu_commands.h"
#include "app/sonavi_view.h"
#include "app/timer_bar_window.h"
#include "app_fixture.h"
#include "doppler/instrument_window.h"

namespace sonavi::ui {
namespace {

using testing::AppTest;

// Counts the batches on their way to the program's instrument window.
class CountingInstrument : public sim::InstrumentWindow {
 public:
  // Wraps a window owned elsewhere. The counter can stand in the context's instrument pointer
  // while the real window behind it goes on working, so the test changes nothing else in the
  // program.
  explicit CountingInstrument(sim::InstrumentWindow& window) : window_(window) {}
  void Create() override { window_.Create(); }
  void PlaceAt(int x, int y) override { window_.PlaceAt(x, y); }
  void Show(bool show) override { window_.Show(show); }
  void SetSizeFactor(float factor) override { window_.SetSizeFactor(factor); }
  void Resize(int width, int height) override { window_.Resize(width, height); }
  void ShowEvents(const doppler::InstrumentEvents& events) override { window_.ShowEvents(events); }
  void StyleChanged() override { window_.StyleChanged(); }
  // Counts first and then passes the batch on, so the count stands for batches delivered, whatever
  // the wrapped window does with them.
  void ShowBatch(const doppler::SpectralBatch& batch) override {
    ++batches;
    window_.ShowBatch(batch);
  }
  void HideDepthPrfWarning() override { window_.HideDepthPrfWarning(); }
  void RefreshSoundControl() override { window_.RefreshSoundControl(); }
  int RightEdge() const override { return window_.RightEdge(); }
  void ReleaseResources() override { window_.ReleaseResources(); }
  void Destroy() override { window_.Destroy(); }
  int batches = 0;

 private:
  // Not owned: the wrapped window must outlive this object.
  sim::InstrumentWindow& window_;
};

class LivePath : public AppTest {};

TEST_F(LivePath, FirstTickStartsTheSimulationAndSetsTheRunningPeriod) {
  CSonaviView& view = app->View();
  EXPECT_TRUE(view.TimerActive());
  // Before the first tick the timer runs at the start period; the check after Start() shows that
  // this tick switches it to the running one.
  EXPECT_EQ(view.TimerInterval(), sim::kStartTimerMs);
  ASSERT_NE(app->Instrument(), nullptr);
  // The context reaches the window through this pointer, which the next test swaps for its
  // counter.
  EXPECT_EQ(Context().panels.instrument, app->Instrument());
  EXPECT_EQ(Context().soundDevices, &sound);

  Start();
  EXPECT_FALSE(Context().startUpPending);
  EXPECT_EQ(view.TimerInterval(), sim::kRunTimerMs);
  EXPECT_TRUE(Context().audioReady);
  EXPECT_TRUE(Context().panelState.flags.instrument);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LivePath, TicksAdvanceTheModelAndFeedInstrumentAndSound) {
  // The counter goes in before Start() so that it is in place from the first tick on.
  CountingInstrument counting(*Context().panels.instrument);
  Context().panels.instrument = &counting;
  Start();
  // Calls the tick directly rather than waiting for the timer, so the number of ticks is fixed.
  for (int i = 0; i < 6; ++i) Context().OnTimerTick();

  EXPECT_GT(Context().model->modelCallCount, 0u);
  EXPECT_GT(Context().instrument.ring->writeIndex, 0);
  EXPECT_GT(counting.batches, 0);
  doppler::ManualSoundBuffer* buffer = sound.buffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(buffer->IsPlaying());
  int nonZero = 0;
  // The buffer is read as two-byte values, hence half as many values as bytes. A silent buffer
  // would give a count of 0.
  for (int i = 0; i < doppler::ManualSoundBuffer::kBytes / 2; ++i) nonZero += buffer->ValueAt(i) != 0 ? 1 : 0;
  EXPECT_GT(nonZero, 100);
  // The 3D window, hidden, reports what its start probe finds: the left MCA
  // in the sample volume. Its menu item can show it.
  EXPECT_EQ(Context().slots[0].segment, 34);
  // A cosine above 0.8 belongs to an angle under about 37 degrees.
  EXPECT_GT(Context().slots[0].cosine, 0.8f);
  // The actions keep the state of the last update, so the rules must run before the item is read.
  app->Frame().UpdateCommandUi();
  EXPECT_TRUE(app->Frame().Action(cmd::kInsonation)->isEnabled());
  // The counter is a local and dies with this body, while the program lives on in the fixture; the
  // real window must be back in the context before that.
  Context().panels.instrument = app->Instrument();
}

// Start() is left out on purpose here: the ticks alone end the start-up phase, yet the model is
// not called at all.
TEST_F(LivePath, UntilTheAnatomyDisplayHasPaintedTheModelWaits) {
  Context().OnTimerTick();
  Context().OnTimerTick();
  EXPECT_FALSE(Context().startUpPending);
  EXPECT_EQ(Context().model->modelCallCount, 0u);
}

// A sound system without a device.
class NoSoundDevice : public doppler::SoundDeviceFactory {
 public:
  doppler::SoundDeviceError CreateDevice() override { return doppler::SoundDeviceError::kNoDriver; }
  bool SetNormalCooperation() override { return true; }
  // Reports a failure of its own as well as returning null, so a caller sees an error by either
  // route.
  std::unique_ptr<doppler::SoundBuffer> CreateBuffer(doppler::SoundBufferFailure& failure) override {
    failure.kind = doppler::SoundBufferError::kOther;
    return nullptr;
  }
  void ReleaseDevice() override {}
};

TEST_F(LivePath, NoSoundDeviceIsReportedOnceAndPacesByThirdTicks) {
  NoSoundDevice none;
  // Must be set before Start(), because audio is set up by the end of it.
  Context().soundDevices = &none;
  Start();
  // Start() brings the first tick and the loop five more. That makes 6 + 2 = 8 main steps and 8 *
  // 7 = 56 model calls, and still a single message box.
  for (int i = 0; i < 5; ++i) Context().OnTimerTick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, " Audio System Error");
  EXPECT_EQ(boxes.boxes[0].text, "Audio Driver Not Found");
  EXPECT_FALSE(Context().audioReady);
  // Six ticks: one main step each and one more on the third and the sixth,
  // seven model calls a step.
  EXPECT_EQ(Context().model->modelCallCount, 8u * 7u);
  // Puts the fixture's factory back, since the local one ends with this body.
  Context().soundDevices = &sound;
}

// Sends its events to the native window and not to a widget, so they take the path on which the
// frame's window sees them first.
class MouseCapture : public AppTest {
 protected:
  QWindow* Window() {
    app->Frame().winId();  // makes the native window
    return app->Frame().windowHandle();
  }
  // The rotation travels in the vertical angle delta; the pixel delta stays zero, as with a plain
  // wheel.
  void Wheel(int rotation) {
    const QPointF at(50, 200);
    QWheelEvent event(at, app->Frame().mapToGlobal(at), QPoint(), QPoint(0, rotation), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Window(), &event);
  }
  // The button is given twice: as the one that caused the event and as the set held down after it.
  void Press(Qt::MouseButton button) {
    const QPointF at(50, 200);
    QMouseEvent event(QEvent::MouseButtonPress, at, app->Frame().mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(Window(), &event);
  }
  void Move(QPoint at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), app->Frame().mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window(), &event);
  }
};

TEST_F(MouseCapture, WheelAddsTheRotationInTheUpperSixteenBits) {
  Wheel(120);
  // 120 in the upper sixteen bits is 120 * 65536 = 7864320.
  EXPECT_EQ(Context().wheelAccumulator, 120 * 65536);
  Wheel(-120);
  Wheel(-120);
  // The turns add up: 120 - 120 - 120 = -120. A word that kept just the last turn would already
  // differ after the second call, where the sum is 0.
  EXPECT_EQ(Context().wheelAccumulator, -120 * 65536);
}

TEST_F(MouseCapture, BackAndForwardButtonsSetTheExtraButtonWord) {
  Press(Qt::BackButton);
  EXPECT_EQ(Context().extraButtons, sim::kFirstExtraButton);
  Press(Qt::ForwardButton);
  EXPECT_EQ(Context().extraButtons, sim::kSecondExtraButton);
  // Cleared because the forward button left its value behind; the 0 after the left press then
  // shows that this button writes nothing.
  Context().extraButtons = 0;
  Press(Qt::LeftButton);
  EXPECT_EQ(Context().extraButtons, 0);
}

TEST_F(MouseCapture, MovesReportTheViewOrTheFrame) {
  CMainFrame& frame = app->Frame();
  // The frame needs a size and a layout before the view's centre means anything.
  frame.resize(800, 600);
  frame.show();
  QWindow* window = Window();
  ASSERT_NE(window, nullptr);
  const QPoint overView = frame.View().geometry().center();
  // Starts from 0 so that the value checked next must come from the move.
  Context().hoverPanel = 0;
  Move(overView);
  EXPECT_EQ(Context().hoverPanel, sim::hover::kMainView);
  Move(QPoint(frame.width() - 5, frame.height() - 5));  // the status bar
  EXPECT_EQ(Context().hoverPanel, sim::hover::kMainFrame);
}

}  // namespace
}  // namespace sonavi::ui
