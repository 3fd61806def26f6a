/*
 * Stands in for a screen by keeping each request as plain data that can be compared afterwards.
 * Settings go to the store when one is set and to the map otherwise, while files are checked for
 * existence but their contents are not decoded.
 */
#include "textbook/headless_textbook.h"

#include <system_error>

namespace sonavi::textbook {

// An unknown key in the map leaves value untouched, so the caller's preset acts as the default.
void HeadlessTextbookHost::ReadInt(std::string_view key, int& value) const {
  if (store != nullptr) {
    store->Read(key, value);
    return;
  }
  if (const auto it = settings.find(key); it != settings.end()) value = it->second;
}

void HeadlessTextbookHost::WriteInt(std::string_view key, int value) {
  if (store != nullptr) {
    store->Write(key, value);
    return;
  }
  settings[std::string(key)] = value;
}

void HeadlessTextbookHost::MoveWindow(int l, int t, int w, int h) {
  left = l;
  top = t;
  width = w;
  height = h;
}

void HeadlessTextbookHost::ShowWarning(std::string_view boxCaption, std::string_view text) {
  boxes.push_back(std::string(boxCaption) + "|" + std::string(text));
}

void HeadlessTextbookHost::PlaySoundFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) sounds.push_back(file.filename().string());
}

// Only the percentage reaches the text metrics; the face is recorded without changing them.
void HeadlessTextbookHost::SetPageFonts(int percent, int face) {
  fontPercent = percent;
  fontFace = face;
  metrics_.SetPercent(percent);
}

// A missing or empty file is refused, and the name of an earlier picture then stays in place.
bool HeadlessTextbookHost::LoadAreaPicture(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) return false;
  areaPicture = file.filename().string();
  return true;
}

void HeadlessTextbookHost::CopyAreaPicture(int x, int y, int w, int h) {
  areaCopies.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                       std::to_string(h));
}

// On false neither the record nor playing has been changed.
bool HeadlessTextbookHost::ShowAnimation(const std::filesystem::path& file, int x, int y, bool& playing) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  animation +=
      "show " + file.filename().string() + " at " + std::to_string(x) + "," + std::to_string(y) + ";";
  // Without a decoder every GIF counts as playing.
  playing = file.extension() == ".gif";
  return true;
}

}  // namespace sonavi::textbook
