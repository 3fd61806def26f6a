#pragma once

// What the model's panels (interventions, cardiovascular control, rCBF
// image, patient alarm) ask of the program around them: closing a panel
// hides it through the panel manager, the alarm's button switches the
// hypoperfusion warning as the menu item does, and the interventions panel
// reports the mouse over it. ContextPanelHost is the program's.

#include "sim/panel_table.h"

namespace sonavi::sim {
class CSimContext;
}

namespace sonavi::ui {

class ModelPanelHost {
 public:
  virtual ~ModelPanelHost() = default;
  // The user closed the panel: its flag is cleared and it is hidden.
  virtual void PanelClosed(sim::Panel panel) = 0;
  // The hypoperfusion warning's switch (the menu item's flag).
  virtual void SetHypoperfusionWarning(bool enabled) = 0;
  virtual void InterventionsHovered() = 0;
};

class ContextPanelHost : public ModelPanelHost {
 public:
  explicit ContextPanelHost(sim::CSimContext& context) : context_(context) {}
  void PanelClosed(sim::Panel panel) override;
  void SetHypoperfusionWarning(bool enabled) override;
  void InterventionsHovered() override;

 private:
  sim::CSimContext& context_;
};

}  // namespace sonavi::ui
