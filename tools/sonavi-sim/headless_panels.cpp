#include "headless_panels.h"

#include "panels/rcbf_template.h"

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
  if (shown_ && (actions.repaint || actions.redrawProbe || actions.redrawList || actions.redrawHint)) Paint();
}

void HeadlessAnatomy::ShowWindow(bool show) {
  shown_ = show;
  if (show) Paint();
}

// What a window's paint does to the state; there is nothing to draw.
void HeadlessAnatomy::Paint() {
  if (panel.BeginRepaint()) panel.EndRepaint();
}

void HeadlessInstrument::ShowBatch(const doppler::SpectralBatch& batch) {
  ++batches;
  if (batch.digitsShown) {
    digitsSeen = true;
    digits = batch.digits;
  }
}

}  // namespace sonavi::tools
