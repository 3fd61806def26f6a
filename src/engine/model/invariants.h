#pragma once

// The model's hard physical bounds, as one table: whatever commands it was
// given, a patient never leaves them. sonavi-sim --check, the soak and the
// tests read the table; nothing in the model clamps to it.

#include <limits>
#include <optional>
#include <string_view>

#include "model/circulation_model.h"

namespace sonavi::model {

enum class InvariantQuantity {
  kPressure,                 // every segment but the left ventricle, mmHg
  kVentricularPressure,      // the left ventricle's, mmHg
  kVelocity,                 // every segment, cm/s
  kFlow,                     // every segment, ml/s (finite only)
  kArterialPressure,         // the last beat's mean, mmHg
  kCardiacOutput,            // the last beat's, l/min
  kIntracranialBloodVolume,  // ml
  kCsfVolume,                // ml
  kVenousVolume,             // ml
  kIcp,                      // mmHg (finite only)
};

struct Invariant {
  std::string_view name;  // as reported: "pressure", "cardiac output" ...
  InvariantQuantity quantity;
  bool perSegment;
  float min, max;
};

inline constexpr float kUnbounded = std::numeric_limits<float>::infinity();

inline constexpr Invariant kInvariants[] = {
    {"pressure", InvariantQuantity::kPressure, true, 0.0f, 350.0f},
    // The chamber pressure is the passive curve plus the active pressure plus
    // the intrathoracic pressure; a ventricle emptied by a reset starts with
    // a compressed series element and about -92 mmHg for its first beat.
    {"left ventricular pressure", InvariantQuantity::kVentricularPressure, false, -100.0f, 350.0f},
    {"velocity", InvariantQuantity::kVelocity, true, -1000.0f, 1000.0f},
    {"flow", InvariantQuantity::kFlow, true, -kUnbounded, kUnbounded},
    {"arterial pressure", InvariantQuantity::kArterialPressure, false, 0.0f, 350.0f},
    {"cardiac output", InvariantQuantity::kCardiacOutput, false, 0.0f, kUnbounded},
    {"intracranial blood volume", InvariantQuantity::kIntracranialBloodVolume, false, 0.0f, kUnbounded},
    {"CSF volume", InvariantQuantity::kCsfVolume, false, 0.0f, kUnbounded},
    {"venous volume", InvariantQuantity::kVenousVolume, false, 0.0f, kUnbounded},
    {"ICP", InvariantQuantity::kIcp, false, -kUnbounded, kUnbounded},
};

struct InvariantViolation {
  const Invariant* invariant = nullptr;
  int segment = -1;  // for the per-segment quantities
  float value = 0.0f;
};

// The quantity's value now (segment for the per-segment ones).
float InvariantValue(const CirculationModel& model, InvariantQuantity quantity, int segment);

// The first quantity of the table outside its bounds (NaN is outside every
// bound), or nothing.
std::optional<InvariantViolation> CheckInvariants(const CirculationModel& model);

}  // namespace sonavi::model
