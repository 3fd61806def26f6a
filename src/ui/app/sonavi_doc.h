#pragma once

// CSonaviDoc: the program's one document. It holds nothing and never
// changes; the simulation's state lives in the engine.

namespace sonavi::ui {

class CSonaviDoc {
 public:
  // Never modified, so closing never asks to save.
  bool IsModified() const { return false; }
};

}  // namespace sonavi::ui
