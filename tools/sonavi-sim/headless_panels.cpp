/*
 * Gives the simulator's panels their behaviour without a screen: questions are answered at once
 * and logged, painting is reduced to its effect on the engine state, and the latest readings are
 * kept for the caller to inspect.
 */
#include "headless_panels.h"

#include "panels/rcbf_template.h"
#include "textbook/contents_builder.h"

namespace sonavi::tools {

HeadlessRcbf::HeadlessRcbf() {
  const panels::TemplatePicture picture = panels::DrawRcbfTemplate();
  state.ClassifyTemplate(picture, panels::kRcbfMapSize, panels::kRcbfMapSize);
}

bool HeadlessView::SetTimerInterval(int milliseconds) {
  interval = milliseconds;
  return true;
}

void HeadlessView::ShowWarning(std::string_view caption, std::string_view text) {
  messages.push_back(std::string(caption) + ": " + std::string(text));
}

bool HeadlessView::AskYesNo(std::string_view caption, std::string_view text) {
  messages.push_back(std::string(caption) + ": " + std::string(text) + " (answered No)");
  return false;
}

bool HeadlessAnatomy::AskYesNo(std::string_view caption, std::string_view text) {
  boxes_.push_back(std::string(caption) + ": " + std::string(text) + " (answered Yes)");
  return true;
}

void HeadlessAnatomy::Repaint(const anatomy::DisplayActions& actions) {
  // A hidden window ignores repaint requests; ShowWindow paints when it is next shown.
  if (shown_ && (actions.repaint || actions.redrawProbe || actions.redrawList || actions.redrawHint)) Paint();
}

void HeadlessAnatomy::ShowWindow(bool show) {
  shown_ = show;
  if (show) Paint();
}

// What a window's paint does to the state; there is nothing to draw.
void HeadlessAnatomy::Paint() {
  // EndRepaint may only follow a BeginRepaint that returned true.
  if (panel.BeginRepaint()) panel.EndRepaint();
}

void HeadlessInstrument::ShowBatch(const doppler::SpectralBatch& batch) {
  ++batches;
  if (batch.digitsShown) {
    // Batches without digits leave the previous beat's digits in place.
    digitsSeen = true;
    digits = batch.digits;
  }
}

std::string HeadlessTextbook::PageName() const {
  if (!state.HasPage()) return {};
  if (state.IsContentsPage()) return std::string(textbook::kContentsFileName);
  return state.LastPageName();
}

void HeadlessTextbook::Read(std::string_view key, int& value) const {
  // A key missing from memory_ leaves value untouched, so the caller's default stands.
  if (context_.settings != nullptr) {
    context_.settings->ReadInt(key, value);
  } else if (const auto it = memory_.find(key); it != memory_.end()) {
    value = it->second;
  }
}

void HeadlessTextbook::Write(std::string_view key, int value) {
  // Chooses the store by the same test as Read, so a value written is found again; without a
  // settings file it lasts only as long as this object.
  if (context_.settings != nullptr) {
    context_.settings->WriteInt(key, value);
  } else {
    memory_[std::string(key)] = value;
  }
}

}  // namespace sonavi::tools
