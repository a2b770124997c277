#include "tools/pack/scripts/bytecode_canonical.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::pack {
namespace {

// Layout constants of the LuaJIT 2.1 dump format.
constexpr unsigned char kHead[] = {0x1b, 'L', 'J'};
constexpr unsigned char kVersion = 2;
constexpr unsigned kFlagStrip = 0x02;
enum KgcType : uint32_t {
  kKgcChild = 0,
  kKgcTab = 1,
  kKgcI64 = 2,
  kKgcU64 = 3,
  kKgcComplex = 4,
  kKgcStr = 5
};
enum KtabType : uint32_t { kKtabInt = 3, kKtabNum = 4, kKtabStr = 5 };

class Reader {
 public:
  Reader(std::string_view bytes, size_t pos, size_t end) : bytes_(bytes), pos_(pos), end_(end) {}

  size_t pos() const { return pos_; }

  uint32_t Uleb() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const uint8_t b = Byte();
      value |= static_cast<uint32_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return value;
    }
    throw std::runtime_error("bytecode: overlong number");
  }

  uint8_t Byte() {
    Need(1);
    return static_cast<uint8_t>(bytes_[pos_++]);
  }

  void Skip(size_t n) {
    Need(n);
    pos_ += n;
  }

 private:
  void Need(size_t n) const {
    if (end_ - pos_ < n) throw std::runtime_error("bytecode: truncated dump");
  }

  std::string_view bytes_;
  size_t pos_;
  size_t end_;
};

// Skips one key or value of a constant table.
void SkipTableItem(Reader& r) {
  const uint32_t tp = r.Uleb();
  if (tp >= kKtabStr) {
    r.Skip(tp - kKtabStr);
  } else if (tp == kKtabInt) {
    r.Uleb();
  } else if (tp == kKtabNum) {
    r.Uleb();
    r.Uleb();
  }
}

// Sorts the hash entries of the constant table that starts at the reader's position, in place.
void CanonicalizeTable(std::string& dump, Reader& r) {
  const uint32_t narray = r.Uleb();
  const uint32_t nhash = r.Uleb();
  for (uint32_t i = 0; i < narray; ++i) SkipTableItem(r);
  const size_t hashStart = r.pos();
  std::vector<std::pair<std::string_view, std::string_view>> entries;  // encoded key, encoded pair
  entries.reserve(nhash);
  const std::string_view all(dump);
  for (uint32_t i = 0; i < nhash; ++i) {
    const size_t keyStart = r.pos();
    SkipTableItem(r);
    const size_t valueStart = r.pos();
    SkipTableItem(r);
    entries.emplace_back(all.substr(keyStart, valueStart - keyStart),
                         all.substr(keyStart, r.pos() - keyStart));
  }
  // Keys of one table are distinct, so ordering by their encoding is total.
  std::sort(entries.begin(), entries.end());
  std::string sorted;
  sorted.reserve(r.pos() - hashStart);
  for (const auto& entry : entries) sorted.append(entry.second);
  dump.replace(hashStart, sorted.size(), sorted);
}

void CanonicalizeConstants(std::string& dump, Reader& r, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t tp = r.Uleb();
    if (tp >= kKgcStr) {
      r.Skip(tp - kKgcStr);
    } else if (tp == kKgcTab) {
      CanonicalizeTable(dump, r);
    } else if (tp == kKgcI64 || tp == kKgcU64) {
      r.Uleb();
      r.Uleb();
    } else if (tp == kKgcComplex) {
      for (int j = 0; j < 4; ++j) r.Uleb();
    }
  }
}

void CanonicalizePrototype(std::string& dump, size_t start, size_t end, bool stripped) {
  Reader r(dump, start, end);
  r.Skip(3);  // flags, parameter count, frame size
  const uint32_t upvalues = r.Byte();
  const uint32_t gcConstants = r.Uleb();
  r.Uleb();  // numeric constants: copied unchanged, they follow the GC constants
  const uint32_t instructions = r.Uleb();
  if (!stripped) {
    if (r.Uleb() != 0) {  // size of the debug information
      r.Uleb();           // first line
      r.Uleb();           // line count
    }
  }
  r.Skip(static_cast<size_t>(instructions) * 4 + static_cast<size_t>(upvalues) * 2);
  CanonicalizeConstants(dump, r, gcConstants);
}

}  // namespace

void CanonicalizeBytecode(std::string& dump) {
  if (dump.size() < 4 ||
      !std::equal(std::begin(kHead), std::end(kHead), dump.begin(),
                  [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); })) {
    throw std::runtime_error("bytecode: not a LuaJIT dump");
  }
  // Another layout would be misread rather than refused, so only the version this reader knows passes.
  if (static_cast<unsigned char>(dump[3]) != kVersion)
    throw std::runtime_error("bytecode: unsupported version");
  Reader r(dump, 4, dump.size());
  const uint32_t flags = r.Uleb();
  const bool stripped = (flags & kFlagStrip) != 0;
  if (!stripped) r.Skip(r.Uleb());  // chunk name
  for (;;) {
    const uint32_t length = r.Uleb();
    if (length == 0) break;
    const size_t start = r.pos();
    r.Skip(length);
    CanonicalizePrototype(dump, start, start + length, stripped);
  }
  if (r.pos() != dump.size()) throw std::runtime_error("bytecode: bytes after the end of the dump");
}

}  // namespace corvane::pack
