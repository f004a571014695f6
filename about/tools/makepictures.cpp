// Draws the About box's two pictures and the program's icons:
//   <picture-dir>/back.bmp    300 x 200, 8 bits per pixel, 256-colour palette, uncompressed
//   <picture-dir>/emblem.bmp   32 x 32,  4 bits per pixel,  16-colour palette, uncompressed
//   <icon-dir>/velstora-32.png, velstora-128.png   the emblem, background transparent
// Usage: makepictures <picture-dir> <icon-dir>. The output is the same on every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
  uint8_t r, g, b;
};

using Bytes = std::vector<uint8_t>;

// Low byte first, as the bitmap's fields and the deflate block lengths need. Bits above the
// sixteenth are dropped, so Put32 can pass v >> 16 for its upper half: 3780 is 0x0EC4 and comes
// out as C4 0E.
void Put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// PNG's lengths, sizes and checksums, and the checksum that ends a zlib stream, have the highest
// byte first, the opposite of Put32.
void Put32BigEndian(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

bool WriteFile(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test below also sees a write that fails only at
  // the end. A file that could not be opened fails the same test.
  out.close();
  if (!out) std::fprintf(stderr, "makepictures: cannot write %s\n", name.c_str());
  return static_cast<bool>(out);
}

// An uncompressed Windows bitmap with a palette; pixels hold palette indices, top row first.
Bytes Bitmap(int width, int height, int bitsPerPixel, const std::vector<Rgb>& palette,
             const std::vector<uint8_t>& pixels) {
  // Bitmap rows are padded to a multiple of four bytes. 300 pixels at 8 bits give (2400 + 31) / 32
  // = 75 words, or 300 bytes; 32 pixels at 4 bits give 4 words, or 16 bytes.
  const uint32_t rowBytes = ((static_cast<uint32_t>(width) * bitsPerPixel + 31) / 32) * 4;
  const uint32_t paletteBytes = static_cast<uint32_t>(palette.size()) * 4;
  // File header, info header, then four bytes for each palette entry: 1078 with 256 colours, 118
  // with 16.
  const uint32_t dataOffset = 14 + 40 + paletteBytes;
  const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(height);
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, dataOffset + dataBytes);
  Put32(out, 0);
  Put32(out, dataOffset);
  Put32(out, 40);  // BITMAPINFOHEADER
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));  // positive: bottom row first
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bitsPerPixel));
  Put32(out, 0);  // BI_RGB, no compression
  Put32(out, dataBytes);
  Put32(out, 3780);  // 96 pixels per inch
  Put32(out, 3780);
  Put32(out, static_cast<uint32_t>(palette.size()));
  Put32(out, 0);
  for (const Rgb& c : palette) {
    // Palette entries are stored blue, green, red and a zero byte, not in the order of Rgb.
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    // The zeros serve as padding at the row's end and as the empty byte into which the 4-bit case
    // ORs its two halves.
    Bytes row(rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      const uint8_t index = pixels[static_cast<size_t>(y * width + x)];
      if (bitsPerPixel == 8) {
        row[static_cast<size_t>(x)] = index;
      } else {
        // Two pixels share a byte, the left one in the high half: indices 11 and 2 become 0xB2. An
        // index must stay below 16, or it would spill into its neighbour's half.
        row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// CRC-32 as PNG uses it. Passing the result for earlier bytes as crc continues the sum, since the
// inversion on entry undoes the one on exit; the default 0 starts a new one.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The length counts the data alone, while the checksum covers the type and the data, so those two
// are joined in body first. The type must have four characters.
void PngChunk(Bytes& out, const char* type, const Bytes& data) {
  Put32BigEndian(out, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32BigEndian(out, Crc32(body.data(), body.size()));
}

// An RGBA PNG; the zlib stream uses stored blocks, which is plenty for icons this small.
Bytes Png(int width, int height, const std::vector<std::array<uint8_t, 4>>& pixels) {
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      const auto& p = pixels[static_cast<size_t>(y * width + x)];
      raw.insert(raw.end(), p.begin(), p.end());
    }
  }
  Bytes zlib{0x78, 0x01};
  // A stored block holds at most 65535 bytes, its length being 16 bits wide. The 128-pixel icon
  // has 128 * (1 + 512) = 65664 raw bytes and takes two blocks, of 65535 and 129; only the last
  // carries the final flag 1.
  for (size_t at = 0; at < raw.size();) {
    const size_t len = std::min<size_t>(65535, raw.size() - at);
    zlib.push_back(at + len == raw.size() ? 1 : 0);
    Put16(zlib, static_cast<uint32_t>(len));
    // Each block repeats its length with the bits inverted, and a decoder rejects a block where
    // the two disagree.
    Put16(zlib, static_cast<uint32_t>(~len & 0xFFFF));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
  }
  // Adler-32, taken over the raw bytes and not over the blocks with their headers. Reducing at
  // every step keeps both sums below 65521, so they fit in 16 bits each when joined.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32BigEndian(zlib, (b << 16) | a);

  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Put32BigEndian(header, static_cast<uint32_t>(width));
  Put32BigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
  PngChunk(out, "IHDR", header);
  PngChunk(out, "IDAT", zlib);
  PngChunk(out, "IEND", {});
  return out;
}

// Gives a at t = 0 and b at t = 1; t outside that range is clamped. The difference is taken as
// int, so a channel may fall as well as rise.
Rgb Mix(Rgb a, Rgb b, double t) {
  auto channel = [t](uint8_t from, uint8_t to) {
    return static_cast<uint8_t>(std::lround(from + (to - from) * std::clamp(t, 0.0, 1.0)));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// Ordered dithering, so that 96 shades still make smooth gradients.
double Bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The thresholds run from 0.5 / 16 to 15.5 / 16, never reaching 0 or 1, and repeat every four
  // pixels both ways.
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// A small deterministic noise, for the glitter on the water.
double Hash(int x, int y) {
  // Unsigned arithmetic wraps by definition, so the same pixel gets the same value on every run.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Palette ranges of the background.
constexpr int Sky = 0, SkyShades = 96;
// Each range starts where the one before ends, and the last ends at 256, the limit of an 8-bit
// index. A changed count moves every later start, and the divisor that fills the range (15.0 for
// 16 shades) must stay one less than the count.
constexpr int Sun = 96, SunShades = 16;
constexpr int Cloud = 112, CloudShades = 16;
constexpr int Sea = 128, SeaShades = 96;
constexpr int Glitter = 224, GlitterShades = 16;
constexpr int Island = 240, IslandShades = 16;

// Turns a brightness t into a palette index, letting the threshold decide between the two nearest
// shades. With 16 shades and t = 0.5 the position is 7.5, so half the pixels of each 4 x 4 tile
// get shade 7 and half shade 8.
int Shade(int first, int count, double t, int x, int y) {
  const int step =
      static_cast<int>(std::floor(std::clamp(t, 0.0, 1.0) * (count - 1) + Bayer(x, y)));
  return first + std::clamp(step, 0, count - 1);
}

// Sea and sky: a pale sky over a calm sea, a low sun to the right, a few clouds, an island on
// the horizon at the left. Light enough everywhere for black text to stay readable.
void DrawBackground(std::vector<Rgb>& palette, std::vector<uint8_t>& pixels) {
  constexpr int W = 300, H = 200, horizon = 122;
  const Rgb skyTop{128, 176, 232}, skyLow{226, 236, 248};
  const Rgb seaHigh{120, 170, 204}, seaLow{62, 118, 170};
  palette.assign(256, Rgb{0, 0, 0});
  for (int i = 0; i < SkyShades; ++i) palette[Sky + i] = Mix(skyTop, skyLow, i / 95.0);
  for (int i = 0; i < SunShades; ++i)
    palette[Sun + i] = Mix({236, 232, 226}, {255, 250, 214}, i / 15.0);
  for (int i = 0; i < CloudShades; ++i)
    palette[Cloud + i] = Mix({196, 206, 222}, {252, 252, 255}, i / 15.0);
  for (int i = 0; i < SeaShades; ++i) palette[Sea + i] = Mix(seaHigh, seaLow, i / 95.0);
  for (int i = 0; i < GlitterShades; ++i)
    palette[Glitter + i] = Mix({150, 194, 224}, {255, 252, 232}, i / 15.0);
  for (int i = 0; i < IslandShades; ++i)
    palette[Island + i] = Mix({84, 116, 118}, {128, 156, 150}, i / 15.0);

  const double sunX = 226, sunY = 70, sunR = 15;
  struct Puff {
    double x, y, rx, ry;
  };
  const Puff puffs[] = {{60, 38, 30, 9},  {88, 32, 22, 10}, {110, 40, 26, 7},
                        {160, 92, 34, 6}, {186, 88, 20, 7}, {270, 28, 24, 6}};
  pixels.assign(W * H, 0);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      int index;
      if (y < horizon) {
        // What follows is painted from back to front: sun, clouds and island each replace the
        // index set before, so their order decides what hides what.
        index = Shade(Sky, SkyShades, static_cast<double>(y) / (horizon - 1), x, y);
        const double d = std::hypot(x - sunX, y - sunY);
        if (d < sunR) {
          index = Sun + SunShades - 1;
        } else if (d < sunR + 16) {
          const double glow = 1.0 - (d - sunR) / 16.0;
          // The halo thins out by leaving sky pixels between its own. Halfway out glow is 0.5 and
          // its square 0.25, which exceeds the scaled threshold at 4 pixels of 16.
          if (glow * glow > Bayer(x, y) * 0.9) index = Shade(Sun, SunShades, glow * 0.8, x, y);
        }
        double cloud = 0;
        for (const Puff& p : puffs) {
          const double dx = (x - p.x) / p.rx, dy = (y - p.y) / p.ry;
          // 1 at a puff's centre, 0 on its rim, negative outside. The maximum merges overlapping
          // puffs into one cloud.
          cloud = std::max(cloud, 1.0 - (dx * dx + dy * dy));
        }
        if (cloud > 0.05) index = Shade(Cloud, CloudShades, 0.3 + cloud, x, y);
        // The island's height above the horizon in pixels. The first sine spans half a wave
        // between columns 18 and 88, so it is zero at both shores; the second roughens the
        // outline.
        const double hill = 9 * std::sin((x - 18) * 3.14159 / 70) + 3 * std::sin(x * 0.31);
        if (x > 18 && x < 88 && y >= horizon - hill) {
          index = Shade(Island, IslandShades, (horizon - y) / 12.0, x, y);
        }
      } else {
        // 0 on the first row of water, 1 on the last.
        const double depth = static_cast<double>(y - horizon) / (H - 1 - horizon);
        index = Shade(Sea, SeaShades, depth, x, y);
        // Long low swells: bright crests that grow closer and thicker towards the viewer.
        const double swell =
            std::sin(x * (0.05 + 0.02 * depth) + std::pow(y - horizon, 1.35) * 0.9);
        if (swell > 0.96 - 0.05 * depth) index = Shade(Glitter, GlitterShades, 0.15, x, y);
        // The sun's path on the water, widening towards the bottom.
        const double path = std::abs(x - sunX) / (6 + depth * 26);
        // The path is 6 pixels wide to each side at the horizon and 32 at the bottom. On its
        // middle line noise above 0.35 glitters, about two pixels in three; at the edge only noise
        // above 0.95 does.
        if (path < 1 && Hash(x, y) > 0.35 + 0.6 * path) {
          index = Shade(Glitter, GlitterShades, 1.0 - path * 0.7, x, y);
        }
      }
      pixels[static_cast<size_t>(y * W + x)] = static_cast<uint8_t>(index);
    }
  }
}

// The emblem: a gold ring around a blue disc with a white sail over the waves.
// Index 0 is the background (the window's colour in the bitmap, transparent in the icons).
void DrawEmblem(std::vector<Rgb>& palette, std::vector<uint8_t>& pixels) {
  // The 16 entries match the bitmap's 4 bits per pixel. DrawEmblem's indices are positions in this
  // list, so reordering it recolours the emblem.
  palette = {{240, 240, 240}, {24, 34, 66},    {236, 188, 52},  {176, 126, 28},
             {22, 62, 142},   {44, 104, 194},  {118, 176, 234}, {255, 255, 255},
             {204, 208, 220}, {122, 74, 34},   {206, 44, 44},   {255, 230, 140},
             {0, 0, 0},       {128, 128, 128}, {64, 64, 64},    {160, 200, 160}};
  constexpr int N = 32;
  pixels.assign(N * N, 0);
  for (int y = 0; y < N; ++y) {
    for (int x = 0; x < N; ++x) {
      // Measured from the pixel's centre to the picture's centre, so columns 0 and 31 lie at -15.5
      // and 15.5 and the ring comes out symmetrical.
      const double cx = x + 0.5 - 16, cy = y + 0.5 - 16, r = std::hypot(cx, cy);
      int index = 0;
      // The radii must go from large to small: each test overwrites the inside of the one before,
      // leaving only a ring of it visible.
      if (r < 15.6) index = 1;                          // dark outline
      if (r < 14.6) index = (cx + cy < 0) ? 11 : 2;     // ring, lit from the top left
      if (r < 13.2) index = (cx + cy > 6) ? 3 : index;  // ring in shade
      if (r < 12.2) index = 1;                          // inner outline
      if (r < 11.4) index = cy < 3 ? 5 : 4;             // sky and sea of the disc
      if (r < 11.4 && cy >= 3) {
        const double wave = std::sin(x * 0.9) * 0.8;
        if (std::abs(cy - 5.5 - wave) < 0.7 || std::abs(cy - 8.5 + wave) < 0.6) index = 6;
      }
      // Mast, sails and pennant.
      if (x == 15 && y >= 6 && y <= 20) index = 9;
      // The sail widens downwards from the mast: one pixel on row 8, columns 16 to 23 on row 18.
      // The smaller sail below mirrors this on the left.
      if (y >= 8 && y <= 18 && x >= 16 && x - 16 <= (y - 7) * 0.7) index = 7;
      if (y >= 11 && y <= 18 && x <= 14 && 14 - x <= (y - 10) * 0.55) index = 8;
      if (y >= 5 && y <= 6 && x >= 16 && x <= 18 - (y - 5)) index = 10;
      if (y >= 19 && y <= 21 && x >= 10 + (y - 19) && x <= 21 - (y - 19)) index = 9;  // hull
      pixels[static_cast<size_t>(y * N + x)] = static_cast<uint8_t>(index);
    }
  }
}

std::vector<std::array<uint8_t, 4>> Icon(const std::vector<Rgb>& palette,
                                         const std::vector<uint8_t>& emblem, int scale) {
  const int size = 32 * scale;
  std::vector<std::array<uint8_t, 4>> out(static_cast<size_t>(size * size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Integer division repeats each emblem pixel as a scale x scale block: at scale 4, pixel
      // (70, 9) reads emblem pixel (17, 2). The emblem must be 32 pixels wide.
      const uint8_t index = emblem[static_cast<size_t>((y / scale) * 32 + x / scale)];
      const Rgb c = palette[index];
      out[static_cast<size_t>(y * size + x)] = {c.r, c.g, c.b,
                                                static_cast<uint8_t>(index == 0 ? 0 : 255)};
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: makepictures <picture-dir> <icon-dir>\n");
    return 2;
  }
  const std::string pictures = argv[1], icons = argv[2];
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels;
  DrawBackground(palette, pixels);
  bool ok = WriteFile(pictures + "/back.bmp", Bitmap(300, 200, 8, palette, pixels));
  // Replaces both the palette and the pixels, so back.bmp has to be built before this. The icons
  // below read the emblem from the same two vectors.
  DrawEmblem(palette, pixels);
  // The call stands before && ok, so each file is still attempted after an earlier one failed,
  // while the failure is kept for the exit code.
  ok = WriteFile(pictures + "/emblem.bmp", Bitmap(32, 32, 4, palette, pixels)) && ok;
  for (int scale : {1, 4}) {
    const std::string name = icons + "/velstora-" + std::to_string(32 * scale) + ".png";
    ok = WriteFile(name, Png(32 * scale, 32 * scale, Icon(palette, pixels, scale))) && ok;
  }
  return ok ? 0 : 1;
}
