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

void HeadlessInstrument::ShowBatch(const doppler::SpectralBatch& batch) {
  ++batches;
  if (batch.digitsShown) {
    digitsSeen = true;
    digits = batch.digits;
  }
}

}  // namespace sonavi::tools
