#pragma once

// The 3D window's outgoing command text: 255 characters and a NUL. The
// context takes and empties it once per main step. An append that does not
// fit drops the older reports instead: a report cut short would be the
// newest the context reads. Only a single text longer than the buffer is
// cut at its end.

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace sonavi::anatomy {

inline constexpr int kReportBufferSize = 256;
inline constexpr int kReportCapacity = kReportBufferSize - 1;

class ReportBuffer {
 public:
  void Clear() {
    length_ = 0;
    text_[0] = '\0';
  }
  void Assign(std::string_view text) {
    Clear();
    Append(text);
  }
  void Append(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(kReportCapacity - length_)) Clear();
    const std::size_t room = static_cast<std::size_t>(kReportCapacity - length_);
    const std::size_t n = text.size() < room ? text.size() : room;
    for (std::size_t i = 0; i < n; ++i) text_[static_cast<std::size_t>(length_) + i] = text[i];
    length_ += static_cast<int>(n);
    text_[static_cast<std::size_t>(length_)] = '\0';
  }
  void AppendInt(int value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  }

  std::string_view View() const { return std::string_view(text_.data(), static_cast<std::size_t>(length_)); }
  int Length() const { return length_; }
  bool Empty() const { return length_ == 0; }

 private:
  std::array<char, kReportBufferSize> text_{};
  int length_ = 0;
};

}  // namespace sonavi::anatomy
