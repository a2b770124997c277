/*
 * Writes and reads the bundle container: numbers go out low byte first through the Put helpers and
 * come back through Le. WriteBundle fixes the table size before it emits a byte, because the
 * payload offsets stored in the table depend on it. ReadBundleTable orders its checks so that the
 * early ones make the later reads and subtractions valid, then walks the records with TableReader.
 * The entries it returns are what PayloadOf needs to slice the same bytes.
 */
#include "engine/assets/bundle_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

namespace engine::assets {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The length is checked before the cast, which would otherwise wrap: 65536 would be stored as 0.
void PutText(std::vector<std::uint8_t>& out, const std::string& text, const char* what) {
  if (text.size() > kMaxEntryText) throw BundleFormatError(std::string(what) + " longer than 65535 bytes");
  Put16(out, static_cast<std::uint16_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Folds from the highest byte down: bytes 34 12 give 0x12, then 0x1234. It checks no bounds, so
// the caller must know that width bytes exist at that place.
std::uint64_t Le(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | bytes[at + static_cast<std::size_t>(i)];
  return v;
}

// Rounds up to a multiple of 16: 33 becomes 48, while 32 stays 32.
std::size_t Align(std::size_t n) {
  return (n + kPayloadAlignment - 1) / kPayloadAlignment * kPayloadAlignment;
}

// Reads the table records one after another, refusing any read past the table's end.
class TableReader {
 public:
  explicit TableReader(std::span<const std::uint8_t> table) : table_(table) {}
  bool AtEnd() const { return at_ == table_.size(); }
  std::uint64_t Number(int width) {
    Need(static_cast<std::size_t>(width));
    std::uint64_t v = Le(table_, at_, width);
    at_ += static_cast<std::size_t>(width);
    return v;
  }
  std::string Text() {
    const auto length = static_cast<std::size_t>(Number(2));
    Need(length);
    std::string text(reinterpret_cast<const char*>(table_.data() + at_), length);
    at_ += length;
    return text;
  }

 private:
  void Need(std::size_t n) const {
    // Subtracting keeps the test free of overflow, since at_ never exceeds the size.
    if (table_.size() - at_ < n) throw BundleFormatError("table entry runs past the table");
  }
  std::span<const std::uint8_t> table_;
  std::size_t at_ = 0;
};

}  // namespace

// A range test, so it relies on the kinds having no gaps; a kind added after kRecord needs the
// upper bound moved.
bool IsKnownKind(std::uint8_t kind) {
  return kind >= static_cast<std::uint8_t>(AssetKind::kTexture) &&
         kind <= static_cast<std::uint8_t>(AssetKind::kRecord);
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt per call.
  while (!bytes.empty()) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
    // Passing the previous crc back in continues the sum, so the slices give the same result as
    // one pass.
    crc = crc32(crc, bytes.data(), static_cast<uInt>(n));
    bytes = bytes.subspan(n);
  }
  return static_cast<std::uint32_t>(crc);
}

std::vector<std::uint8_t> WriteBundle(const std::vector<BundleInput>& entries) {
  std::set<std::string_view> paths;
  for (const BundleInput& e : entries) {
    if (!paths.insert(e.path).second) throw BundleFormatError("duplicate entry '" + e.path + "'");
  }
  // The table's size does not depend on the offsets (fixed-width numbers), so lay it out first.
  std::size_t tableSize = 0;
  // The fixed parts come to 26 bytes. An entry "a/b" named "b" takes 30, so as the only entry its
  // payload starts at Align(62) = 64; with 5 payload bytes, offset then moves on to Align(69) =
  // 80.
  for (const BundleInput& e : entries) tableSize += 2 + e.path.size() + 2 + e.name.size() + 1 + 1 + 8 + 8 + 4;
  std::size_t offset = Align(kBundleHeaderSize + tableSize);
  std::vector<std::uint8_t> table;
  table.reserve(tableSize);
  std::vector<std::size_t> offsets;
  for (const BundleInput& e : entries) {
    PutText(table, e.path, "path");
    PutText(table, e.name, "name");
    table.push_back(static_cast<std::uint8_t>(e.kind));
    table.push_back(e.flags);
    Put64(table, offset);
    Put64(table, e.payload.size());
    Put32(table, Crc32(e.payload));
    offsets.push_back(offset);
    offset = Align(offset + e.payload.size());
  }
  // Counts no padding after the last payload, since ReadBundleTable demands that this equals the
  // real file size: for the single entry above it is 69, not 80.
  const std::size_t total =
      entries.empty() ? kBundleHeaderSize + tableSize : offsets.back() + entries.back().payload.size();
  std::vector<std::uint8_t> out;
  out.reserve(total);
  for (char c : kBundleMagic) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, kBundleVersion);
  Put32(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(tableSize));
  Put64(out, total);
  Put32(out, Crc32(table));
  out.insert(out.end(), table.begin(), table.end());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Fills the gap up to the aligned offset with zeros; offsets never lie behind the bytes
    // already written, so this does not cut anything off.
    out.resize(offsets[i], 0);
    out.insert(out.end(), entries[i].payload.begin(), entries[i].payload.end());
  }
  return out;
}

std::vector<BundleEntry> ReadBundleTable(std::span<const std::uint8_t> file) {
  // Must come first: the header reads below have no bounds checks of their own, and the later
  // subtraction of the header size would wrap on a shorter file.
  if (file.size() < kBundleHeaderSize) throw BundleFormatError("shorter than a bundle header");
  if (std::memcmp(file.data(), kBundleMagic, sizeof kBundleMagic) != 0) throw BundleFormatError("not a bundle file");
  const auto version = static_cast<std::uint32_t>(Le(file, 8, 4));
  if (version != kBundleVersion) throw BundleFormatError("unsupported version " + std::to_string(version));
  const auto count = static_cast<std::uint32_t>(Le(file, 12, 4));
  const auto tableSize = static_cast<std::uint32_t>(Le(file, 16, 4));
  const std::uint64_t total = Le(file, 20, 8);
  const auto tableCrc = static_cast<std::uint32_t>(Le(file, 28, 4));
  if (total != file.size()) {
    throw BundleFormatError("size " + std::to_string(file.size()) + " differs from the header's " +
                            std::to_string(total));
  }
  if (tableSize > file.size() - kBundleHeaderSize) throw BundleFormatError("table runs past the end of the file");
  const std::span<const std::uint8_t> table = file.subspan(kBundleHeaderSize, tableSize);
  if (Crc32(table) != tableCrc) throw BundleFormatError("table checksum mismatch");
  // Each record takes at least 26 bytes: a count beyond that cannot be real and must not size a vector.
  if (count > tableSize / 26) throw BundleFormatError("entry count does not fit the table");
  const std::uint64_t payloadStart = kBundleHeaderSize + tableSize;
  TableReader reader(table);
  std::vector<BundleEntry> entries;
  entries.reserve(count);
  std::set<std::string> paths;
  for (std::uint32_t i = 0; i < count; ++i) {
    BundleEntry e;
    e.path = reader.Text();
    e.name = reader.Text();
    const auto kind = static_cast<std::uint8_t>(reader.Number(1));
    if (!IsKnownKind(kind)) throw BundleFormatError("entry '" + e.path + "' has unknown kind " + std::to_string(kind));
    e.kind = static_cast<AssetKind>(kind);
    e.flags = static_cast<std::uint8_t>(reader.Number(1));
    e.offset = reader.Number(8);
    e.size = reader.Number(8);
    e.crc = static_cast<std::uint32_t>(reader.Number(4));
    // Testing offset against total first keeps total - offset from wrapping, and comparing this
    // way avoids the overflow of offset + size. An empty payload may sit exactly at the end.
    if (e.offset < payloadStart || e.offset > total || e.size > total - e.offset) {
      throw BundleFormatError("entry '" + e.path + "' lies outside the file");
    }
    if (!paths.insert(e.path).second) throw BundleFormatError("duplicate entry '" + e.path + "'");
    entries.push_back(std::move(e));
  }
  if (!reader.AtEnd()) throw BundleFormatError("table holds more than its entries");
  return entries;
}

// A view into file, not a copy, so it is valid only as long as those bytes stay in place.
std::span<const std::uint8_t> PayloadOf(std::span<const std::uint8_t> file, const BundleEntry& entry) {
  return file.subspan(static_cast<std::size_t>(entry.offset), static_cast<std::size_t>(entry.size));
}

}  // namespace engine::assets
