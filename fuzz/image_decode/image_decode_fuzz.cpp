// Feeds one input to the picture decoder the way a downloaded picture reaches it: into a texture that
// already holds pixels. The decoder may refuse the bytes with ImageCodecError, and the texture must then
// keep what it had; a decoded picture must fill exactly its size and survive a PNG round trip unchanged.
// Anything else (a crash, a sanitizer report, a leak, a wrong size) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/render/image_codec.h"
#include "engine/render/texture.h"

namespace {

// Re-encoding costs as much as decoding; small pictures are where the decoder's corners are anyway.
constexpr std::size_t kMaxRoundTripPixels = 64 * 1024;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "image_decode finding: %s\n", what);
  std::abort();
}

void CheckRoundTrip(const engine::Texture& texture) {
  const std::size_t pixels = static_cast<std::size_t>(texture.Width()) * texture.Height();
  if (pixels == 0 || pixels > kMaxRoundTripPixels) return;
  const std::vector<std::uint8_t> png = texture.EncodeToPng();
  const engine::DecodedImage again = engine::DecodeImage(png);
  if (again.width != texture.Width() || again.height != texture.Height() || again.rgba != texture.Pixels()) {
    Finding("PNG round trip changed the picture");
  }
  (void)texture.EncodeToJpg(50);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto texture = engine::Texture::Create(3, 2);
  texture->SetPixel(1, 1, {1, 2, 3, 4});
  try {
    texture->LoadImage(bytes);
  } catch (const engine::ImageCodecError&) {
    if (texture->Width() != 3 || texture->Height() != 2 ||
        texture->GetPixel(1, 1) != engine::Rgba8{1, 2, 3, 4}) {
      Finding("a refused picture changed the texture");
    }
    return 0;
  }
  if (texture->Width() <= 0 || texture->Height() <= 0 ||
      texture->Pixels().size() != static_cast<std::size_t>(texture->Width()) * texture->Height() * 4) {
    Finding("decoded picture does not fill its size");
  }
  CheckRoundTrip(*texture);
  return 0;
}
