#include "headless_panels.h"

namespace sonavi::tools {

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

void HeadlessInsonationWindow::Create() {
  window.Start(nullptr);
}

std::string HeadlessInsonationWindow::TakeReport() {
  std::string report(window.TakeReport());
  window.TakeRequests();
  return report;
}

void HeadlessInsonationWindow::ExecuteWindowCommand(std::string_view text) {
  window.ExecuteWindowCommand(text);
  window.TakeRequests();
}

void HeadlessInsonationWindow::RequestApproach(char selector) {
  window.RequestApproach(selector);
  window.TakeRequests();
}

void HeadlessInsonationWindow::InitializeOnce() {
  if (initialized_) return;
  initialized_ = true;
  window.Place(2, 300);
  window.TakeRequests();
}

bool HeadlessInsonationWindow::Show(bool show) {
  window.Show(show);
  window.TakeRequests();
  return true;
}

void HeadlessInstrument::ShowBatch(const doppler::SpectralBatch& batch) {
  ++batches;
  if (batch.digitsShown) {
    digitsSeen = true;
    digits = batch.digits;
  }
}

}  // namespace sonavi::tools
