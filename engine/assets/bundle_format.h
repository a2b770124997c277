// The bundle file: a header, a table of entries and the entries' payloads, each payload aligned.
//
//   header (32 bytes, little-endian)
//     magic "CVBUNDLE" | u32 version | u32 entry count | u32 table size | u64 total size | u32 table CRC-32
//   table (table size bytes), one record per entry
//     u16 path length, path | u16 name length, name | u8 kind | u8 flags | u64 offset | u64 size | u32 CRC-32
//   payloads at 16-byte aligned offsets after the table
//
// Reading checks the whole frame before anything is trusted: magic, version, the real size against the
// header's, the table's CRC, that every record lies inside the table and every payload inside the file
// (past the table), and that no path is listed twice. A payload's own CRC is checked when it is first
// used, so opening a large bundle does not read every byte.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::assets {

enum class AssetKind : std::uint8_t {
  kTexture = 1,
  kAtlas = 2,
  kText = 3,
  kAudioClip = 4,
  kVideoClip = 5,
  kAnimationClip = 6,
  kMaterial = 7,
  kShader = 8,
  kShaderVariants = 9,
  kTemplate = 10,
  kScene = 11,
  kRecord = 12,
};
bool IsKnownKind(std::uint8_t kind);

struct BundleEntry {
  std::string path;  // "Assets/Res/UI/Login/Panel.prefab"
  std::string name;  // what the asset is called once loaded ("Panel")
  AssetKind kind = AssetKind::kText;
  std::uint8_t flags = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// An entry to write: its payload instead of a place in a file.
struct BundleInput {
  std::string path;
  std::string name;
  AssetKind kind = AssetKind::kText;
  std::uint8_t flags = 0;
  std::vector<std::uint8_t> payload;
};

// Why a file is not a bundle; the message is the reason alone ("table checksum mismatch").
class BundleFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char kBundleMagic[8] = {'C', 'V', 'B', 'U', 'N', 'D', 'L', 'E'};
inline constexpr std::uint32_t kBundleVersion = 1;
inline constexpr std::size_t kBundleHeaderSize = 32;
inline constexpr std::size_t kPayloadAlignment = 16;
// A name or path is a u16-length string; the packer refuses longer ones.
inline constexpr std::size_t kMaxEntryText = 0xFFFF;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The bytes of a bundle holding `entries` in the given order. Throws BundleFormatError for a path or
// name too long or a path listed twice.
std::vector<std::uint8_t> WriteBundle(const std::vector<BundleInput>& entries);

// The table of a bundle file, every check above passed. Throws BundleFormatError with the reason.
std::vector<BundleEntry> ReadBundleTable(std::span<const std::uint8_t> file);

// The payload of an entry read from the same file (ranges were checked by ReadBundleTable).
std::span<const std::uint8_t> PayloadOf(std::span<const std::uint8_t> file, const BundleEntry& entry);

}  // namespace engine::assets
