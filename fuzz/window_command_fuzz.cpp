// Command texts into the 3D window, as the context and the animation requests
// pass them: the first byte is an approach request, the rest a window
// command. Checks what the context relies on: the report within its buffer,
// the tilt within its range and the vessel set within its table.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "anatomy/animation_requests.h"
#include "anatomy/insonation_window.h"

namespace {

using namespace sonavi::anatomy;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

void CheckWindow(const InsonationWindow& window) {
  Check(window.Report().Length() <= kReportCapacity);
  const InsonationState& s = window.State();
  Check(std::fabs(s.probe.tx) <= kMaxTilt && std::fabs(s.probe.ty) <= kMaxTilt);
  Check(s.vessels.count >= 0 && s.vessels.count <= kMaxVessels);
  for (const HitRecord& hit : s.hits) Check(hit.nearest < kMaxVesselPoints);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One window for all inputs, as in the program: state carries over.
  static InsonationWindow shared;
  static InsonationWindow* const window = [] {
    shared.Start(nullptr);
    shared.Place(2, 300);
    shared.Show(true);
    return &shared;
  }();
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  window->RequestApproach(bytes[0]);
  window->ExecuteWindowCommand(bytes.substr(1));
  CheckWindow(*window);
  // Enough main steps for any target request to aim.
  for (int i = 0; i < 6; ++i) {
    const std::string_view taken = window->TakeReport();
    Check(taken.size() <= static_cast<std::size_t>(kReportCapacity));
    if (!taken.empty()) window->ClearReport();
    CheckWindow(*window);
  }
  window->TakeRequests();

  const AnimationText text = LookUpAnimation(static_cast<signed char>(bytes[0]), AnimationLookUp::kOwnWindow,
                                             size > 1 ? bytes[1] % 12 : 0);
  Check(text.length <= kMaxAnimationTextChars);
  return 0;
}
