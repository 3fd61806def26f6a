/*
 * Reads single quantities out of the model without changing it and holds them against the bounds
 * table, giving up at the first value out of range.
 */
#include "model/invariants.h"

namespace sonavi::model {

float InvariantValue(const CirculationModel& model, InvariantQuantity quantity, int segment) {
  switch (quantity) {
    // The aorta's value stands in at the left ventricle's index, so a chamber at -92 mmHg does not
    // break this row's minimum of 0; its own row allows -100.
    case InvariantQuantity::kPressure:
      // The left ventricle has a row of its own.
      return segment == seg::kLeftVentricle ? model.pressure[seg::kAorta] : model.pressure[segment];
    case InvariantQuantity::kVentricularPressure:
      return model.pressure[seg::kLeftVentricle];
    case InvariantQuantity::kVelocity:
      return model.velocity[segment];
    case InvariantQuantity::kFlow:
      return model.flow[segment];
    case InvariantQuantity::kArterialPressure:
      return model.heart.abp;
    case InvariantQuantity::kCardiacOutput:
      return model.heart.cardiacOutput;
    case InvariantQuantity::kIntracranialBloodVolume:
      return model.cerebral.intracranialBloodVolume;
    case InvariantQuantity::kCsfVolume:
      return model.cerebral.csfVolume;
    case InvariantQuantity::kVenousVolume:
      return model.heart.venousVolume;
    case InvariantQuantity::kIcp:
      return model.cerebral.icp;
  }
  // Reached only by a value that matches no enumerator, since each case returns.
  return 0.0f;
}

std::optional<InvariantViolation> CheckInvariants(const CirculationModel& model) {
  for (const Invariant& invariant : kInvariants) {
    // Whole-model quantities take one pass with i = 0, which InvariantValue ignores for them.
    const int count = invariant.perSegment ? kSegmentCount : 1;
    for (int i = 0; i < count; ++i) {
      const float v = InvariantValue(model, invariant.quantity, i);
      // Written so that NaN fails.
      if (!(v >= invariant.min && v <= invariant.max)) {
        // The pointer refers into the static table, so it outlives this call; -1 marks a quantity
        // without segments.
        return InvariantViolation{&invariant, invariant.perSegment ? i : -1, v};
      }
    }
  }
  return std::nullopt;
}

}  // namespace sonavi::model
