#pragma once

// The controls of the model's panels as plain data. The model reads and writes
// these records; the Qt panels only bind to them (show the values, write back
// what the user changes). Slider positions set by commands or presets are kept
// as given even where they lie outside the dialog's slider range, so that the
// model's next read of the control does not undo the command; a panel shows
// such a position at the end of its slider.

#include <array>
#include <cstdio>
#include <string_view>

namespace sonavi::model {

// A fixed-capacity text that can be written from the model's per-step code
// without allocating.
template <int Capacity>
class FixedText {
 public:
  FixedText() { text_[0] = '\0'; }
  explicit FixedText(std::string_view s) { Assign(s); }

  void Assign(std::string_view s) {
    length_ = 0;
    Append(s);
  }
  void Append(std::string_view s) {
    for (char c : s) {
      if (length_ >= Capacity - 1) break;
      text_[length_++] = c;
    }
    text_[length_] = '\0';
  }
  template <typename... Args>
  void Format(const char* format, Args... args) {
    int n = std::snprintf(text_.data(), Capacity, format, args...);
    length_ = n < 0 ? 0 : (n >= Capacity ? Capacity - 1 : n);
    text_[length_] = '\0';
  }
  void Clear() { Assign({}); }

  std::string_view View() const { return {text_.data(), static_cast<size_t>(length_)}; }
  const char* CStr() const { return text_.data(); }
  bool Empty() const { return length_ == 0; }
  bool operator==(std::string_view s) const { return View() == s; }

 private:
  std::array<char, Capacity> text_{};
  int length_ = 0;
};

// "Central Cardiovascular Control Center": the cardiovascular control panel.
struct CardiovascularControls {
  // Slider ranges of the dialog.
  static constexpr int kAbpMin = 50, kAbpMax = 150;
  static constexpr int kHeartRateMin = 30, kHeartRateMax = 120;
  static constexpr int kContractilityMin = 0, kContractilityMax = 250;
  static constexpr int kResistanceMin = 50, kResistanceMax = 200;
  static constexpr int kVenomotorMin = 0, kVenomotorMax = 100;

  int abpSetPoint = 96;        // 1040, mmHg
  int heartRate = 72;          // 1021, per minute
  int contractility = 120;     // 1019
  int resistance = 100;        // 1039, percent
  int venomotors = 50;         // 1043, (venous tone + 4) x 3.5
  bool autoHeart = true;       // 1058: heart rate and contractility
  bool autoResistance = true;  // 1060
  bool autoVenous = true;      // 1059
  FixedText<48> abpText;       // 1170
  FixedText<48> coText;        // 1171
  int revision = 0;            // bumped whenever the model writes to the record
};

// "Interventions and Maneuvers": the interventions panel.
struct InterventionControls {
  static constexpr int kVentilationMin = -65, kVentilationMax = -20;
  static constexpr int kVolumeMin = 70, kVolumeMax = 130;
  static constexpr int kAdrenergicMin = 0, kAdrenergicMax = 10;

  bool armCuffLeft = false;              // 1064
  bool armCuffRight = false;             // 1063
  bool legCuffs = false;                 // 1065
  bool eyesClosed = false;               // 1067
  bool forceVentilation = false;         // 1066
  bool ventricularFibrillation = false;  // 1131
  int ventilationSlider = -38;           // 1159: the forced target is minus the position
  bool ventilationSliderShown = false;
  int volumeSlider = 100;            // 1160
  int adrenergicSlider = 0;          // 1161
  int bolusAmount = 1;               // 1079, ml
  int bolusRequest = 0;              // +1 inject, -1 withdraw, 0 none
  bool ventilationChanged = false;   // set by the "Force" box, cleared by the poll
  int storedVentilationTarget = 0;   // the poll's last forced target
  FixedText<64> ventilationCaption;  // 1158
  FixedText<64> volumeCaption;       // 1288
  FixedText<64> heartStimCaption;    // 1289
  int revision = 0;
};

// " Patient Alarm": the patient alarm window.
struct PatientAlarm {
  bool exists = false;  // created by InitializeModel
  bool shown = false;
  bool warningEnabled = true;  // the hypoperfusion warning switch
  FixedText<512> text;         // 1168
  int revision = 0;
};

}  // namespace sonavi::model
