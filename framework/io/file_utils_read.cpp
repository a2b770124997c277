#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

namespace {

std::int64_t ChangeTime(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

// Reads the whole of an open file and closes it.
std::vector<std::uint8_t> ReadOpenFile(int fd, const struct stat& info, const std::string& path) {
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ReadFailure("read", path, "short read");
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

// Opens a file and tells its size; throws when either fails.
int OpenSized(const std::string& path, struct stat& info) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ReadFailure("read", path, "cannot open");
  if (::fstat(fd, &info) != 0 || info.st_size < 0) {
    ::close(fd);
    throw ReadFailure("read", path, "cannot tell the size");
  }
  return fd;
}

}  // namespace

// Plain descriptor reads: a boot reads thousands of small scripts, and a stream costs more to set up
// than the read itself.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  struct stat info {};
  const int fd = OpenSized(path, info);
  return ReadOpenFile(fd, info, path);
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
  std::string foundAt;
  return ReadLuaFileBytesAt(fileName, foundAt);
}

std::optional<std::vector<std::uint8_t>> FileUtils::ReadLuaFileBytesAt(const std::string& fileName,
                                                                       std::string& foundAt,
                                                                       std::int64_t* changedAt) {
  if (changedAt) *changedAt = 0;
  if (IsAndroid()) {
    auto path = GetLuaFilePath(fileName, false);
    if (!path) return std::nullopt;
    foundAt = *path;
    return ReadWholeBytes(*path);
  }
  auto readAt = [&](int fd, const struct stat& info) {
    if (changedAt) *changedAt = ChangeTime(info);
    return ReadOpenFile(fd, info, foundAt);
  };
  if (auto hit = LUA_FILE_PATH_CACHE.find(fileName); hit != LUA_FILE_PATH_CACHE.end()) {
    foundAt = hit->second;
    struct stat info {};
    const int fd = OpenSized(foundAt, info);
    return readAt(fd, info);
  }
  // The same search as GetLuaFilePath, with opening a candidate as its existence test: a boot resolves
  // every script once, and a probe before the open doubles the system calls of each.
  const std::string name = LuaLookupName(fileName, false);
  for (const std::string& dir : luaSearchPaths) {
    std::string path = JoinPath(dir, name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat info {};
      if (::fstat(fd, &info) == 0 && info.st_size >= 0) {
        if (S_ISDIR(info.st_mode)) {
          ::close(fd);
          continue;
        }
        LUA_FILE_PATH_CACHE.emplace(fileName, path);
        foundAt = std::move(path);
        return readAt(fd, info);
      }
      ::close(fd);
    } else if (errno == ENOENT || errno == ENOTDIR) {
      continue;
    }
    // Anything else (no permission, a failed size) is for the probe to judge, with its own error record;
    // a file it reports that cannot be read then fails the read, as after any lookup.
    if (IsFileExists(path)) {
      LUA_FILE_PATH_CACHE.emplace(fileName, path);
      foundAt = std::move(path);
      struct stat info {};
      const int fd = OpenSized(foundAt, info);
      return readAt(fd, info);
    }
  }
  WarnNotFound(fileName, name);
  return std::nullopt;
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
  // The unconsumed bytes, in file order, live in store[front, end) and grow towards the front; the free
  // room before them doubles as needed, and only the newest chunk is searched for a line break, so a very
  // long line costs linear time. store[freeFrom, end) is known to hold no LF.
  std::vector<std::uint8_t> store;
  std::size_t front = 0, end = 0, freeFrom = 0;
  std::uint64_t start = static_cast<std::uint64_t>(size);  // file offset of store[front]
  while (static_cast<int>(result.size()) < lines) {
    const std::uint8_t* base = store.data();
    const std::uint8_t* lf = nullptr;
    for (std::size_t i = freeFrom; i > front; --i) {
      if (base[i - 1] == '\n') {
        lf = base + i - 1;
        break;
      }
    }
    if (lf != nullptr) {
      TakeLine(result, lf + 1, base + end);
      end = freeFrom = static_cast<std::size_t>(lf - base);
      continue;
    }
    freeFrom = front;
    if (start == 0) {
      TakeLine(result, base + front, base + end);
      break;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, start));
    if (front < count) {
      const std::size_t used = end - front;
      std::vector<std::uint8_t> grown(used + count + std::max(used, kChunk));
      const std::size_t newFront = grown.size() - used;
      std::copy(store.begin() + static_cast<std::ptrdiff_t>(front),
                store.begin() + static_cast<std::ptrdiff_t>(end),
                grown.begin() + static_cast<std::ptrdiff_t>(newFront));
      freeFrom = freeFrom - front + newFront;
      end = newFront + used;
      front = newFront;
      store.swap(grown);
    }
    front -= count;
    start -= count;
    ReadAt(in, "TailRead", *path, start, store.data() + front, count);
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
