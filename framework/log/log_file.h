#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "framework/log/log_data.h"

namespace CorvaneFramework {

// "yyyy-MM-dd hh:mm:ss,fff" of a local time: "hh" is the 12-hour clock (01 to 12, no AM/PM marker).
std::string FormatLogTime(const std::tm& local, int milliseconds);

// The open "game.log" of the writer thread: created anew with the UTF-8 byte-order mark, written one
// batch at a time and, once a batch has taken it to the size limit, moved aside to a single backup
// file and started again. Used by one thread at a time; not locked.
class LogFile {
 public:
  // Name of the one older file kept at the size limit. Holds ".log" but not "game.log".
  static constexpr const char* kBackupFileName = "previous.log";

  // Creates (or truncates) the file. Throws std::system_error when it cannot be opened.
  LogFile(std::string filePath, std::uintmax_t maxFileSize);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Writes every record as "{time}#{tag}#{log}" with the track on the following line(s), then hands the
  // bytes to the file in one go. Throws std::system_error on a write failure (nothing is retried).
  void WriteBatch(const std::vector<LogData>& batch);
  void Close();

  const std::string& filePath() const { return filePath_; }
  std::uintmax_t size() const { return size_; }

 private:
  void Open();
  void WriteAll(const char* data, std::size_t length);
  void RollOver();
  // The time prefix "yyyy-MM-dd hh:mm:ss," is rebuilt only when the second changes.
  void AppendTime(std::chrono::system_clock::time_point now);

  std::string filePath_;
  std::uintmax_t maxFileSize_;
  int fd_ = -1;
  std::uintmax_t size_ = 0;
  std::string buffer_;
  std::time_t cachedSecond_ = -1;
  std::string cachedPrefix_;
};

}  // namespace CorvaneFramework
