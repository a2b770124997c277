#include "engine/render/image_codec.h"

#include <png.h>

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace engine {
namespace {

constexpr std::size_t kMaxImagePixels = std::size_t{1} << 26;

void CheckSize(long long width, long long height) {
  if (width <= 0 || height <= 0) throw ImageCodecError("image has no pixels");
  if (width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxImagePixels) {
    throw ImageCodecError("image of " + std::to_string(width) + "x" + std::to_string(height) +
                          " is too large");
  }
}

void CheckPixels(int width, int height, std::span<const std::uint8_t> rgba) {
  CheckSize(width, height);
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    throw ImageCodecError("pixel buffer does not match " + std::to_string(width) + "x" +
                          std::to_string(height));
  }
}

constexpr std::size_t kPngSignatureSize = 8;

std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Critical chunks, and the small fixed-size ancillary ones that change the decoded pixels.
bool ShapesPixels(const std::uint8_t* type) {
  static constexpr const char* kAncillary[] = {"tRNS", "gAMA", "cHRM", "sRGB", "sBIT", "bKGD"};
  if ((type[0] & 0x20) == 0) return true;  // critical: libpng must see it, known or not
  for (const char* name : kAncillary) {
    if (std::memcmp(type, name, 4) == 0) return true;
  }
  return false;
}

// Only the chunks that shape the pixels reach libpng. The system's libpng takes a chunk's declared length
// at its word (up to 2 GB from a file of a few bytes) and inflates compressed text and profile chunks
// without a limit; with those filtered out here, what a hostile file can make the decoder allocate is
// bounded by the file's own size and by the picture size checked below.
std::vector<std::uint8_t> PixelChunksOnly(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.begin() + kPngSignatureSize);
  std::size_t at = kPngSignatureSize;
  while (bytes.size() - at >= 12) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::uint32_t length = ReadBigEndian32(chunk);
    if (length > bytes.size() - at - 12) {
      std::string type(chunk + 4, chunk + 8);
      for (char& c : type) c = std::isprint(static_cast<unsigned char>(c)) ? c : '?';
      throw ImageCodecError("png decode failed: chunk '" + type + "' claims " + std::to_string(length) +
                            " bytes, more than the file holds");
    }
    const std::size_t total = 12 + std::size_t{length};
    if (ShapesPixels(chunk + 4)) out.insert(out.end(), chunk, chunk + total);
    at += total;
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) return out;  // what follows the end is not the picture's
  }
  // A cut chunk header is left for libpng to report, as it reports any other truncation.
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  return out;
}

DecodedImage DecodePng(std::span<const std::uint8_t> file) {
  const std::vector<std::uint8_t> bytes = PixelChunksOnly(file);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw ImageCodecError(std::string("png decode failed: ") + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  try {
    CheckSize(image.width, image.height);
  } catch (...) {
    png_image_free(&image);
    throw;
  }
  DecodedImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    throw ImageCodecError("png decode failed: " + message);
  }
  png_image_free(&image);
  return out;
}

// libjpeg reports fatal errors by calling error_exit, which must not return. We jump back to the setjmp in
// the function that owns the codec; everything that function touches after setjmp lives in a heap block
// reached through a pointer that never changes, so nothing is left indeterminate by the jump.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Corrupt-data warnings would otherwise go to stderr; a damaged tail still decodes to what was readable.
void OnJpegMessage(j_common_ptr) {}

struct JpegDecodeState {
  jpeg_decompress_struct info;
  JpegError error;
  DecodedImage image;
  std::string failure;
};

bool RunJpegDecode(JpegDecodeState* state, const std::uint8_t* data, std::size_t size) {
  state->info.err = jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = OnJpegError;
  state->error.manager.output_message = OnJpegMessage;
  if (setjmp(state->error.jump)) {
    state->failure = state->error.message;
    jpeg_destroy_decompress(&state->info);
    return false;
  }
  jpeg_create_decompress(&state->info);
  jpeg_mem_src(&state->info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&state->info, TRUE);
  const long long width = state->info.image_width;
  const long long height = state->info.image_height;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<std::size_t>(width * height) > kMaxImagePixels) {
    state->failure = "image of " + std::to_string(width) + "x" + std::to_string(height) + " is too large";
    jpeg_destroy_decompress(&state->info);
    return false;
  }
  state->info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&state->info);
  state->image.width = static_cast<int>(state->info.output_width);
  state->image.height = static_cast<int>(state->info.output_height);
  const std::size_t stride = static_cast<std::size_t>(state->image.width) * 4;
  state->image.rgba.assign(stride * static_cast<std::size_t>(state->image.height), 0);
  while (state->info.output_scanline < state->info.output_height) {
    JSAMPROW row = state->image.rgba.data() + stride * state->info.output_scanline;
    jpeg_read_scanlines(&state->info, &row, 1);
  }
  jpeg_finish_decompress(&state->info);
  jpeg_destroy_decompress(&state->info);
  return true;
}

DecodedImage DecodeJpeg(std::span<const std::uint8_t> bytes) {
  auto state = std::make_unique<JpegDecodeState>();
  if (!RunJpegDecode(state.get(), bytes.data(), bytes.size())) {
    throw ImageCodecError("jpeg decode failed: " + state->failure);
  }
  return std::move(state->image);
}

struct JpegEncodeState {
  jpeg_compress_struct info;
  JpegError error;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  std::string failure;
};

bool RunJpegEncode(JpegEncodeState* state, int width, int height, const std::uint8_t* rgba, int quality) {
  state->info.err = jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = OnJpegError;
  state->error.manager.output_message = OnJpegMessage;
  if (setjmp(state->error.jump)) {
    state->failure = state->error.message;
    jpeg_destroy_compress(&state->info);
    return false;
  }
  jpeg_create_compress(&state->info);
  jpeg_mem_dest(&state->info, &state->out, &state->outSize);
  state->info.image_width = static_cast<JDIMENSION>(width);
  state->info.image_height = static_cast<JDIMENSION>(height);
  state->info.input_components = 4;
  state->info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&state->info);
  jpeg_set_quality(&state->info, quality, TRUE);
  jpeg_start_compress(&state->info, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  while (state->info.next_scanline < state->info.image_height) {
    // libjpeg's row type is not const, but it only reads input rows.
    JSAMPROW row = const_cast<std::uint8_t*>(rgba) + stride * state->info.next_scanline;
    jpeg_write_scanlines(&state->info, &row, 1);
  }
  jpeg_finish_compress(&state->info);
  jpeg_destroy_compress(&state->info);
  return true;
}

}  // namespace

ImageFormat DetectImageFormat(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0)
    return ImageFormat::Png;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
  return ImageFormat::Unknown;
}

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes) {
  switch (DetectImageFormat(bytes)) {
    case ImageFormat::Png:
      return DecodePng(bytes);
    case ImageFormat::Jpeg:
      return DecodeJpeg(bytes);
    case ImageFormat::Unknown:
      break;
  }
  throw ImageCodecError("image decode failed: not a PNG or JPEG file (" + std::to_string(bytes.size()) +
                        " bytes)");
}

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba) {
  CheckPixels(width, height, rgba);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
    throw ImageCodecError(std::string("png encode failed: ") + image.message);
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
    throw ImageCodecError(std::string("png encode failed: ") + image.message);
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> EncodeJpeg(int width, int height, std::span<const std::uint8_t> rgba, int quality) {
  CheckPixels(width, height, rgba);
  if (quality < 1 || quality > 100) throw ImageCodecError("jpeg quality must be 1..100");
  auto state = std::make_unique<JpegEncodeState>();
  const bool ok = RunJpegEncode(state.get(), width, height, rgba.data(), quality);
  std::vector<std::uint8_t> out;
  if (ok) out.assign(state->out, state->out + state->outSize);
  std::free(state->out);
  if (!ok) throw ImageCodecError("jpeg encode failed: " + state->failure);
  return out;
}

}  // namespace engine
