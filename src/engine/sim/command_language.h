#pragma once

// The command language: the texts of textbook links ("@_fft1{scale8}"), of
// the 3D window's reports ("_arteria_L 1 MCA 147 12 60") and of the anatomy
// display's animation requests. Matching is case-sensitive and by substring;
// every panel word that occurs has its effect, in a fixed order.

#include <string_view>

namespace sonavi::sim {

class CSimContext;

inline constexpr int kCommandChars = 255;  // characters of a command text that are used

// Runs the dispatcher on a command text and clears the pending command.
// Returns the number of panel words that had an effect.
int ExecuteCommand(CSimContext& context, std::string_view text);

// The 3D window's report and window commands ("arteria_", "dirt+", ".htm",
// "browse", "3don", "3doff", "close", "depth+", "depth-").
void ExecuteArteryCommand(CSimContext& context, std::string_view text);

}  // namespace sonavi::sim
