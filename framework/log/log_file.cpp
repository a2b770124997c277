/*
 * Formats batches of log records into one buffer and writes them to a file descriptor, tracking
 * the size so the file can be moved to a backup at its limit. Write reopens a closed file, fills
 * buffer_ and recordEnds_ in step, hands the bytes to WriteAll and, on failure, uses the offsets
 * to drop a partly written record. Low-level errors travel in errno; Write turns them into an
 * Outcome and WriteBatch turns that into an exception.
 */
#include "framework/log/log_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace CorvaneFramework {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr std::size_t kBomSize = 3;

[[noreturn]] void ThrowErrno(int error, const char* operation, const std::string& path) {
  throw std::system_error(error, std::generic_category(), fmt::format("{} failed for '{}'", operation, path));
}

}  // namespace

std::string FormatLogTime(const std::tm& local, int milliseconds) {
  // Hours 0 and 12 both leave 0 here and are shown as 12; 13 becomes 01.
  int hour = local.tm_hour % 12;
  if (hour == 0) hour = 12;
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02},{:03}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, hour, local.tm_min, local.tm_sec, milliseconds);
}

LogFile::LogFile(std::string filePath, std::uintmax_t maxFileSize, WriteCall write)
    : filePath_(std::move(filePath)), maxFileSize_(maxFileSize), write_(write ? write : &::write) {
  if (!Open(/*truncate=*/true)) ThrowErrno(errno, fd_ < 0 ? "open" : "write", filePath_);
}

LogFile::~LogFile() {
  Close();
}

bool LogFile::Open(bool truncate) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
  fd_ = ::open(filePath_.c_str(), flags, 0644);
  if (fd_ < 0) return false;
  if (!truncate) {
    // With O_APPEND the offset starts at 0, so only seeking to the end tells size_ how much the
    // file already holds.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    size_ = end > 0 ? static_cast<std::uintmax_t>(end) : 0;
    return true;
  }
  size_ = 0;
  std::size_t written = 0;
  return WriteAll(kBom, kBomSize, written);
}

void LogFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool LogFile::WriteAll(const char* data, std::size_t length, std::size_t& written) {
  written = 0;
  while (written < length) {
    const ssize_t n = write_(fd_, data + written, length - written);
    if (n < 0) {
      // The signal came before any byte of this call was taken, so the same range is tried again.
      if (errno == EINTR) continue;
      // The bytes taken so far are in the file, so size_ counts them; Write corrects it after
      // cutting them off.
      size_ += written;
      return false;
    }
    if (n == 0) {  // a file that takes nothing and says nothing: treat it as full
      errno = ENOSPC;
      size_ += written;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  size_ += written;
  return true;
}

void LogFile::AppendTime(std::chrono::system_clock::time_point now) {
  const auto sinceEpoch = now.time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
  std::time_t second = static_cast<std::time_t>(millis / 1000);
  int fraction = static_cast<int>(millis % 1000);
  // Division rounds toward zero, so times before the epoch need a borrow: -1500 ms gives second -1
  // and fraction -500, which become -2 and 500.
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

LogFile::Outcome LogFile::Write(std::span<const LogData> batch) {
  Outcome outcome;
  if (fd_ < 0) Open(/*truncate=*/false);
  if (fd_ < 0) {
    outcome.error = errno;
    outcome.reason = fmt::format("open failed for '{}': {}", filePath_, std::strerror(outcome.error));
    return outcome;
  }
  buffer_.clear();
  recordEnds_.clear();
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
    recordEnds_.push_back(buffer_.size());
  }
  const std::uintmax_t before = size_;
  std::size_t written = 0;
  if (WriteAll(buffer_.data(), buffer_.size(), written)) {
    outcome.whole = batch.size();
  } else {
    outcome.error = errno;
    outcome.reason = fmt::format("write failed for '{}': {}", filePath_, std::strerror(outcome.error));
    // Cut a torn record back off: the file ends at the last record it took whole.
    std::size_t keep = 0;
    // With record ends 40 and 90 and 60 bytes written, whole becomes 1 and keep 40, so the last 20
    // bytes are cut.
    while (outcome.whole < recordEnds_.size() && recordEnds_[outcome.whole] <= written) {
      keep = recordEnds_[outcome.whole];
      ++outcome.whole;
    }
    if (keep < written) {
      // The cut is relative to the size before this batch, so earlier batches stay. ftruncate
      // leaves the offset alone, and without the seek a descriptor opened without O_APPEND would
      // leave a gap of zero bytes.
      if (::ftruncate(fd_, static_cast<off_t>(before + keep)) == 0) {
        size_ = before + keep;
        ::lseek(fd_, 0, SEEK_END);
      } else {
        // The file cannot even be cut back: reopen it next time so the write position is sound again.
        Close();
      }
    }
  }
  // A single huge batch must not keep its buffer for the rest of the run.
  if (buffer_.capacity() > (std::size_t{4} << 20)) std::string().swap(buffer_);
  if (recordEnds_.capacity() > 65536) std::vector<std::size_t>().swap(recordEnds_);
  // Checked only after the batch, so a batch is never split between two files and the file may
  // pass the limit by part of one.
  if (size_ >= maxFileSize_ && fd_ >= 0) RollOver();
  return outcome;
}

void LogFile::WriteBatch(const std::vector<LogData>& batch) {
  const Outcome outcome = Write(batch);
  if (outcome.error != 0) ThrowErrno(outcome.error, "write", filePath_);
}

void LogFile::RollOver() {
  const std::filesystem::path current(filePath_);
  const std::filesystem::path backup = current.parent_path() / kBackupFileName;
  // The open file is moved aside first: when that cannot be done, the records stay where they are and the
  // file goes on growing rather than being emptied.
  std::error_code error;
  // Replaces an older backup. The descriptor follows the renamed file, so it must be closed and
  // the path opened afresh before more records are written.
  std::filesystem::rename(current, backup, error);
  if (error) {
    if (!rollOverFailing_) {
      rollOverFailure_ = fmt::format("log roll-over failed for '{}': {}; writing on to '{}'", backup.string(),
                                     error.message(), filePath_);
    }
    rollOverFailing_ = true;
    return;
  }
  rollOverFailing_ = false;
  Close();
  Open(/*truncate=*/true);
}

std::string LogFile::TakeRollOverFailure() {
  return std::exchange(rollOverFailure_, {});
}

}  // namespace CorvaneFramework
