#pragma once

// Integer settings by key, as the panels read and write them. The key
// includes its '=' ("exploredx="). A read leaves the value unchanged when the
// key is missing, so the caller sets the default first.

#include <string_view>

namespace sonavi::sim {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual void ReadInt(std::string_view key, int& value) const = 0;
  virtual void WriteInt(std::string_view key, int value) = 0;
};

}  // namespace sonavi::sim
