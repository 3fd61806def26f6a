// Settings file bytes into the reader and the writer the file routines use.
// Checks that a write changes nothing unless it reports so, and that a value
// written can be read back while the file stays within the searched part.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/settings_file.h"

namespace {

using namespace sonavi::sim;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  int value = 0;
  for (const SettingKey& key : kSettingKeys) ReadSettingFromText(bytes, key.key, value);

  // Values taken from the input itself, so that signs and long numbers come up.
  const int written[] = {value, value / -3, 480};
  int n = 0;
  std::string content(bytes);
  for (const SettingKey& key : {kExploreDx, kScroll, kAnimaDy}) {
    const std::string before = content;
    const int v = written[n++];
    const SettingsWriteResult result = WriteSettingToText(content, key.key, v);
    if (result != SettingsWriteResult::kWritten) {
      Check(content == before);
      continue;
    }
    // A shorter value may leave 10 bytes or less, which count as no file.
    if (content.size() > kSettingsMinBytes && content.size() <= kSettingsReadLimit) {
      int back = v == 0 ? 1 : 0;
      Check(ReadSettingFromText(content, key.key, back));
      Check(back == v);
    }
  }
  return 0;
}
