#pragma once

// The model sub-language of the command texts ("_hemX{...}"): a list of up to
// 32 tokens, each taken by the first word of the word table that its keyword
// contains, acting on the circulation model.

#include <string_view>

#include "model/circulation_model.h"

namespace sonavi::sim {

// What the model sub-language asks of the program around the model.
class HemHost {
 public:
  virtual ~HemHost() = default;
  // "cactr": hide or show the cardiovascular control panel, apply it and,
  // when shown, give it the keyboard focus.
  virtual void ShowCardiovascularPanel(bool /*show*/) {}
};

inline constexpr int kHemTokenLimit = 32;

// Runs the list (the text after the brace) on the model. Returns the number
// of tokens taken by a word with an accepted value; unknown words and values
// out of range count nothing. host may be null.
int ExecuteHemCommands(std::string_view list, model::CirculationModel& model, HemHost* host);

}  // namespace sonavi::sim
