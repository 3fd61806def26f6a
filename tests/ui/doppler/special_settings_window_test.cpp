// The special settings window: its check boxes and sliders are the
// estimator's and the digits' settings; "Bi-directional" lives in the
// settings file as revvmax=.

#include <QCheckBox>
#include <QSlider>

#include <memory>

#include "sim/panel_manager.h"
#include "ui/doppler/instrument_fixture.h"

namespace sonavi::ui {
namespace {

using testing::FakeSettings;

// Drives the special settings window from both ends: a test changes a box or slider and reads the
// shared settings in the context, or changes those settings and reads the controls. The window is
// built on the context's own settings object, so neither side needs a copy. Ending the window
// matters too, because that is when it writes to the settings file and its panel pointer is
// cleared. A settings store must therefore be attached before the window is made.
class SpecialSettingsWindowTest : public ::testing::Test {
 protected:
  void Make() {
    // Plain assignment would build the new window before destroying the old one, whose parting
    // write and cleared panel pointer would then come too late.
    window.reset();
    window = std::make_unique<CHR>(context.instrument.special, context);
    context.panels.specialSettings = window.get();
  }
  void TearDown() override { window.reset(); }

  sim::CSimContext context{1920, 1080};
  FakeSettings settings;
  // Declared last, so it is destroyed before the context and settings it still uses as it goes.
  std::unique_ptr<CHR> window;
};

TEST_F(SpecialSettingsWindowTest, ControlsStartAtTheDefaults) {
  Make();
  EXPECT_EQ(window->windowTitle(), "Special Settings");
  // Both arrays follow the order of CHR::Check, since the loop casts its index to that type.
  const bool on[CHR::kCheckCount] = {true, true, true, true, false, true, false, false};
  const char* texts[CHR::kCheckCount] = {"AutoGain",    "Smoothing",  "Show Outline", "Bi-directional",
                                         "Hi Accuracy", "Syst/Diast", "PI",           "RI"};
  for (int i = 0; i < CHR::kCheckCount; ++i) {
    QCheckBox* box = window->CheckBox(static_cast<CHR::Check>(i));
    EXPECT_EQ(box->text(), texts[i]);
    EXPECT_EQ(box->isChecked(), on[i]) << texts[i];
  }
  const struct {
    CHR::Slider slider;
    int minimum, maximum, value;
  } sliders[] = {{CHR::kThreshold, 30, 80, 50},
                 {CHR::kSecondThreshold, 30, 80, 50},
                 {CHR::kTime, 20, 80, 40},
                 {CHR::kDamping, 20, 80, 40}};
  for (const auto& s : sliders) {
    const QSlider* slider = window->SliderControl(s.slider);
    EXPECT_EQ(slider->minimum(), s.minimum);
    EXPECT_EQ(slider->maximum(), s.maximum);
    EXPECT_EQ(slider->value(), s.value);
  }
}

// A click stores every box: settings changed behind the window's back are
// overwritten with what the boxes show.
TEST_F(SpecialSettingsWindowTest, EveryClickStoresAllCheckBoxes) {
  Make();
  // Same order as the boxes, so one index picks a box and its field.
  bool doppler::SpecialSettings::*fields[CHR::kCheckCount] = {
      &doppler::SpecialSettings::autoGain,    &doppler::SpecialSettings::smoothing,
      &doppler::SpecialSettings::showOutline, &doppler::SpecialSettings::biDirectional,
      &doppler::SpecialSettings::hiAccuracy,  &doppler::SpecialSettings::systDiast,
      &doppler::SpecialSettings::pi,          &doppler::SpecialSettings::ri};
  for (int i = 0; i < CHR::kCheckCount; ++i) {
    SCOPED_TRACE(i);
    const doppler::SpecialSettings before = context.instrument.special;
    // For i = 0, ri goes from false to true while its box stays off; the AutoGain click must bring
    // back false. For i = 7 the RI box itself turns on, so ri must end true; toggling the field
    // instead would give false.
    context.instrument.special.ri = !context.instrument.special.ri;  // stale unless the click stores it
    window->CheckBox(static_cast<CHR::Check>(i))->click();
    for (int k = 0; k < CHR::kCheckCount; ++k) {
      const bool expected = k == i ? !(before.*fields[k]) : before.*fields[k];
      EXPECT_EQ(context.instrument.special.*fields[k], expected) << k;
    }
  }
}

TEST_F(SpecialSettingsWindowTest, SlidersSetTheirSettings) {
  Make();
  // Each value differs from its default, as a slider reports only real changes.
  window->SliderControl(CHR::kThreshold)->setValue(62);
  window->SliderControl(CHR::kSecondThreshold)->setValue(33);
  window->SliderControl(CHR::kTime)->setValue(80);
  window->SliderControl(CHR::kDamping)->setValue(10);  // held at the slider's end
  EXPECT_EQ(context.instrument.special.threshold, 62);
  EXPECT_EQ(context.instrument.special.secondThreshold, 33);
  EXPECT_EQ(context.instrument.special.time, 80);
  EXPECT_EQ(context.instrument.special.damping, 20);
}

// AutoGain moves the threshold, a command switches PI: Refresh shows them.
TEST_F(SpecialSettingsWindowTest, RefreshFollowsTheSettings) {
  Make();
  context.instrument.special.threshold = 55;
  context.instrument.special.pi = true;
  window->Refresh();
  EXPECT_EQ(window->SliderControl(CHR::kThreshold)->value(), 55);
  EXPECT_TRUE(window->CheckBox(CHR::kPi)->isChecked());
  // Moving the slider in Refresh must not alter the setting it shows.
  EXPECT_EQ(context.instrument.special.threshold, 55);
}

TEST_F(SpecialSettingsWindowTest, BiDirectionalIsKeptInTheSettingsFile) {
  // Without a settings file: on, and nothing written.
  Make();
  EXPECT_TRUE(context.instrument.special.biDirectional);
  EXPECT_EQ(window->HeartRateTrigger(), 4);
  // Ended before the store is attached; otherwise its "on" state could overwrite the 0 set below
  // before the next window reads it.
  window.reset();

  context.settings = &settings;
  settings.values["revvmax="] = 0;
  settings.values["hr_trig="] = 150;  // limited to 100, kept as a fifth
  Make();
  EXPECT_FALSE(context.instrument.special.biDirectional);
  EXPECT_FALSE(window->CheckBox(CHR::kBiDirectional)->isChecked());
  // 150 is cut to 100, and 100 / 5 = 20; without the limit it would be 30.
  EXPECT_EQ(window->HeartRateTrigger(), 20);
  window->CheckBox(CHR::kBiDirectional)->click();
  EXPECT_EQ(settings.values["revvmax="], 0);  // written when the window goes
  window.reset();
  EXPECT_EQ(settings.values["revvmax="], 1);
  EXPECT_EQ(context.panels.specialSettings, nullptr);
}

TEST_F(SpecialSettingsWindowTest, ClosingMarksThePanelHidden) {
  Make();
  // Reaches the window through the panel pointer set in Make.
  sim::SetPanelVisible(context, sim::Panel::kSpecialSettings, true);
  EXPECT_TRUE(window->isVisible());
  window->close();
  // Closing only hides the window, which the fixture still owns, so it can be queried afterwards.
  EXPECT_FALSE(context.panelState.flags.specialSettings);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace sonavi::ui
