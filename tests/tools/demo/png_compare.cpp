// Compares a screenshot with its reference, pixel by pixel: a channel may differ by at most the tolerance,
// and at most a small share of pixels may go beyond it (text edges shift by a shade between font builds).
// On a mismatch it writes a diff picture: the reference dimmed, with every pixel beyond the tolerance red.
//
// usage: demo_png_compare EXPECTED ACTUAL DIFF [--tolerance N] [--max-share S]
// Exit 0: alike; 1: they differ (DIFF written, a line on stdout says how); 2: bad use or unreadable file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/image_codec.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read '" + path + "'");
  return {std::istreambuf_iterator<char>(in), {}};
}

engine::DecodedImage Read(const std::string& path) {
  try {
    return engine::DecodeImage(ReadFile(path));
  } catch (const engine::ImageCodecError& e) {
    throw std::runtime_error("'" + path + "' is not a picture: " + e.what());
  }
}

void Write(const std::string& path, const engine::DecodedImage& image) {
  const std::vector<std::uint8_t> png = engine::EncodePng(image.width, image.height, image.rgba);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) throw std::runtime_error("cannot write '" + path + "'");
}

int Usage() {
  std::fprintf(stderr, "usage: demo_png_compare EXPECTED ACTUAL DIFF [--tolerance N] [--max-share S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string expectedPath = argv[1], actualPath = argv[2], diffPath = argv[3];
  int tolerance = 24;
  double maxShare = 0.002;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--tolerance" && i + 1 < argc) {
      tolerance = std::atoi(argv[++i]);
    } else if (a == "--max-share" && i + 1 < argc) {
      maxShare = std::atof(argv[++i]);
    } else {
      return Usage();
    }
  }
  try {
    const engine::DecodedImage expected = Read(expectedPath), actual = Read(actualPath);
    if (expected.width != actual.width || expected.height != actual.height) {
      std::printf("%s is %dx%d, its reference %s is %dx%d\n", actualPath.c_str(), actual.width, actual.height,
                  expectedPath.c_str(), expected.width, expected.height);
      Write(diffPath, actual);
      return 1;
    }
    engine::DecodedImage diff = expected;
    std::size_t beyond = 0;
    int worst = 0;
    const std::size_t pixels = static_cast<std::size_t>(expected.width) * static_cast<std::size_t>(expected.height);
    for (std::size_t p = 0; p < pixels; ++p) {
      int delta = 0;
      for (std::size_t c = 0; c < 4; ++c) {
        delta = std::max(delta, std::abs(int(expected.rgba[p * 4 + c]) - int(actual.rgba[p * 4 + c])));
      }
      worst = std::max(worst, delta);
      std::uint8_t* out = &diff.rgba[p * 4];
      if (delta > tolerance) {
        ++beyond;
        out[0] = 255, out[1] = 0, out[2] = 0, out[3] = 255;
      } else {
        for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(out[c] / 4);
        out[3] = 255;
      }
    }
    const double share = pixels ? static_cast<double>(beyond) / static_cast<double>(pixels) : 0.0;
    if (share > maxShare) {
      std::printf("%s differs from %s: %zu pixels (%.3f%%) beyond a tolerance of %d (largest difference %d); "
                  "see %s\n",
                  actualPath.c_str(), expectedPath.c_str(), beyond, share * 100, tolerance, worst, diffPath.c_str());
      Write(diffPath, diff);
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo_png_compare: %s\n", e.what());
    return 2;
  }
}
