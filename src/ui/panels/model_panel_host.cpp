/*
 * Turns the panels' requests into changes on the simulation context: two go through
 * SetPanelVisible, while the hover report sets hoverPanel directly.
 */
#include "panels/model_panel_host.h"

#include "sim/panel_manager.h"
#include "sim/sim_context.h"

namespace sonavi::ui {

void ContextPanelHost::PanelClosed(sim::Panel panel) {
  sim::SetPanelVisible(context_, panel, false);
}

void ContextPanelHost::SetHypoperfusionWarning(bool enabled) {
  sim::SetPanelVisible(context_, sim::Panel::kPatientAlarm, enabled);
}

void ContextPanelHost::InterventionsHovered() {
  context_.hoverPanel = sim::hover::kInterventions;
}

}  // namespace sonavi::ui
