#pragma once

// Writing a file whole: into a temporary file beside it, renamed over it
// once written, so that a write that fails half-way (a full disc) leaves the
// old file as it was and no temporary behind.

#include <filesystem>
#include <string>
#include <string_view>

namespace sonavi::base {

struct FileWriteResult {
  bool ok = false;
  std::string message;  // why it failed, naming the file
};

FileWriteResult WriteFileReplacing(const std::filesystem::path& path, std::string_view text);

}  // namespace sonavi::base
