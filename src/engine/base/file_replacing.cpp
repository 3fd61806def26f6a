/*
 * Writes the text to a temporary, closes it, and renames it over the target only when that worked,
 * handing back a message from whichever step failed.
 */
#include "base/file_replacing.h"

#include <fstream>
#include <system_error>

namespace sonavi::base {

FileWriteResult WriteFileReplacing(const std::filesystem::path& path, std::string_view text) {
  FileWriteResult result;
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      result.message = "cannot write '" + path.string() + "'";
      return result;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes what the stream still holds, so a full disc may first show here; the test
    // after it catches write and close failures alike.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      result.message = "cannot write '" + path.string() + "'";
      return result;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    result.message = "cannot write '" + path.string() + "': " + error.message();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace sonavi::base
