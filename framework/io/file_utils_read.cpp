#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "framework/io/file_utils.h"
#include "framework/io/file_utils_private.h"
#include "framework/io/text_decoding.h"

namespace CorvaneFramework {

using namespace file_utils_detail;

namespace {

constexpr std::size_t kChunk = 2048;

std::runtime_error ReadFailure(const char* operation, const std::string& path, const std::string& reason) {
  return std::runtime_error(std::string(operation) + " failed for '" + path + "': " + reason);
}

// Empty lines carry no bytes at all and are neither returned nor counted; a line of only CR still counts.
void TakeLine(std::vector<std::string>& out, const std::uint8_t* begin, const std::uint8_t* end) {
  if (begin == end) return;
  auto isBreak = [](std::uint8_t c) { return c == '\r' || c == '\n'; };
  while (begin != end && isBreak(*begin)) ++begin;
  while (end != begin && isBreak(*(end - 1))) --end;
  out.emplace_back(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

// Opened read-only without any lock, so a log file that is being written can be read at the same time.
std::ifstream OpenShared(const char* operation, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReadFailure(operation, path, "cannot open");
  return in;
}

void ReadAt(std::ifstream& in, const char* operation, const std::string& path, std::uint64_t offset,
            std::uint8_t* into, std::size_t count) {
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
  if (static_cast<std::size_t>(in.gcount()) != count) throw ReadFailure(operation, path, "short read");
}

}  // namespace

namespace file_utils_detail {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in = OpenShared("read", path);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw ReadFailure("read", path, "cannot tell the size");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!bytes.empty()) ReadAt(in, "read", path, 0, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace file_utils_detail

std::optional<std::string> FileUtils::ReadAllText(const std::string& fileName, bool noMd5) {
  auto path = GetFilePath(fileName, noMd5, false);
  if (!path) return std::nullopt;
  return ReadWholeText(*path);
}

std::optional<std::vector<std::uint8_t>> FileUtils::ReadAllBytes(const std::string& fileName, bool noMd5) {
  auto path = GetFilePath(fileName, noMd5, false);
  if (!path) return std::nullopt;
  return ReadWholeBytes(*path);
}

std::optional<std::string> FileUtils::ReadLuaFileText(const std::string& fileName) {
  auto path = GetLuaFilePath(fileName, false);
  if (!path) return std::nullopt;
  return ReadWholeText(*path);
}

std::optional<std::vector<std::uint8_t>> FileUtils::ReadLuaFileBytes(const std::string& fileName) {
  auto path = GetLuaFilePath(fileName, false);
  if (!path) return std::nullopt;
  return ReadWholeBytes(*path);
}

// On android a host that found the file but then answers null has nothing to give: the read yields null,
// as a missing file does. On the file system a file that vanished after its lookup is an error.
std::optional<std::string> FileUtils::ReadWholeText(const std::string& path) {
  if (IsAndroid()) return HostGetFileText(path);
  return DecodeTextBytes(ReadFileBytes(path));
}

std::optional<std::vector<std::uint8_t>> FileUtils::ReadWholeBytes(const std::string& path) {
  if (IsAndroid()) return HostGetFileContent(path);
  return ReadFileBytes(path);
}

std::vector<std::uint8_t> FileUtils::getFileContent(const std::string& path) {
  auto bytes = ReadWholeBytes(path);
  if (!bytes) throw ReadFailure("getFileContent", path, "the host activity has no such file");
  return std::move(*bytes);
}

std::optional<std::vector<std::string>> FileUtils::TailRead(const std::string& fileName, int lines,
                                                            bool noMd5) {
  auto path = GetFilePath(fileName, noMd5, false);
  if (!path) return std::nullopt;
  std::ifstream in = OpenShared("TailRead", *path);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw ReadFailure("TailRead", *path, "cannot tell the size");

  std::vector<std::string> result;
  // The unconsumed bytes in file order; `start` is the file offset of buffer[0].
  std::vector<std::uint8_t> buffer;
  std::uint64_t start = static_cast<std::uint64_t>(size);
  while (static_cast<int>(result.size()) < lines) {
    auto lastLf = std::find(buffer.rbegin(), buffer.rend(), std::uint8_t{'\n'});
    if (lastLf != buffer.rend()) {
      const std::size_t lf = buffer.size() - 1 - static_cast<std::size_t>(lastLf - buffer.rbegin());
      TakeLine(result, buffer.data() + lf + 1, buffer.data() + buffer.size());
      buffer.resize(lf);
      continue;
    }
    if (start == 0) {
      TakeLine(result, buffer.data(), buffer.data() + buffer.size());
      break;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, start));
    start -= count;
    buffer.insert(buffer.begin(), count, 0);
    ReadAt(in, "TailRead", *path, start, buffer.data(), count);
  }
  return result;
}

std::optional<std::vector<std::string>> FileUtils::HeadRead(const std::string& fileName, int lines,
                                                            bool noMd5) {
  auto path = GetFilePath(fileName, noMd5, false);
  if (!path) return std::nullopt;
  std::ifstream in = OpenShared("HeadRead", *path);

  std::vector<std::string> result;
  std::vector<std::uint8_t> buffer;
  std::size_t head = 0;     // first unconsumed byte of buffer
  std::size_t scanned = 0;  // bytes from head already known to hold no LF
  bool atEnd = false;
  while (static_cast<int>(result.size()) < lines) {
    auto from = buffer.begin() + static_cast<std::ptrdiff_t>(head + scanned);
    auto lf = std::find(from, buffer.end(), std::uint8_t{'\n'});
    if (lf != buffer.end()) {
      const std::size_t at = static_cast<std::size_t>(lf - buffer.begin());
      TakeLine(result, buffer.data() + head, buffer.data() + at);
      head = at + 1;
      scanned = 0;
      continue;
    }
    scanned = buffer.size() - head;
    if (atEnd) {
      TakeLine(result, buffer.data() + head, buffer.data() + buffer.size());
      break;
    }
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
    const std::size_t old = buffer.size();
    buffer.resize(old + kChunk);
    in.read(reinterpret_cast<char*>(buffer.data() + old), kChunk);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    buffer.resize(old + got);
    if (in.bad()) throw ReadFailure("HeadRead", *path, "read error");
    if (got < kChunk) atEnd = true;
  }
  return result;
}

}  // namespace CorvaneFramework
