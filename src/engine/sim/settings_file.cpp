#include "sim/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

enum class Access { kOpen, kAbsent, kNotAFile, kUnreadable };

// Opens a regular file for reading and nothing else. The type is looked at
// before the open, because opening a FIFO waits for a writer and opening a
// device may act on it; O_NONBLOCK covers a swap between the two looks, and
// fstat confirms what was opened.
Access OpenForReading(const fs::path& path, int& fd, struct stat& st) {
  fd = -1;
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Access::kAbsent : Access::kUnreadable;
  }
  if (!S_ISREG(st.st_mode)) return Access::kNotAFile;
  // No read permission for anyone means unreadable, also to a process that
  // could read it all the same.
  if ((st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0) return Access::kUnreadable;
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Access::kAbsent : Access::kUnreadable;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return Access::kNotAFile;
  }
  return Access::kOpen;
}

// Up to limit bytes from fd into out; false on a read error.
bool ReadAll(int fd, std::size_t limit, std::string& out) {
  out.clear();
  char chunk[16384];
  while (out.size() < limit) {
    const std::size_t want = std::min(sizeof chunk, limit - out.size());
    const ssize_t n = ::read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

// Without write permission for anyone the file is read-only, also to a
// process that could write it all the same; a read-only file system counts.
bool Writable(const fs::path& path, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(path.c_str(), W_OK) == 0;
}

// Rewrites the file's bytes in place: not atomic, but the file keeps its
// inode, owner and mode. Used only where a replacement could not keep them.
bool WriteInPlace(const fs::path& path, const std::string& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ok = ok && WriteAll(fd, content) && ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 &&
       ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  return ok;
}

}  // namespace

int LimitSetting(const SettingKey& key, int value) {
  return key.limited ? std::clamp(value, key.minValue, key.maxValue) : value;
}

std::string SettingsProblemText(SettingsProblem problem, const fs::path& path) {
  const std::string name = path.string();
  switch (problem) {
    case SettingsProblem::kNotAFile:
      return "The settings file " + name +
             " is not a regular file. Sonavi uses its default settings and leaves it as it is.";
    case SettingsProblem::kUnreadable:
      return "The settings file " + name +
             " cannot be read. Sonavi uses its default settings and leaves it as it is.";
    case SettingsProblem::kReadOnly:
      return "The settings file " + name + " is read-only. Settings changed in this session are not saved.";
    case SettingsProblem::kWriteFailed:
      break;
  }
  return "The settings file " + name +
         " could not be written. Settings changed in this session may not be saved.";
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
  int fd = -1;
  struct stat st {};
  switch (OpenForReading(file_, fd, st)) {
    case Access::kOpen:
      break;
    case Access::kAbsent:
      return;
    case Access::kNotAFile:
      Report(SettingsProblem::kNotAFile);
      return;
    case Access::kUnreadable:
      Report(SettingsProblem::kUnreadable);
      return;
  }
  std::string buffer;
  const bool read = ReadAll(fd, kSettingsReadLimit, buffer);
  ::close(fd);
  if (!read) {
    Report(SettingsProblem::kUnreadable);
    return;
  }
  ReadSettingFromText(buffer, key, value);
}

void SettingsFile::WriteInt(std::string_view key, int value) {
  if (Write(key, value) == SettingsWriteResult::kNoPlace && beep_) beep_();
}

SettingsWriteResult SettingsFile::Write(std::string_view key, int value) {
  // Through a symbolic link to the file it names, so that the link stays.
  std::error_code ec;
  fs::path target = file_;
  if (fs::is_symlink(fs::symlink_status(file_, ec))) {
    target = fs::canonical(file_, ec);
    if (ec) return SettingsWriteResult::kNoFile;  // a dangling link: no file
  }

  int fd = -1;
  struct stat st {};
  switch (OpenForReading(target, fd, st)) {
    case Access::kOpen:
      break;
    case Access::kAbsent:
      return SettingsWriteResult::kNoFile;
    case Access::kNotAFile:
      Report(SettingsProblem::kNotAFile);
      return SettingsWriteResult::kNotAFile;
    case Access::kUnreadable:
      Report(SettingsProblem::kUnreadable);
      return SettingsWriteResult::kUnreadable;
  }
  std::string content;
  const bool read = ReadAll(fd, static_cast<std::size_t>(-1), content);
  ::close(fd);
  if (!read) {
    Report(SettingsProblem::kUnreadable);
    return SettingsWriteResult::kUnreadable;
  }

  const SettingsWriteResult result = WriteSettingToText(content, key, value);
  if (result != SettingsWriteResult::kWritten) return result;
  if (!Writable(target, st)) {
    Report(SettingsProblem::kReadOnly);
    return SettingsWriteResult::kReadOnly;
  }
  if (!ReplaceFile(target, st, content)) {
    Report(SettingsProblem::kWriteFailed);
    return SettingsWriteResult::kFailed;
  }
  return SettingsWriteResult::kWritten;
}

void SettingsFile::Report(SettingsProblem problem) const {
  if (reported_) return;
  reported_ = true;
  if (problem_) problem_(problem);
}

bool SettingsFile::ReplaceFile(const fs::path& target, const struct stat& old,
                               const std::string& content) const {
  // Beside the file, so that the rename stays within one file system. The
  // process id keeps two running programs apart.
  fs::path temp = target;
  // Appended piece by piece: GCC 12 misreads "." + std::string + ".tmp"
  // as an overlapping copy (-Wrestrict).
  temp += ".";
  temp += std::to_string(::getpid());
  temp += ".tmp";

  std::error_code ec;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Left behind by an earlier run with the same process id.
    fs::remove(temp, ec);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  if (fd < 0) return false;

  // The new file takes the old one's owner, then its mode (a change of owner
  // clears the set-id bits). Where the owner cannot be given away, the file
  // is rewritten in place instead, which keeps both.
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    ::close(fd);
    fs::remove(temp, ec);
    return WriteInPlace(target, content);
  }
  bool ok = ::fchmod(fd, old.st_mode & 07777) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && beforeReplace_) ok = beforeReplace_();
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    fs::remove(temp, ec);
    return false;
  }
  SyncFolder(target.parent_path());
  return true;
}

fs::path SettingsFilePath() {
  return base::CurrentLocations().settingsFile;
}

}  // namespace sonavi::sim
