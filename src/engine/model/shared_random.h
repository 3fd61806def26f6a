#pragma once

#include <cstdint>

namespace sonavi {

// The program's one random source: a linear congruential generator whose
// 15-bit output sequence every random draw of the model and the Doppler chain
// shares, so that a run repeats bit for bit when the calls come in the same order.
class SharedRandom {
 public:
  static constexpr std::uint32_t kDefaultSeed = 3222;

  explicit SharedRandom(std::uint32_t seed = kDefaultSeed) : state_(seed) {}

  void Seed(std::uint32_t seed) { state_ = seed; }

  // 0..32767.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 32767u);
  }

  // -128..127, from the low 8 bits of the next draw.
  int NextSigned8() { return (Next() & 255) - 128; }

  std::uint32_t State() const { return state_; }

 private:
  std::uint32_t state_;
};

}  // namespace sonavi
