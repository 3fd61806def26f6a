#pragma once

// Encoders for the files the generator writes: Windows BMP (24-bit and 8-bit
// palette, bottom-up, with the 14-byte file header and a 40-byte information
// header), PNG (RGBA, zlib stream of stored deflate blocks) and WAV (16-bit
// PCM). All multi-byte fields are little-endian except PNG's, as the formats
// require.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sonavi::assets {

using Bytes = std::vector<std::uint8_t>;

struct PaletteEntry {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};
using ColourTable = std::array<PaletteEntry, 256>;

// rgb: width * height * 3 bytes, rows top-down.
Bytes EncodeBmp24(int width, int height, const Bytes& rgb);
// indices: width * height bytes, rows top-down.
Bytes EncodeBmp8(int width, int height, const Bytes& indices, const ColourTable& table);
// rgba: width * height * 4 bytes, rows top-down, straight alpha.
Bytes EncodePng(int width, int height, const Bytes& rgba);
Bytes EncodeWav16(int sampleRate, int channels, const std::vector<std::int16_t>& samples);

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);

// Writes the bytes, creating parent folders. Returns false (and says why in
// *error) when the file cannot be written.
bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes, std::string* error);

}  // namespace sonavi::assets
