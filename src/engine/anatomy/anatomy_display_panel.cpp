/*
 * Joins the display's state object to the simulation context and to an optional host window. Calls
 * from the panel interface and forwarded mouse events go to the state, which mostly answers with a
 * set of DisplayActions; Act then turns these into host calls and panel visibility changes. The
 * state reads the model and puts its questions back through this object. Without a host the state
 * still changes, but nothing is drawn.
 */
#include "anatomy/anatomy_display_panel.h"

#include "doppler/instrument_settings.h"
#include "sim/panel_manager.h"
#include "sim/sim_context.h"

namespace sonavi::anatomy {

// The state receives this object as its YesNoQuestions, so a question raised inside a state
// operation comes back through AskYesNo to the host.
AnatomyDisplayPanel::AnatomyDisplayPanel(sim::CSimContext& context, AnatomyDisplayHost* host)
    : context_(context), host_(host), state_(context.model.get(), this) {}

AnatomyDisplayPanel::~AnatomyDisplayPanel() {
  // Clears the context's pointer only if it still refers to this panel, so destroying an old panel
  // leaves a replacement registered.
  if (context_.panels.anatomy == this) context_.panels.anatomy = nullptr;
}

void AnatomyDisplayPanel::Create() {
  // Takes the model pointer again, since the context may hold another model than at construction.
  state_.Attach(context_.model.get(), this);
  // With no host both flags stay false, and the state is still created with them.
  const PictureLoad picture = host_ != nullptr ? host_->LoadPicture() : PictureLoad{};
  const CreationMessages messages = state_.Create(picture.loaded, picture.available);
  if (host_ == nullptr) return;
  for (int i = 0; i < messages.count; ++i) host_->ShowMessage(messages.texts[static_cast<std::size_t>(i)]);
  DisplayActions fit;
  fit.refit = true;
  host_->Repaint(fit);
}

void AnatomyDisplayPanel::PlaceAt(int x, int y) {
  if (host_ != nullptr) host_->PlaceAt(x, y);
}

void AnatomyDisplayPanel::Show(bool show) {
  Act(state_.SetShown(show));
  if (host_ != nullptr) host_->ShowWindow(show);
}

void AnatomyDisplayPanel::RefreshPicture(bool fullRedraw) {
  Act(state_.RefreshPicture(fullRedraw));
}

void AnatomyDisplayPanel::PostRequest(int request, int value) {
  state_.PostRequest(request, value);
}

void AnatomyDisplayPanel::DepthStepped(int direction) {
  Act(state_.DepthStepped(direction));
}

void AnatomyDisplayPanel::RefreshInstrumentOnAnatomyChange() {
  if (!state_.RefreshInstrumentOnAnatomyChange()) return;
  // A frozen spectrum is recomputed for the new anatomy; the texts follow.
  doppler::InstrumentEvents events;
  events.redraw = doppler::redraw::kTexts | doppler::redraw::kRecomputeFrozen;
  context_.ReportInstrumentEvents(events);
}

std::string AnatomyDisplayPanel::TakeAnimationRequest() {
  // One call does both jobs: it advances the request queue and takes the animation text, so
  // calling it just to peek would lose the text.
  const ProcessResult result = state_.ProcessRequests();
  Act(result.actions);
  return std::string(result.animation.View());
}

void AnatomyDisplayPanel::SetOverlayFlag(int flag) {
  Act(state_.SetOverlayFlag(flag));
}

void AnatomyDisplayPanel::CompressCarotid(int side, int mode) {
  Act(state_.CompressCarotid(side, mode));
}

void AnatomyDisplayPanel::SetProbePosition(int position) {
  Act(state_.SetProbePosition(position));
}

void AnatomyDisplayPanel::HighlightSegment(int code, int value) {
  Act(state_.HighlightSegment(code, value));
}

void AnatomyDisplayPanel::ResetSelections() {
  Act(state_.ResetSelections());
}

void AnatomyDisplayPanel::HidePathologyPictures(bool hide) {
  Act(state_.HidePathologyPictures(hide));
}

void AnatomyDisplayPanel::TogglePathologyList() {
  Act(state_.TogglePathologyList());
}

void AnatomyDisplayPanel::ToggleArteryLabels() {
  Act(state_.ToggleArteryLabels());
}

void AnatomyDisplayPanel::Destroy() {
  // Leaves the panel flag as it is, unlike WindowClosed, which also clears visibility through the
  // panel manager.
  state_.Close();
  if (host_ != nullptr) host_->ShowWindow(false);
}

void AnatomyDisplayPanel::RightClick(int x, int y) {
  Act(state_.RightClick(x, y));
}

void AnatomyDisplayPanel::MouseMove(int x, int y) {
  context_.hoverPanel = sim::hover::kAnatomyDisplay;
  Act(state_.MouseMove(x, y));
}

void AnatomyDisplayPanel::LeftClick(int x, int y) {
  Act(state_.LeftClick(x, y, context_.panelState.insonationWindowShown));
}

void AnatomyDisplayPanel::WindowClosed() {
  state_.Close();
  sim::SetPanelVisible(context_, sim::Panel::kAnatomy, false);
}

bool AnatomyDisplayPanel::AskYesNo(std::string_view caption, std::string_view text) {
  // No host counts as the answer No.
  return host_ != nullptr && host_->AskYesNo(caption, text);
}

// If show and hide are both set, hide runs last and the window ends hidden. Testing the flag first
// calls the panel manager only when its record disagrees.
void AnatomyDisplayPanel::Act(const DisplayActions& actions) {
  if (host_ != nullptr) host_->Repaint(actions);
  // The requests that hide or show the display mark it so for the panel
  // manager too: the menu's check marks and the toolbar toggle follow, and
  // showing it takes the 3D window's place.
  if (actions.show) {
    if (!context_.panelState.flags.anatomy) sim::SetPanelVisible(context_, sim::Panel::kAnatomy, true);
    if (host_ != nullptr) host_->ShowWindow(true);
  }
  if (actions.hide) {
    if (context_.panelState.flags.anatomy) sim::SetPanelVisible(context_, sim::Panel::kAnatomy, false);
    if (host_ != nullptr) host_->ShowWindow(false);
  }
}

}  // namespace sonavi::anatomy
