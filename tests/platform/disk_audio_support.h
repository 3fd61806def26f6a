#pragma once

// Support for tests of the real SDL2 path: SDL's disk driver writes what the
// device played to a file, as fast as it can. Tests wait for an amount of
// output (the file's growth), never for wall time, and every wait is bounded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl_audio_device.h"

namespace sonavi::platform::test_support {

// Interleaved stereo output as floats, -1..1.
struct PlayedSound {
  std::vector<float> values;
  int rate = 0;
  int Frames() const { return static_cast<int>(values.size() / 2); }
  float Left(int frame) const { return values[2 * static_cast<std::size_t>(frame)]; }
  float Right(int frame) const { return values[2 * static_cast<std::size_t>(frame) + 1]; }
  bool Silent(int frame) const { return Left(frame) == 0.0f && Right(frame) == 0.0f; }
};

class DiskAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    path = std::filesystem::path(::testing::TempDir()) /
           ("sonavi_disk_audio_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }

  std::uintmax_t FileBytes() const {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    return error ? 0 : bytes;
  }

  // Waits until the device has written at least frames more; false after 20 s.
  bool WaitForOutput(int frames, int bytesPerFrame) const {
    const std::uintmax_t target = FileBytes() + static_cast<std::uintmax_t>(frames) * bytesPerFrame;
    return WaitUntil([&] { return FileBytes() >= target; });
  }

  template <typename Condition>
  static bool WaitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  // Reads the file once the device is closed.
  PlayedSound ReadPlayed(SampleFormat format, int rate) const {
    PlayedSound played;
    played.rate = rate;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (format == SampleFormat::kFloat32) {
      played.values.resize(bytes.size() / sizeof(float) / 2 * 2);
      std::memcpy(played.values.data(), bytes.data(), played.values.size() * sizeof(float));
    } else {
      std::vector<std::int16_t> raw(bytes.size() / sizeof(std::int16_t) / 2 * 2);
      std::memcpy(raw.data(), bytes.data(), raw.size() * sizeof(std::int16_t));
      played.values.reserve(raw.size());
      for (std::int16_t v : raw) played.values.push_back(static_cast<float>(v) / 32768.0f);
    }
    return played;
  }

  std::filesystem::path path;
};

inline int BytesPerFrame(SampleFormat format) {
  return format == SampleFormat::kFloat32 ? 8 : 4;
}

inline const char* FormatName(SampleFormat format) {
  return format == SampleFormat::kFloat32 ? "Float32" : "Int16";
}

// A triangle of period 1024 frames between -16000 and 16000 on the left,
// the same a quarter period later on the right: never both near zero.
inline std::int16_t Triangle(int frame) {
  const int m = ((frame % 1024) + 1024) % 1024;
  return static_cast<std::int16_t>(m < 512 ? -16000 + 62.5 * m : 16000 - 62.5 * (m - 512));
}

inline std::vector<std::int16_t> TriangleLoop() {
  std::vector<std::int16_t> values;
  for (int frame = 0; frame < 32768; ++frame) {
    values.push_back(Triangle(frame));
    values.push_back(Triangle(frame + 256));
  }
  return values;
}

// cycles whole periods over the 32768 frames of the loop; left sine, right cosine.
inline std::vector<std::int16_t> SineLoop(int cycles, double amplitude) {
  std::vector<std::int16_t> values;
  for (int frame = 0; frame < 32768; ++frame) {
    const double phase = 2.0 * std::numbers::pi * cycles * frame / 32768.0;
    values.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase))));
    values.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::cos(phase))));
  }
  return values;
}

// In-place radix-2 transform; the size must be a power of two.
inline void Fft(std::vector<std::complex<double>>& x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
    const std::complex<double> unit(std::cos(angle), std::sin(angle));
    for (std::size_t start = 0; start < n; start += length) {
      std::complex<double> w(1.0);
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> a = x[start + k];
        const std::complex<double> b = x[start + k + length / 2] * w;
        x[start + k] = a + b;
        x[start + k + length / 2] = a - b;
        w *= unit;
      }
    }
  }
}

// Amplitude of the component at frequency hz over count frames of one channel.
inline double ToneAmplitude(const std::vector<float>& values, int channel, int firstFrame, int count,
                            double hz, int rate) {
  std::complex<double> sum;
  for (int i = 0; i < count; ++i) {
    const double phase = -2.0 * std::numbers::pi * hz * i / rate;
    sum += static_cast<double>(values[2 * static_cast<std::size_t>(firstFrame + i) + channel]) *
           std::complex<double>(std::cos(phase), std::sin(phase));
  }
  return 2.0 * std::abs(sum) / count;
}

// A 16-bit mono WAV file.
inline void WriteWav(const std::filesystem::path& file, int rate, const std::vector<std::int16_t>& samples) {
  std::ofstream out(file, std::ios::binary);
  auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  put32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate * 2));
  put16(2);
  put16(16);
  out.write("data", 4);
  put32(dataBytes);
  out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

}  // namespace sonavi::platform::test_support
