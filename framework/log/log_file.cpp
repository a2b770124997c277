#include "framework/log/log_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace CorvaneFramework {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr std::size_t kBomSize = 3;

[[noreturn]] void ThrowErrno(const char* operation, const std::string& path) {
  const int error = errno;
  throw std::system_error(error, std::generic_category(), fmt::format("{} failed for '{}'", operation, path));
}

}  // namespace

std::string FormatLogTime(const std::tm& local, int milliseconds) {
  int hour = local.tm_hour % 12;
  if (hour == 0) hour = 12;
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02},{:03}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, hour, local.tm_min, local.tm_sec, milliseconds);
}

LogFile::LogFile(std::string filePath, std::uintmax_t maxFileSize)
    : filePath_(std::move(filePath)), maxFileSize_(maxFileSize) {
  Open();
}

LogFile::~LogFile() {
  Close();
}

void LogFile::Open() {
  fd_ = ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) ThrowErrno("open", filePath_);
  size_ = 0;
  WriteAll(kBom, kBomSize);
}

void LogFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void LogFile::WriteAll(const char* data, std::size_t length) {
  if (fd_ < 0) {
    errno = EBADF;
    ThrowErrno("write", filePath_);
  }
  while (length > 0) {
    const ssize_t written = ::write(fd_, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write", filePath_);
    }
    data += written;
    length -= static_cast<std::size_t>(written);
    size_ += static_cast<std::uintmax_t>(written);
  }
}

void LogFile::AppendTime(std::chrono::system_clock::time_point now) {
  const auto sinceEpoch = now.time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
  std::time_t second = static_cast<std::time_t>(millis / 1000);
  int fraction = static_cast<int>(millis % 1000);
  if (fraction < 0) {
    fraction += 1000;
    --second;
  }
  if (second != cachedSecond_) {
    std::tm local{};
    localtime_r(&second, &local);
    cachedPrefix_ = FormatLogTime(local, 0);
    cachedPrefix_.resize(cachedPrefix_.size() - 3);  // keeps "...,"
    cachedSecond_ = second;
  }
  buffer_.append(cachedPrefix_);
  const char digits[3] = {static_cast<char>('0' + fraction / 100),
                          static_cast<char>('0' + fraction / 10 % 10),
                          static_cast<char>('0' + fraction % 10)};
  buffer_.append(digits, 3);
}

void LogFile::WriteBatch(const std::vector<LogData>& batch) {
  buffer_.clear();
  for (const LogData& record : batch) {
    AppendTime(std::chrono::system_clock::now());
    buffer_.push_back('#');
    buffer_.append(record.Tag);
    buffer_.push_back('#');
    buffer_.append(record.Log);
    buffer_.push_back('\n');
    if (record.Track) {
      buffer_.append(*record.Track);
      buffer_.push_back('\n');
    }
  }
  WriteAll(buffer_.data(), buffer_.size());
  // A single huge batch must not keep its buffer for the rest of the run.
  if (buffer_.capacity() > (std::size_t{4} << 20)) std::string().swap(buffer_);
  if (size_ >= maxFileSize_) RollOver();
}

void LogFile::RollOver() {
  Close();
  const std::filesystem::path current(filePath_);
  std::error_code ignored;
  std::filesystem::rename(current, current.parent_path() / kBackupFileName, ignored);
  Open();
}

}  // namespace CorvaneFramework
