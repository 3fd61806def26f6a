/*
 * Turns arrays of pixels, palette indices and sound samples into complete BMP, PNG and WAV byte
 * vectors, and saves such a vector to disk. Each encoder works out its sizes first, because the
 * headers holding them precede the data, then appends the fields in exactly the order the format
 * lays them out. The small Put helpers fix the byte order, so swapping one for another corrupts
 * the result. Pixel arrays must match the given dimensions, because the row offsets are computed
 * from those alone.
 */
#include "image_files.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace sonavi::assets {

namespace {

// Low byte first, and bits above 16 are dropped: 0x12345 is written as 45 23.
void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void Put32BigEndian(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>((v >> 16) & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// The terminating zero is not written, so a four-letter tag takes exactly four bytes.
void PutText(Bytes& out, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<std::uint8_t>(*p));
}

// File header (14 bytes) and information header (40 bytes).
void PutBmpHeaders(Bytes& out, int width, int height, int bitCount, std::uint32_t colours,
                   std::uint32_t imageSize) {
  // The palette sits between headers and pixels at four bytes per colour: the offset is 54 without
  // a palette and 54 + 1024 = 1078 with 256 colours.
  const std::uint32_t pixelOffset = 14 + 40 + colours * 4;
  PutText(out, "BM");
  Put32(out, pixelOffset + imageSize);
  Put32(out, 0);  // reserved
  Put32(out, pixelOffset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));  // positive: rows bottom-up
  Put16(out, 1);                                   // planes
  Put16(out, static_cast<std::uint32_t>(bitCount));
  Put32(out, 0);  // no compression
  Put32(out, imageSize);
  Put32(out, 3780);  // 96 dpi in pixels per metre
  Put32(out, 3780);
  Put32(out, colours);
  Put32(out, 0);  // all colours important
}

// BMP rows must fill whole 32-bit words, so the bit count is rounded up: 5 pixels at 24 bits are
// 120 bits, giving (120 + 31) / 32 = 4 words or 16 bytes, one of them padding.
std::uint32_t RowStride(int width, int bitCount) {
  return ((static_cast<std::uint32_t>(bitCount) * static_cast<std::uint32_t>(width) + 31) / 32) * 4;
}

// The length field counts the data alone, while the checksum covers type and data, hence the
// joined body.
void PutPngChunk(Bytes& out, const char* type, const Bytes& data) {
  Put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  Bytes body;
  body.reserve(data.size() + 4);
  PutText(body, type);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32BigEndian(out, Crc32(body.data(), body.size()));
}

}  // namespace

// Table-driven, one lookup per byte; the table is built on the first call and then reused. The
// initial all-ones value and the final inversion are part of the checksum PNG expects. Empty input
// gives 0.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Reducing after each byte keeps both sums below 65521, so they cannot overflow. Empty input gives
// 1; the single byte 0x61 gives a = b = 98, so 0x00620062.
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t a = 1, b = 0;
  for (std::size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

Bytes EncodeBmp24(int width, int height, const Bytes& rgb) {
  const std::uint32_t stride = RowStride(width, 24);
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
  Bytes out;
  out.reserve(54 + imageSize);
  PutBmpHeaders(out, width, height, 24, 0, imageSize);
  // The input is top-down but a positive BMP height means bottom-up, so the last row goes out
  // first.
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      const std::size_t o = row + static_cast<std::size_t>(x) * 3;
      out.push_back(rgb[o + 2]);  // BMP stores blue, green, red
      out.push_back(rgb[o + 1]);
      out.push_back(rgb[o]);
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

Bytes EncodeBmp8(int width, int height, const Bytes& indices, const ColourTable& table) {
  const std::uint32_t stride = RowStride(width, 8);
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
  Bytes out;
  out.reserve(54 + 1024 + imageSize);
  PutBmpHeaders(out, width, height, 8, 256, imageSize);
  // A palette entry is stored as blue, green, red and a reserved zero.
  for (const PaletteEntry& e : table) {
    out.push_back(e.b);
    out.push_back(e.g);
    out.push_back(e.r);
    out.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    out.insert(out.end(), indices.begin() + static_cast<std::ptrdiff_t>(row),
               indices.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(width)));
    for (std::uint32_t pad = static_cast<std::uint32_t>(width); pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

Bytes EncodePng(int width, int height, const Bytes& rgba) {
  // Raw scanlines, each led by filter byte 0 (none).
  Bytes raw;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const auto begin = rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes);
    raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(rowBytes));
  }
  // zlib stream: header, stored deflate blocks of at most 65535 bytes, Adler-32.
  Bytes z;
  // These two bytes announce deflate with a 32K window; read as one big-endian number they must be
  // divisible by 31, so neither can be changed alone.
  z.push_back(0x78);
  z.push_back(0x01);
  std::size_t pos = 0;
  // A stored block's length field has 16 bits, so longer data is split: a 200 x 100 image has 801
  // * 100 = 80100 raw bytes, making blocks of 65535 and 14565. Testing at the end still emits one
  // final block when there is no data.
  do {
    const std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + len == raw.size();
    // Bit 0 marks the final block and the zero bits after it select "stored"; the length then
    // starts on a byte boundary.
    z.push_back(last ? 1 : 0);
    Put16(z, static_cast<std::uint32_t>(len));
    // The format repeats the length as its complement, which decoders compare.
    Put16(z, static_cast<std::uint32_t>(~len & 0xFFFF));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
    pos += len;
  } while (pos < raw.size());
  // Taken over the raw scanlines including filter bytes, not over the block headers.
  Put32BigEndian(z, Adler32(raw.data(), raw.size()));

  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Put32BigEndian(header, static_cast<std::uint32_t>(width));
  Put32BigEndian(header, static_cast<std::uint32_t>(height));
  header.push_back(8);  // bits per channel
  header.push_back(6);  // colour type RGBA
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(0);  // no interlace
  PutPngChunk(out, "IHDR", header);
  PutPngChunk(out, "IDAT", z);
  PutPngChunk(out, "IEND", {});
  return out;
}

Bytes EncodeWav16(int sampleRate, int channels, const std::vector<std::int16_t>& samples) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size()) * 2;
  const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * 2;
  Bytes out;
  out.reserve(44 + dataBytes);
  PutText(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk header make 36.
  Put32(out, 36 + dataBytes);
  PutText(out, "WAVE");
  PutText(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<std::uint32_t>(channels));
  Put32(out, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: 44100 Hz mono gives 88200.
  Put32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
  Put16(out, blockAlign);
  Put16(out, 16);
  PutText(out, "data");
  Put32(out, dataBytes);
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes, std::string* error) {
  std::error_code ec;
  // A bare file name has no parent, and then there is no folder to create.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    if (error != nullptr)
      *error = "cannot create folder " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    if (error != nullptr) *error = "cannot open " + path.string();
    return false;
  }
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Opening can succeed and writing still fail, for instance on a full disk, so the stream is
  // tested again.
  if (!file) {
    if (error != nullptr) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace sonavi::assets
