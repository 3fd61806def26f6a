#pragma once

// Animation requests: the texts that tie a labelled point of the anatomy
// picture to an approach of the 3D window and a target on a vessel, such as
// " _ani2{*ACCP40}" (a space, "_ani", the selector of the acoustic window,
// and the target token in braces).

#include <array>
#include <cstddef>
#include <string_view>

namespace sonavi::anatomy {

inline constexpr int kLabelledPointCount = 85;
// Probe positions of the anatomy display: transtemporal left and right,
// suboccipital, transorbital left and right, extracranial left and right,
// clavicular left and right.
inline constexpr int kProbePositionCount = 9;
inline constexpr int kMaxAnimationTextChars = 127;

// The selector character of a probe position ('2', '3', '8', '4', '5', '6',
// '7', 'B', 'C'); '\0' for a position outside 0 .. 8.
char SelectorOfProbePosition(int position);
// The probe position a selector names; -1 for any other character.
int ProbePositionOfSelector(char selector);

struct AnimationText {
  std::array<char, kMaxAnimationTextChars + 1> text{};
  int length = 0;
  std::string_view View() const { return std::string_view(text.data(), static_cast<std::size_t>(length)); }
  bool Empty() const { return length == 0; }
};

enum class AnimationLookUp {
  kOwnWindow,      // the text of the point's own window
  kCurrentWindow,  // the text for the current probe position, if it reaches the point
};

// The request text of labelled point seen as mode says; empty for a point
// outside 0 .. 84, for the points that carry no request, and in
// current-window mode when the current position does not reach the point.
AnimationText LookUpAnimation(int point, AnimationLookUp mode, int currentProbePosition);

// The request text of point seen from probe position window; empty when that
// window does not reach it.
AnimationText AnimationTextForWindow(int point, int window);

}  // namespace sonavi::anatomy
