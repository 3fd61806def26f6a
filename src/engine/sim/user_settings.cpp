/*
 * Settles which settings file a run uses and creates one when the name is free. The folder is made
 * first, then whatever stands under the name is judged: usable settings are taken as they are,
 * something unreadable is left alone, and readable content that is not settings is moved to
 * another name. The new file is written last, because writing refuses a name that exists. Failing
 * to make the folder or file, or to move the old one, comes back as text in the result.
 */
#include "sim/user_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "sim/settings_file.h"

namespace sonavi::sim {

namespace fs = std::filesystem;

namespace {

// Up to limit bytes of a regular file; false when it cannot be read.
bool ReadHead(const fs::path& path, std::size_t limit, std::string& out) {
  out.clear();
  // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; the fstat check below
  // then rejects anything but a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char chunk[16384];
  while (ok && out.size() < limit) {
    // Asking for no more than what is left of limit keeps out from growing past it, even on the
    // last chunk.
    const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

// Renames from to to unless to exists: a link, then the old name goes.
bool RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
  // link fails with EEXIST when the target exists, so the check and the claim of the name are one
  // step and no file can be replaced in between.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) == 0) return true;
    ::unlink(to.c_str());
    return false;
  }
  if (errno == EEXIST) return false;
  // A file system without hard links: look, then rename.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Sets the unreadable file aside under the first free name; empty when none
// could be used.
fs::path SetAside(const fs::path& file) {
  for (int n = 1; n <= 9; ++n) {
    fs::path candidate = file;
    candidate += kSetAsideSuffix;
    if (n > 1) candidate += "." + std::to_string(n);
    if (RenameWithoutReplacing(file, candidate)) return candidate;
    // errno may hold another reason than EEXIST although the name is taken, as when the fallback's
    // lstat found it, so the candidate is looked up again. A taken name moves on to the next
    // number.
    if (errno != EEXIST) {
      struct stat st {};
      if (::lstat(candidate.c_str(), &st) != 0) return {};  // not taken, yet it failed
    }
  }
  return {};
}

// Writes a new file that must not exist yet, flushed to disk.
bool MakeFile(const fs::path& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    if (n > 0) content.remove_prefix(static_cast<std::size_t>(n));
  }
  ok = ok && ::fsync(fd) == 0;
  // close stands on the left of && so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  // A half-written file must not stay, or the next run would find it under the settings name.
  if (!ok) ::unlink(path.c_str());
  return ok;
}

std::string NotSaved(const std::string& what) {
  return what + " Sonavi uses its default settings and cannot save them.";
}

}  // namespace

bool LooksLikeSettings(std::string_view content) {
  if (content.size() <= kSettingsMinBytes) return false;
  return content.substr(0, std::min(content.size(), kSettingsReadLimit)).find(kSettingsEndMarker) !=
         std::string_view::npos;
}

bool MakeUserFolder(const fs::path& file) {
  if (file.empty()) return false;
  const fs::path folder = file.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The folder's presence decides, not the error from creating it. A bare file name has an empty
  // parent and gives false.
  return fs::is_directory(folder, ec);
}

UserSettings PrepareUserSettings(const fs::path& settingsFile, const fs::path& templateFile) {
  UserSettings result;
  if (settingsFile.empty()) {
    result.problem = NotSaved("Sonavi found no folder for its settings: HOME is not set.");
    return result;
  }
  if (!MakeUserFolder(settingsFile)) {
    result.problem =
        NotSaved("The settings folder " + settingsFile.parent_path().string() + " could not be made.");
    return result;
  }

  struct stat st {};
  // lstat also sees a symbolic link whose target is missing. The stat below then fails, and the
  // link is left in place instead of being treated as a free name.
  if (::lstat(settingsFile.c_str(), &st) == 0) {
    std::string content;
    // Not a regular file, or not readable: the settings file tells of it and
    // leaves it alone.
    if (::stat(settingsFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !ReadHead(settingsFile, kSettingsReadLimit, content)) {
      result.file = settingsFile;
      return result;
    }
    if (LooksLikeSettings(content)) {
      result.file = settingsFile;
      return result;
    }
    result.setAside = SetAside(settingsFile);
    if (result.setAside.empty()) {
      result.problem = "The settings file " + settingsFile.string() +
                       " cannot be read as settings and could not be kept under another name. Sonavi uses "
                       "its default settings and leaves the file as it is.";
      return result;
    }
  } else if (errno != ENOENT) {
    // The lookup failed for another reason than a missing file, so nothing is written over what
    // may be there.
    result.file = settingsFile;
    return result;
  }

  std::string content;
  // The largest size_t as limit reads the whole template, since it is copied in full and not only
  // searched.
  if (templateFile.empty() || !ReadHead(templateFile, static_cast<std::size_t>(-1), content) ||
      !LooksLikeSettings(content)) {
    content = kMinimalSettings;
  }
  if (!MakeFile(settingsFile, content)) {
    result.problem = NotSaved("The settings file " + settingsFile.string() + " could not be made.");
    if (!result.setAside.empty())
      result.problem += " The old file is kept as " + result.setAside.string() + ".";
    return result;
  }
  result.file = settingsFile;
  result.made = true;
  if (!result.setAside.empty()) {
    // Here problem is a notice, not a failure: file is set too, and the new settings are in use.
    result.problem = "The settings file " + settingsFile.string() +
                     " could not be read as settings. It is kept as " + result.setAside.string() +
                     ", and Sonavi starts with its default settings.";
  }
  return result;
}

}  // namespace sonavi::sim
