// The bundle file format: what is written reads back, and every kind of damage is refused with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/bundle_format.h"

namespace engine::assets {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// The second entry carries flags 3 so that a reader which dropped the field would not pass by
// returning zero. The damage cases below also depend on the first path being 21 characters and its
// name 1.
std::vector<BundleInput> TwoEntries() {
  return {{"Assets/Res/Data/a.txt", "a", AssetKind::kText, 0, Bytes("alpha")},
          {"Assets/Res/Data/b.json", "b", AssetKind::kText, 3, Bytes("{\"x\": 1}")}};
}

// Overwrites four bytes in place, lowest first: 0x7fffffff becomes ff ff ff 7f. The file must
// already reach at + 4 bytes.
void Put32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Rewrites the table's checksum so a damaged table passes that check and reaches the next one.
void Reseal(std::vector<std::uint8_t>& file) {
  // The header holds the table size at byte 16 and the table checksum at byte 28. The checksum
  // covers the table alone, so header fields and payloads can be changed without resealing.
  std::uint32_t tableSize = 0;
  std::memcpy(&tableSize, file.data() + 16, 4);
  Put32(file, 28, Crc32(std::span<const std::uint8_t>(file).subspan(kBundleHeaderSize, tableSize)));
}

TEST(BundleFormatTest, EntriesReadBackWithAlignedPayloads) {
  const auto file = WriteBundle(TwoEntries());
  const auto entries = ReadBundleTable(file);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, "Assets/Res/Data/a.txt");
  EXPECT_EQ(entries[1].name, "b");
  EXPECT_EQ(entries[1].flags, 3);
  for (const BundleEntry& e : entries) EXPECT_EQ(e.offset % kPayloadAlignment, 0u) << e.path;
  auto payload = PayloadOf(file, entries[1]);
  EXPECT_EQ(std::string(payload.begin(), payload.end()), "{\"x\": 1}");
  EXPECT_EQ(entries[0].crc, Crc32(Bytes("alpha")));
  // Identical input must give identical bytes, so nothing that varies between runs may enter the
  // file.
  EXPECT_EQ(WriteBundle(TwoEntries()), file) << "the same entries write the same bytes";
  EXPECT_TRUE(ReadBundleTable(WriteBundle({})).empty()) << "an empty bundle is a bundle";
}

TEST(BundleFormatTest, DamagedFilesAreRefusedWithTheirReason) {
  const auto good = WriteBundle(TwoEntries());
  // The reason is a fragment of the expected message. It proves that the intended check refused
  // the file, and not an earlier one.
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* reason;
  } cases[] = {
      {"empty", [](auto& f) { f.clear(); }, "shorter than a bundle header"},
      {"truncated header", [](auto& f) { f.resize(20); }, "shorter than a bundle header"},
      {"truncated payload", [](auto& f) { f.pop_back(); }, "differs from the header's"},
      {"bytes appended", [](auto& f) { f.push_back(0); }, "differs from the header's"},
      {"magic", [](auto& f) { f[0] = 'X'; }, "not a bundle file"},
      {"version", [](auto& f) { Put32(f, 8, 2); }, "unsupported version 2"},
      {"flipped table byte", [](auto& f) { f[kBundleHeaderSize + 3] ^= 0x20; }, "table checksum mismatch"},
      {"table past the end", [](auto& f) { Put32(f, 16, 0x7fffffff); }, "table runs past the end"},
      {"entry count too large",
       [](auto& f) {
         // The count lies in the header, outside the checksummed table, so no Reseal is needed to
         // reach this check.
         Put32(f, 12, 0x40000000);
       },
       "entry count does not fit the table"},
      {"entry count one more",
       [](auto& f) {
         // Two records exist. A count of 3 is small enough to pass the size estimate, and reading
         // the third record then runs out of table.
         Put32(f, 12, 3);
       },
       "runs past the table"},
      {"entry count one less", [](auto& f) { Put32(f, 12, 1); }, "table holds more than its entries"},
      {"offset outside the file",
       [](auto& f) {
         // The first record's offset follows its path (2 + 21), name (2 + 1), kind and flags.
         f[kBundleHeaderSize + 2 + 21 + 2 + 1 + 2 + 7] = 0x70;
         // Without this the checksum mismatch would be reported first and the offset check would
         // not be reached.
         Reseal(f);
       },
       "lies outside the file"},
      {"unknown kind",
       [](auto& f) {
         // The kind is one byte, 26 bytes into the first record: a 2-byte length and 21 characters
         // of path, then a 2-byte length and 1 character of name.
         f[kBundleHeaderSize + 2 + 21 + 2 + 1] = 99;
         Reseal(f);
       },
       "unknown kind 99"},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps one kind of damage from leaking into the next.
    auto file = good;
    c.damage(file);
    try {
      ReadBundleTable(file);
      // Records the failure and lets the loop go on, so one accepted file does not hide the
      // results of later cases.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const BundleFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(BundleFormatTest, DuplicatePathsAreRefusedOnWriteAndOnRead) {
  auto entries = TwoEntries();
  // Only the path is made equal; the names stay "a" and "b", so the path alone decides what counts
  // as a duplicate.
  entries[1].path = entries[0].path;
  EXPECT_THROW(WriteBundle(entries), BundleFormatError);
  // Same-length path so the layout holds, then renamed in place to collide.
  auto file = WriteBundle({{"Assets/Res/x1", "x", AssetKind::kText, 0, Bytes("1")},
                           {"Assets/Res/x2", "x", AssetKind::kText, 0, Bytes("2")}});
  // The string runs on into the payloads, but the table comes first, so find gives the position of
  // the path in the table.
  const std::string table(file.begin() + kBundleHeaderSize, file.end());
  const std::size_t second = table.find("Assets/Res/x2");
  // The path has 13 characters, so index 12 is its final digit and x2 becomes x1. Resealing then
  // lets the reader get as far as the duplicate check.
  file[kBundleHeaderSize + second + 12] = '1';
  Reseal(file);
  try {
    ReadBundleTable(file);
    ADD_FAILURE() << "duplicate accepted";
  } catch (const BundleFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("duplicate entry 'Assets/Res/x1'"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace engine::assets
