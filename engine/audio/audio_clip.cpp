/*
 * Makes clips from sound files by reading headers at most, never samples. A WAV's chunks are
 * walked until its format and data size give a length, and a file with another extension only has
 * to open. LoadBuiltin registers this reader with the shared registry before its first lookup
 * there.
 */
#include "engine/audio/audio_clip.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <mutex>

#include "engine/assets/builtin_resources.h"

namespace engine {

namespace {

// Assembled byte by byte, so the machine's own byte order does not matter: 44 AC 00 00 in hex
// gives 44100.
std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) {
  return std::uint16_t(p[0] | p[1] << 8);
}

// Walks the RIFF chunks for "fmt " and "data"; the length follows from the data size and byte rate.
std::shared_ptr<AudioClip> ReadWave(std::ifstream& in, const std::string& name) {
  std::array<unsigned char, 12> riff{};
  if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return nullptr;
  if (std::string(riff.begin(), riff.begin() + 4) != "RIFF" ||
      std::string(riff.begin() + 8, riff.end()) != "WAVE") {
    return nullptr;
  }
  int channels = 0, frequency = 0;
  std::uint32_t byteRate = 0;
  while (true) {
    std::array<unsigned char, 8> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return nullptr;
    const std::string id(header.begin(), header.begin() + 4);
    const std::uint32_t size = Le32(header.data() + 4);
    if (id == "fmt ") {
      // The fixed fields take 16 bytes; a smaller size would also make the subtraction in the skip
      // below wrap around.
      if (size < 16) return nullptr;
      std::array<unsigned char, 16> fmt{};
      if (!in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) return nullptr;
      channels = Le16(fmt.data() + 2);
      frequency = static_cast<int>(Le32(fmt.data() + 4));
      byteRate = Le32(fmt.data() + 8);
      // Skips any extension plus the pad byte that follows an odd-sized chunk, which the size
      // leaves out: 18 skips 2, and 17 also skips 2.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (id == "data") {
      // Rejects data that comes before its format, and keeps the division below from dividing by
      // zero.
      if (byteRate == 0 || channels == 0) return nullptr;
      // For example, 88200 bytes at 176400 bytes per second last 0.5 seconds.
      return std::make_shared<AudioClip>(name, static_cast<float>(double(size) / byteRate), channels,
                                         frequency);
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
    if (!in) return nullptr;
  }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  if (file.extension() == ".wav") return ReadWave(in, name);
  return std::make_shared<AudioClip>(name, 0.0f);
}

std::shared_ptr<AudioClip> AudioClip::LoadBuiltin(const std::string& path) {
  BuiltinResources& registry = BuiltinResources::Shared();
  static std::once_flag taught;
  std::call_once(taught, [&registry] {
    registry.RegisterFileLoader<AudioClip>({".wav", ".ogg", ".mp3"}, &AudioClip::FromFile);
  });
  return registry.Load<AudioClip>(path);
}

}  // namespace engine
