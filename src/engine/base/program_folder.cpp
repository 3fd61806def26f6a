/*
 * Finds the program's folder through the Linux link /proc/self/exe, independent of the current
 * folder.
 */
#include "base/program_folder.h"

#include <filesystem>
#include <system_error>

namespace sonavi::base {

std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  std::string folder = exe.parent_path().string();
  if (folder.empty()) return {};
  // The root folder already ends in a slash.
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace sonavi::base
