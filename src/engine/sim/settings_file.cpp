#include "sim/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

namespace sonavi::sim {

namespace fs = std::filesystem;

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Optional white space, optional sign, digits up to the first non-digit; no
// digits give 0. Saturates at the int range.
int ParseValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr std::int64_t kCap = static_cast<std::int64_t>(INT_MAX) + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (magnitude < kCap) magnitude = std::min(kCap, magnitude * 10 + (text[i] - '0'));
  }
  if (negative) return static_cast<int>(-magnitude);  // -2^31 at most
  return static_cast<int>(std::min<std::int64_t>(magnitude, INT_MAX));
}

// The part of the content that readers see, or empty when the file counts as
// absent.
std::string_view SearchedText(std::string_view content) {
  if (content.size() <= kSettingsMinBytes) return {};
  return content.substr(0, std::min(content.size(), kSettingsReadLimit));
}

// Writes all of data to fd, retrying short writes.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes a finished rename durable; a failure here does not undo the write.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int LimitSetting(const SettingKey& key, int value) {
  return key.limited ? std::clamp(value, key.minValue, key.maxValue) : value;
}

bool ReadSettingFromText(std::string_view content, std::string_view key, int& value) {
  if (key.empty()) return false;
  const std::string_view text = SearchedText(content);
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return false;
  value = ParseValue(text.substr(at + key.size()));
  return true;
}

SettingsWriteResult WriteSettingToText(std::string& content, std::string_view key, int value) {
  if (content.size() <= kSettingsMinBytes) return SettingsWriteResult::kNoFile;
  if (key.empty()) return SettingsWriteResult::kNoPlace;
  const std::string_view text = SearchedText(content);
  const std::string valueText = std::to_string(value);

  if (const std::size_t at = text.find(key); at != std::string_view::npos) {
    // The old value gives way up to the end of its line. The line end is
    // looked for in the whole content, so a line that runs past the searched
    // part loses no more and no less than its own tail.
    const std::size_t p = at + key.size();
    std::size_t lineEnd = content.find_first_of("\r\n", p);
    if (lineEnd == std::string::npos) lineEnd = content.size();
    content.replace(p, lineEnd - p, valueText);
    return SettingsWriteResult::kWritten;
  }
  if (const std::size_t m = text.find(kSettingsEndMarker); m != std::string_view::npos) {
    std::string line;
    line.reserve(key.size() + valueText.size() + 2);
    line.append(key).append(valueText).append("\r\n");
    content.insert(m, line);
    return SettingsWriteResult::kWritten;
  }
  return SettingsWriteResult::kNoPlace;
}

SettingsFile::SettingsFile(fs::path file) : file_(std::move(file)) {}

void SettingsFile::ReadInt(std::string_view key, int& value) const {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::string buffer(kSettingsReadLimit, '\0');
  in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  buffer.resize(static_cast<std::size_t>(in.gcount()));
  ReadSettingFromText(buffer, key, value);
}

void SettingsFile::WriteInt(std::string_view key, int value) {
  if (Write(key, value) == SettingsWriteResult::kNoPlace && beep_) beep_();
}

SettingsWriteResult SettingsFile::Write(std::string_view key, int value) {
  std::string content;
  {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return SettingsWriteResult::kNoFile;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return SettingsWriteResult::kNoFile;
  }
  const SettingsWriteResult result = WriteSettingToText(content, key, value);
  if (result != SettingsWriteResult::kWritten) return result;
  return ReplaceFile(content) ? SettingsWriteResult::kWritten : SettingsWriteResult::kFailed;
}

bool SettingsFile::ReplaceFile(const std::string& content) const {
  // Beside the file, so that the rename stays within one file system. The
  // process id keeps two running programs apart.
  fs::path temp = file_;
  // Appended piece by piece: GCC 12 misreads "." + std::string + ".tmp"
  // as an overlapping copy (-Wrestrict).
  temp += ".";
  temp += std::to_string(::getpid());
  temp += ".tmp";

  std::error_code ec;
  const fs::file_status oldStatus = fs::status(file_, ec);
  const bool keepPermissions = !ec && fs::exists(oldStatus);

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    // Left behind by an earlier run with the same process id.
    fs::remove(temp, ec);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd < 0) return false;

  bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && keepPermissions) fs::permissions(temp, oldStatus.permissions(), fs::perm_options::replace, ec);
  if (ok && beforeReplace_) ok = beforeReplace_();
  if (ok) {
    fs::rename(temp, file_, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(temp, ec);
    return false;
  }
  SyncFolder(file_.parent_path());
  return true;
}

fs::path SettingsFilePath() {
  return fs::path(ProgramFolder() + std::string(kSettingsFileName));
}

}  // namespace sonavi::sim
