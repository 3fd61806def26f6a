/*
 * Gives the simulator's tests a full set of panels without any windows. A fake writes its calls to
 * a CallLog it holds by reference and answers from public fields that a test can set beforehand; a
 * few also keep the small piece of state that callers read back, such as a size, an open flag or a
 * running demonstration. FakePanels owns one log and one of each panel, and its All() hands out
 * pointers to them in the record the context expects. The log must therefore outlive the fakes,
 * and the fakes must outlive whatever uses that record.
 */
#pragma once

// Stand-ins for every panel interface. Each call is written to one shared
// log as "panel.Operation(args)", so tests can check what was called and in
// which order; return values are plain public fields.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/menu_table.h"
#include "sim/panel_interfaces.h"
#include "sim/settings_store.h"

namespace sonavi::sim::testing {

// Settings kept in memory: what is written reads back; a key never written
// leaves the default.
class MemorySettings : public SettingsStore {
 public:
  // The caller has to put its default into value first, since a missing key leaves it untouched.
  void ReadInt(std::string_view key, int& value) const override {
    if (const auto it = values.find(key); it != values.end()) value = it->second;
  }
  // A second write to the same key replaces the first. The key is copied, so the view need not
  // outlive the call.
  void WriteInt(std::string_view key, int value) override { values[std::string(key)] = value; }
  // std::less<> lets find() take a string_view without building a string for each lookup. The map
  // is public so that tests can fill it or inspect it directly.
  std::map<std::string, int, std::less<>> values;
};

// Entries stay in the order of the calls across all panels that share the log, so positions in it
// can be compared to check a sequence.
class CallLog {
 public:
  void Add(std::string entry) { entries.push_back(std::move(entry)); }
  void Clear() { entries.clear(); }
  // Whether an entry equal to, or (prefix = true) starting with, text is logged.
  bool Has(std::string_view text, bool prefix = false) const {
    for (const std::string& e : entries) {
      // After "textbook.Show(1)", the text "textbook.Show" is found only with prefix set. An empty
      // text with prefix matches the first entry of any log that is not empty.
      if (prefix ? e.starts_with(text) : e == text) return true;
    }
    return false;
  }
  // Counts whole entries only, so the arguments must be given too: "demo.StopAll()" counts,
  // "demo.StopAll" gives 0.
  int Count(std::string_view text) const {
    int n = 0;
    for (const std::string& e : entries) n += e == text ? 1 : 0;
    return n;
  }
  // The entries of one panel ("trend."), in order.
  std::vector<std::string> Of(std::string_view panelPrefix) const {
    // The dot at the end of the prefix matters: "in" alone would collect the instrument,
    // insonation and interventions entries together. The result is a copy and stays valid after
    // Clear().
    std::vector<std::string> out;
    for (const std::string& e : entries) {
      if (e.starts_with(panelPrefix)) out.push_back(e);
    }
    return out;
  }
  std::vector<std::string> entries;
};

// Flags passed here become numbers, so Show(true) is logged as "Show(1)" and Show(false) as
// "Show(0)".
inline std::string Args(int a) {
  return std::to_string(a);
}
// No space follows the comma, and expected texts must match that: "(96,60)". Four values are
// logged as two such pairs joined by another comma.
inline std::string Args(int a, int b) {
  return std::to_string(a) + "," + std::to_string(b);
}

class FakeView : public ViewHost {
 public:
  explicit FakeView(CallLog& log) : log_(log) {}
  // The interval is stored even when timerWorks makes the call report failure, so a test can still
  // see what was asked for.
  bool SetTimerInterval(int ms) override {
    log_.Add("view.SetTimerInterval(" + Args(ms) + ")");
    interval = ms;
    return timerWorks;
  }
  void ShowBackground(std::string_view name, int x, int y, int zoom) override {
    log_.Add("view.ShowBackground(" + std::string(name) + "," + Args(x, y) + "," + Args(zoom) + ")");
  }
  void CreateSharedObjects() override { log_.Add("view.CreateSharedObjects()"); }
  void Beep() override { log_.Add("view.Beep()"); }
  // A bar separates caption and text, since either may contain commas.
  void ShowWarning(std::string_view caption, std::string_view text) override {
    log_.Add("view.ShowWarning(" + std::string(caption) + "|" + std::string(text) + ")");
  }
  bool AskYesNo(std::string_view caption, std::string_view text) override {
    log_.Add("view.AskYesNo(" + std::string(caption) + "|" + std::string(text) + ")");
    // Runs after the entry is logged and before answerYes is read, so the callback may still
    // decide the answer.
    if (duringQuestion) duringQuestion();
    return answerYes;
  }
  bool timerWorks = true;
  bool answerYes = false;
  int interval = 0;
  std::function<void()> duringQuestion;  // runs while the box is open (nested ticks)

 private:
  CallLog& log_;
};

class FakeInstrument : public InstrumentWindow {
 public:
  explicit FakeInstrument(CallLog& log) : log_(log) {}
  void Create() override { log_.Add("instrument.Create()"); }
  void PlaceAt(int x, int y) override { log_.Add("instrument.PlaceAt(" + Args(x, y) + ")"); }
  void Show(bool show) override { log_.Add("instrument.Show(" + Args(show) + ")"); }
  // The factor is logged in tenths and cut, not rounded: 1.5 becomes 15 and 1.25 becomes 12.
  // Factors closer than a tenth can look alike in the log.
  void SetSizeFactor(float f) override {
    log_.Add("instrument.SetSizeFactor(" + Args(static_cast<int>(f * 10)) + ")");
  }
  void Resize(int w, int h) override { log_.Add("instrument.Resize(" + Args(w, h) + ")"); }
  // Only the depth report of the events goes into the log; a change in another field does not show
  // there.
  void ShowEvents(const doppler::InstrumentEvents& e) override {
    log_.Add("instrument.ShowEvents(" + Args(e.depthReport) + ")");
  }
  void StyleChanged() override { log_.Add("instrument.StyleChanged()"); }
  // The content of the batch is dropped. The count is kept apart from the log, so clearing the log
  // does not reset it.
  void ShowBatch(const doppler::SpectralBatch&) override {
    log_.Add("instrument.ShowBatch()");
    ++batches;
  }
  void HideDepthPrfWarning() override { log_.Add("instrument.HideDepthPrfWarning()"); }
  void RefreshSoundControl() override { log_.Add("instrument.RefreshSoundControl()"); }
  // Plain queries like this one are not logged, in this fake or the others, so reading a state
  // does not disturb a check on the order of calls.
  int RightEdge() const override { return rightEdge; }
  void ReleaseResources() override { log_.Add("instrument.ReleaseResources()"); }
  void Destroy() override { log_.Add("instrument.Destroy()"); }
  int rightEdge = 760;
  int batches = 0;

 private:
  CallLog& log_;
};

class FakeAnatomy : public AnatomyDisplay {
 public:
  explicit FakeAnatomy(CallLog& log) : log_(log) {}
  void Create() override { log_.Add("anatomy.Create()"); }
  void PlaceAt(int x, int y) override { log_.Add("anatomy.PlaceAt(" + Args(x, y) + ")"); }
  void Show(bool show) override { log_.Add("anatomy.Show(" + Args(show) + ")"); }
  bool HasPainted() const override { return painted; }
  void RefreshPicture(bool full) override { log_.Add("anatomy.RefreshPicture(" + Args(full) + ")"); }
  // The value is logged only when it is not 0. A size or hide request takes
  // effect at once.
  void PostRequest(int r, int v) override {
    // Request 97 with value 0 is logged as "(97)", request 96 with value 60 as "(96,60)".
    log_.Add("anatomy.PostRequest(" + (v == 0 ? Args(r) : Args(r, v)) + ")");
    // These three requests are themselves the size in percent, so SizePercent() can return them
    // directly. Request 1 hides the display, which reads back as 0; other requests leave the size
    // alone.
    if (r == 100 || r == 150 || r == 200) size = r;
    if (r == 1) size = 0;
  }
  void DepthStepped(int d) override { log_.Add("anatomy.DepthStepped(" + Args(d) + ")"); }
  void RefreshInstrumentOnAnatomyChange() override { log_.Add("anatomy.RefreshInstrumentOnAnatomyChange()"); }
  std::string TakeAnimationRequest() override {
    log_.Add("anatomy.TakeAnimationRequest()");
    // Taking empties the request, so a second take returns nothing. The clear() is needed because
    // a moved-from string may hold anything.
    std::string r = std::move(animationRequest);
    animationRequest.clear();
    return r;
  }
  void SetOverlayFlag(int f) override { log_.Add("anatomy.SetOverlayFlag(" + Args(f) + ")"); }
  void CompressCarotid(int side, int mode) override {
    log_.Add("anatomy.CompressCarotid(" + Args(side, mode) + ")");
  }
  void SetProbePosition(int p) override { log_.Add("anatomy.SetProbePosition(" + Args(p) + ")"); }
  void HighlightSegment(int code, int value) override {
    log_.Add("anatomy.HighlightSegment(" + Args(code, value) + ")");
  }
  void ResetSelections() override { log_.Add("anatomy.ResetSelections()"); }
  void HidePathologyPictures(bool hide) override {
    log_.Add("anatomy.HidePathologyPictures(" + Args(hide) + ")");
    // The argument says hide and the field says shown, hence the negation.
    pictures = !hide;
  }
  int SizePercent() const override { return size; }
  bool PathologyPicturesShown() const override { return pictures; }
  bool PathologyListShown() const override { return list; }
  bool ArteryLabelsShown() const override { return labels; }
  void TogglePathologyList() override {
    log_.Add("anatomy.TogglePathologyList()");
    list = !list;
  }
  void ToggleArteryLabels() override {
    log_.Add("anatomy.ToggleArteryLabels()");
    labels = !labels;
  }
  void Destroy() override { log_.Add("anatomy.Destroy()"); }
  // True from the start, so code that waits for the first painting goes straight on; set it to
  // false to test the waiting.
  bool painted = true;
  std::string animationRequest;
  // What the main window's menu reads back.
  int size = 100;
  bool pictures = true, list = false, labels = false;

 private:
  CallLog& log_;
};

class FakeInsonation : public InsonationWindowPanel {
 public:
  explicit FakeInsonation(CallLog& log) : log_(log) {}
  void Create() override { log_.Add("insonation.Create()"); }
  std::string TakeReport() override {
    log_.Add("insonation.TakeReport()");
    // Returns a copy and leaves the report in place. Unlike the take methods of the anatomy and
    // textbook fakes, it repeats the same text until ClearReport() is called.
    return report;
  }
  void ClearReport() override {
    log_.Add("insonation.ClearReport()");
    report.clear();
  }
  void ExecuteWindowCommand(std::string_view text) override {
    log_.Add("insonation.ExecuteWindowCommand(" + std::string(text) + ")");
  }
  // The explicit string is needed: adding a char to a literal would move the pointer instead of
  // appending the character.
  void RequestApproach(char c) override { log_.Add(std::string("insonation.RequestApproach(") + c + ")"); }
  void InitializeOnce() override { log_.Add("insonation.InitializeOnce()"); }
  // showWorks is returned for hiding as well as for showing, and the call is logged even when it
  // is reported as failed.
  bool Show(bool show) override {
    log_.Add("insonation.Show(" + Args(show) + ")");
    return showWorks;
  }
  bool StereoOn() const override { return stereo; }
  bool CanShow() const override { return canShow; }
  void Destroy() override { log_.Add("insonation.Destroy()"); }
  std::string report;
  bool showWorks = true;
  bool stereo = false;
  bool canShow = true;

 private:
  CallLog& log_;
};

// Can be used as it is or derived from, where a test needs a panel that reacts to a call instead
// of only noting it.
class FakeTextbook : public TextbookPanel {
 public:
  explicit FakeTextbook(CallLog& log) : log_(log) {}
  void Create() override { log_.Add("textbook.Create()"); }
  void Show(bool show) override { log_.Add("textbook.Show(" + Args(show) + ")"); }
  void Activate() override { log_.Add("textbook.Activate()"); }
  void PlaceTextbook() override { log_.Add("textbook.PlaceTextbook()"); }
  void SetTextbookWidth(int w, int h) override { log_.Add("textbook.SetTextbookWidth(" + Args(w, h) + ")"); }
  void BuildContents() override { log_.Add("textbook.BuildContents()"); }
  void OpenPage(std::string_view link) override { log_.Add("textbook.OpenPage(" + std::string(link) + ")"); }
  void IdleWork() override {
    log_.Add("textbook.IdleWork()");
    // The callback comes after the log entry, so whatever it causes is logged behind
    // "textbook.IdleWork()".
    if (onIdleWork) onIdleWork();
  }
  void ExtraButton(int b) override { log_.Add("textbook.ExtraButton(" + Args(b) + ")"); }
  void ScrollPage(int px) override { log_.Add("textbook.ScrollPage(" + Args(px) + ")"); }
  std::string TakePendingCommand() override {
    log_.Add("textbook.TakePendingCommand()");
    // The same take-once rule as for the anatomy's animation request: the command is handed over a
    // single time, later calls return an empty string, and every call is logged.
    std::string c = std::move(pendingCommand);
    pendingCommand.clear();
    return c;
  }
  int Left() const override { return left; }
  int Top() const override { return top; }
  int Width() const override { return width; }
  int PageRight() const override { return pageRight; }
  int PictureHeight() const override { return pictureHeight; }
  void ShowPicture(std::string_view name, int height) override {
    log_.Add("textbook.ShowPicture(" + std::string(name) + "," + Args(height) + ")");
  }
  void StopAnimation() override { log_.Add("textbook.StopAnimation()"); }
  void ShowAnimation(std::string_view name) override {
    log_.Add("textbook.ShowAnimation(" + std::string(name) + ")");
  }
  void SetAnimationSpeed(int s) override { log_.Add("textbook.SetAnimationSpeed(" + Args(s) + ")"); }
  void PlaySound(std::string_view name) override {
    log_.Add("textbook.PlaySound(" + std::string(name) + ")");
  }
  void Destroy() override { log_.Add("textbook.Destroy()"); }
  // Does not change pictureHeight, so PictureHeight() goes on returning what the test has set. A
  // subclass has to store the height if the caller relies on it.
  void SetPictureHeight(int h) override { log_.Add("textbook.SetPictureHeight(" + Args(h) + ")"); }
  // Loading always succeeds here, whatever the name.
  bool LoadAreaPicture(std::string_view name) override {
    log_.Add("textbook.LoadAreaPicture(" + std::string(name) + ")");
    return true;
  }
  void DrawAreaPicture() override { log_.Add("textbook.DrawAreaPicture()"); }
  void DrawAreaPicturePart(int x, int y, int w, int h) override {
    log_.Add("textbook.DrawAreaPicturePart(" + Args(x, y) + "," + Args(w, h) + ")");
  }
  void LayoutPage() override { log_.Add("textbook.LayoutPage()"); }
  int PageTop() const override { return pageTop; }
  bool LayoutPending() const override { return layoutPending; }
  int pageTop = 36;
  bool layoutPending = false;
  std::string pendingCommand;
  // Independent values that the fake does not keep consistent: the right edge is 1000 + 600 = 1600
  // with the page ending 20 before it, but changing width does not move pageRight.
  int left = 1000, top = 0, width = 600, pageRight = 1580, pictureHeight = 0;
  std::function<void()> onIdleWork;  // runs at the start of every main step

 private:
  CallLog& log_;
};

class FakeTrend : public TrendMonitor {
 public:
  explicit FakeTrend(CallLog& log) : log_(log) {}
  void Create() override { log_.Add("trend.Create()"); }
  void PlaceAt(int x, int y) override { log_.Add("trend.PlaceAt(" + Args(x, y) + ")"); }
  void Show(bool show) override { log_.Add("trend.Show(" + Args(show) + ")"); }
  void LayoutTrend() override { log_.Add("trend.LayoutTrend()"); }
  // The value is left out of the entry; the log shows only that it was handed over.
  void SetArterialPaco2(float) override { log_.Add("trend.SetArterialPaco2()"); }
  void SetInsonatedSegment(const model::InsonatedSegmentRecord&) override {
    log_.Add("trend.SetInsonatedSegment()");
  }
  void MarkBeat() override { log_.Add("trend.MarkBeat()"); }
  // The sample itself is not kept, only how many arrived; the counter carries on when the log is
  // cleared.
  void RecordSample(const model::ModelSample&) override {
    log_.Add("trend.RecordSample()");
    ++samples;
  }
  std::array<int, 3> ChannelSelections() const override { return channels; }
  // Only the sign is logged, as -1 or 1, so -0.5 gives -1 and 0 counts as positive. This avoids
  // comparing printed fractions.
  void SetPolarity(float p) override { log_.Add("trend.SetPolarity(" + Args(p < 0 ? -1 : 1) + ")"); }
  void ExecuteCommands(std::string_view list) override {
    log_.Add("trend.ExecuteCommands(" + std::string(list) + ")");
  }
  void Destroy() override { log_.Add("trend.Destroy()"); }
  std::array<int, 3> channels{255, 255, 255};
  int samples = 0;

 private:
  CallLog& log_;
};

class FakeWaveform : public WaveformMonitor {
 public:
  explicit FakeWaveform(CallLog& log) : log_(log) {}
  // exists follows the outcome, so with createWorks set to false the window is reported as missing
  // afterwards, even if it was there before.
  bool Create() override {
    log_.Add("waveform.Create()");
    exists = createWorks;
    return createWorks;
  }
  bool Exists() const override { return exists; }
  void PlaceWaveWindow() override { log_.Add("waveform.PlaceWaveWindow()"); }
  void Show(bool show) override { log_.Add("waveform.Show(" + Args(show) + ")"); }
  void SetActive() override { log_.Add("waveform.SetActive()"); }
  void LayoutWave() override { log_.Add("waveform.LayoutWave()"); }
  // The request stays set through any number of reads and ends only with ClearSkipRequest(), so a
  // caller that forgets to clear it goes on seeing it.
  bool SkipRequested() const override { return skipRequest; }
  void ClearSkipRequest() override {
    log_.Add("waveform.ClearSkipRequest()");
    skipRequest = false;
  }
  void SetNewBeat() override { log_.Add("waveform.SetNewBeat()"); }
  void RecordWaveSample(const model::ModelSample&) override { log_.Add("waveform.RecordWaveSample()"); }
  void SetPolarity(float p) override { log_.Add("waveform.SetPolarity(" + Args(p < 0 ? -1 : 1) + ")"); }
  // The trend passed in is not read; the entry shows only that the channels were to be adopted.
  void AdoptChannels(const TrendMonitor&) override { log_.Add("waveform.AdoptChannels()"); }
  void ExecuteCommands(std::string_view list) override {
    log_.Add("waveform.ExecuteCommands(" + std::string(list) + ")");
  }
  void Destroy() override { log_.Add("waveform.Destroy()"); }
  bool exists = false;
  bool createWorks = true;
  bool skipRequest = false;

 private:
  CallLog& log_;
};

class FakeRcbf : public RcbfImage {
 public:
  explicit FakeRcbf(CallLog& log) : log_(log) {}
  bool Exists() const override { return exists; }
  // Creation cannot fail here, unlike that of the waveform. The image does not exist until this
  // call, so code that creates it on demand can be followed.
  void Create(int x, int y) override {
    log_.Add("rcbf.Create(" + Args(x, y) + ")");
    exists = true;
  }
  void MoveTo(int x, int y) override { log_.Add("rcbf.MoveTo(" + Args(x, y) + ")"); }
  void Show(bool show) override { log_.Add("rcbf.Show(" + Args(show) + ")"); }
  void UpdateFlows(const model::CirculationModel&) override { log_.Add("rcbf.UpdateFlows()"); }
  // Leaves exists as it is; a test that needs the image gone has to clear the field itself.
  void Destroy() override { log_.Add("rcbf.Destroy()"); }
  bool exists = false;

 private:
  CallLog& log_;
};

class FakeTimerBar : public TimerBarWindow {
 public:
  explicit FakeTimerBar(CallLog& log) : log_(log) {}
  void Create() override { log_.Add("timerBar.Create()"); }
  void Show(bool show) override { log_.Add("timerBar.Show(" + Args(show) + ")"); }
  void MoveTo(int x, int y) override { log_.Add("timerBar.MoveTo(" + Args(x, y) + ")"); }
  void Refresh() override { log_.Add("timerBar.Refresh()"); }
  void Destroy() override { log_.Add("timerBar.Destroy()"); }

 private:
  CallLog& log_;
};

// One implementation for the three control panels, whose interfaces share these five operations.
// Role must declare them as virtual, or the overrides do not compile.
template <typename Role>
class FakeSimplePanel : public Role {
 public:
  // The name becomes the first part of each entry, so panels made from the same template can be
  // told apart in the log.
  FakeSimplePanel(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
  bool Exists() const override { return exists; }
  void Place(int x, int y, int w, int h) override {
    log_.Add(name_ + ".Place(" + Args(x, y) + "," + Args(w, h) + ")");
  }
  void Show(bool show) override { log_.Add(name_ + ".Show(" + Args(show) + ")"); }
  void Focus() override { log_.Add(name_ + ".Focus()"); }
  void Refresh() override { log_.Add(name_ + ".Refresh()"); }
  // Present from the start, where the waveform and the RCBF image begin as missing.
  bool exists = true;

 private:
  CallLog& log_;
  std::string name_;
};

class FakePatientAlarm : public PatientAlarmPanel {
 public:
  explicit FakePatientAlarm(CallLog& log) : log_(log) {}
  // Logged under "alarm", not under the name of the field in FakePanels.
  void Show(bool show) override { log_.Add("alarm.Show(" + Args(show) + ")"); }

 private:
  CallLog& log_;
};

// Takes the place of the real demonstrations in tests of the code around them. Starting one only
// sets its flag and neither stops another nor touches panels, timer or instrument.
class FakeDemonstrations : public Demonstrations {
 public:
  explicit FakeDemonstrations(CallLog& log) : log_(log) {}
  bool PulsedWaveActive() const override { return pulsedWave; }
  bool AngleActive() const override { return angle; }
  bool ProfileActive() const override { return profile; }
  void RunPulsedWaveTick() override { log_.Add("demo.RunPulsedWaveTick()"); }
  bool ProfileDrawSkips() override {
    // Logged although it returns a value, because the call is where the drawing would happen; the
    // answer comes from a field the test sets.
    log_.Add("demo.ProfileDrawSkips()");
    return profileSkips;
  }
  bool AngleDrawSkips() override {
    log_.Add("demo.AngleDrawSkips()");
    return angleSkips;
  }
  int SyntheticSamples(std::int32_t* out, int count) override {
    // A constant other than 0, easily told from silence. The buffer must have room for count
    // values; with a count of 0 nothing is written.
    for (int i = 0; i < count; ++i) out[i] = 1000;
    return count;
  }
  int TakePendingInstrumentPreset() override {
    // Reading the preset clears it, so it is applied once. The take is not logged, only the
    // ApplyInstrumentPreset() that may follow.
    const int p = pendingPreset;
    pendingPreset = 0;
    return p;
  }
  void ApplyInstrumentPreset(int p) override { log_.Add("demo.ApplyInstrumentPreset(" + Args(p) + ")"); }
  void StartPulsedWave() override {
    log_.Add("demo.StartPulsedWave()");
    // A second start leaves the flag set; it does not act as a switch.
    pulsedWave = true;
  }
  void StopPulsedWave() override {
    log_.Add("demo.StopPulsedWave()");
    pulsedWave = false;
  }
  void StartAngle() override {
    log_.Add("demo.StartAngle()");
    angle = true;
  }
  void StartProfile() override {
    log_.Add("demo.StartProfile()");
    profile = true;
  }
  void StopAll() override {
    log_.Add("demo.StopAll()");
    // Only the running flags are cleared. The profile mode, a pending preset and the two skip
    // answers keep their values.
    pulsedWave = angle = profile = turbulence = false;
  }
  void AddObjectVelocity(int d) override { log_.Add("demo.AddObjectVelocity(" + Args(d) + ")"); }
  void SetObjectVelocity(int v) override { log_.Add("demo.SetObjectVelocity(" + Args(v) + ")"); }
  void StepSampleDepth(int d) override { log_.Add("demo.StepSampleDepth(" + Args(d) + ")"); }
  void SetSampleDepth(int d) override { log_.Add("demo.SetSampleDepth(" + Args(d) + ")"); }
  void SetPulseInterval(int i) override { log_.Add("demo.SetPulseInterval(" + Args(i) + ")"); }
  void StepPulseInterval(int d) override { log_.Add("demo.StepPulseInterval(" + Args(d) + ")"); }
  int ProfileMode() const override { return profileMode; }
  void SetProfileMode(int m) override {
    log_.Add("demo.SetProfileMode(" + Args(m) + ")");
    // Any number is accepted, and the profile flag does not change with it, so mode and activity
    // have to be set separately.
    profileMode = m;
  }
  void SetAngle(int a) override { log_.Add("demo.SetAngle(" + Args(a) + ")"); }
  void ChangeAngle(int d) override { log_.Add("demo.ChangeAngle(" + Args(d) + ")"); }
  // Aliasing and emboli are only logged. Turbulence also has a flag, because TurbulenceActive()
  // has to answer for it.
  void MarkAliasingActive() override { log_.Add("demo.MarkAliasingActive()"); }
  void MarkTurbulenceActive() override {
    log_.Add("demo.MarkTurbulenceActive()");
    turbulence = true;
  }
  bool TurbulenceActive() const override { return turbulence; }
  void MarkEmboliActive() override { log_.Add("demo.MarkEmboliActive()"); }
  bool pulsedWave = false, angle = false, profile = false, turbulence = false;
  bool profileSkips = false, angleSkips = false;
  int pendingPreset = 0;
  int profileMode = 0;

 private:
  CallLog& log_;
};

// The screen around the menu commands.
class FakeMenuHost : public MenuHost {
 public:
  // Not a member of FakePanels: a test creates it itself and can pass the same log, so that menu
  // actions and panel calls appear in one sequence.
  explicit FakeMenuHost(CallLog& log) : log_(log) {}
  void PrintView(bool preview) override { log_.Add("host.PrintView(" + Args(preview) + ")"); }
  void ShowAbout() override { log_.Add("host.ShowAbout()"); }
  void RunUninstaller() override { log_.Add("host.RunUninstaller()"); }
  void ShowNotImplemented(std::string_view caption) override {
    log_.Add("host.ShowNotImplemented(" + std::string(caption) + ")");
  }
  // Written in the same order as the view's ShowBackground(): name, x, y, zoom.
  void ShowPicture(std::string_view name, int x, int y, int zoom) override {
    log_.Add("host.ShowPicture(" + std::string(name) + "," + Args(x, y) + "," + Args(zoom) + ")");
  }
  void RedrawInstrument() override { log_.Add("host.RedrawInstrument()"); }
  void RepaintView() override { log_.Add("host.RepaintView()"); }
  void ShowStatus(std::string_view text) override { log_.Add("host.ShowStatus(" + std::string(text) + ")"); }

 private:
  CallLog& log_;
};

// Every fake, wired into a Panels record.
struct FakePanels {
  // Must stay the first member. Members are built in the order of declaration and the others take
  // a reference to it; it is also destroyed last.
  CallLog log;
  FakeView view{log};
  FakeInstrument instrument{log};
  FakeAnatomy anatomy{log};
  FakeInsonation insonation{log};
  FakeTextbook textbook{log};
  FakeTrend trend{log};
  FakeWaveform waveform{log};
  FakeRcbf rcbf{log};
  FakeTimerBar timerBar{log};
  // The second argument is the log name, which need not be the member's: the special settings
  // appear as "special".
  FakeSimplePanel<CardiovascularControlPanel> cardiovascular{log, "cardiovascular"};
  FakeSimplePanel<InterventionsPanel> interventions{log, "interventions"};
  FakeSimplePanel<SpecialSettingsPanel> specialSettings{log, "special"};
  FakePatientAlarm patientAlarm{log};
  FakeDemonstrations demonstrations{log};

  // The pointers lead into this object, so it must stay alive and in place while the record is
  // used. The record itself is a separate copy, in which a test can replace single entries, for
  // example to put a real object among the fakes.
  Panels All() {
    Panels p;
    p.view = &view;
    p.instrument = &instrument;
    p.anatomy = &anatomy;
    p.insonation = &insonation;
    p.textbook = &textbook;
    p.trend = &trend;
    p.waveform = &waveform;
    p.rcbf = &rcbf;
    p.timerBar = &timerBar;
    p.cardiovascular = &cardiovascular;
    p.interventions = &interventions;
    p.specialSettings = &specialSettings;
    p.patientAlarm = &patientAlarm;
    p.demonstrations = &demonstrations;
    return p;
  }
};

}  // namespace sonavi::sim::testing
