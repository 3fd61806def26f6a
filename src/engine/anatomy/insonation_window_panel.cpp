/*
 * Forwards the context's panel calls to the engine window, then takes and discards the screen
 * requests they left behind, since nothing here draws.
 */
#include "anatomy/insonation_window_panel.h"

namespace sonavi::anatomy {

void HeadlessInsonationWindow::Create() {
  window.Start(settings_);
}

std::string HeadlessInsonationWindow::TakeReport() {
  // Copied first, because the returned view is valid only until the buffer changes.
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
  // Only showing can be refused; hiding still reaches the window.
  if (show && !showable_) return false;
  window.Show(show);
  window.TakeRequests();
  return true;
}

}  // namespace sonavi::anatomy
