// The settings file's whole read and write path, through the file system:
// the input's first byte chooses what stands at the settings path (a plain
// file, a read-only file, a symbolic link to a file, a directory, a FIFO),
// the rest is the file's content. Checks that nothing throws or blocks, that
// a file the writer refuses keeps its bytes, and that a value written is
// read back.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "sim/settings_file.h"

namespace {

namespace fs = std::filesystem;
using namespace sonavi::sim;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("sonavi-settings-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int state = data[0] % 5;
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::error_code ec;
  const fs::path path = Folder() / "Sonavi.ini";
  const fs::path target = Folder() / "target.ini";
  fs::remove_all(path, ec);
  fs::remove_all(target, ec);

  fs::path regular = path;
  if (state == 3) {
    fs::create_directory(path, ec);
  } else if (state == 4) {
    ::mkfifo(path.c_str(), 0600);
  } else {
    if (state == 2) regular = target;
    {
      std::ofstream out(regular, std::ios::binary);
      out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    if (state == 1) fs::permissions(regular, fs::perms::owner_read, fs::perm_options::replace, ec);
    if (state == 2) fs::create_symlink(target, path, ec);
  }

  SettingsFile file(path);
  int problems = 0;
  file.SetProblemHandler([&problems](SettingsProblem) { ++problems; });
  int value = 0;
  for (const SettingKey& key : kSettingKeys) file.ReadInt(key.key, value);
  const std::string before = state <= 2 ? Bytes(regular) : std::string();
  for (const SettingKey& key : {kExploreDx, kMsVista, kRevVmax}) {
    const int v = value / 7 - 3;
    const SettingsWriteResult result = file.Write(key.key, v);
    if (state >= 3) Check(result == SettingsWriteResult::kNotAFile);
    if (state == 1) Check(result != SettingsWriteResult::kWritten);
    if (result != SettingsWriteResult::kWritten) {
      if (state <= 2) Check(Bytes(regular) == before);
      continue;
    }
    const std::string now = Bytes(regular);
    if (now.size() > kSettingsMinBytes && now.size() <= kSettingsReadLimit) {
      int back = v == 0 ? 1 : 0;
      file.ReadInt(key.key, back);
      Check(back == v);
    }
    break;  // the bytes before the next write have changed
  }
  Check(problems <= 1);
  if (state == 2) Check(fs::is_symlink(fs::symlink_status(path)));
  return 0;
}
