#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "framework/log/log_data.h"

namespace CorvaneFramework {

// "yyyy-MM-dd hh:mm:ss,fff" of a local time: "hh" is the 12-hour clock (01 to 12, no AM/PM marker).
std::string FormatLogTime(const std::tm& local, int milliseconds);

// The open "game.log" of the writer: created anew with the UTF-8 byte-order mark, written one batch at a
// time and, once a batch has taken it to the size limit, moved aside to a single backup file and started
// again. Used by one thread at a time; not locked.
class LogFile {
 public:
  // Name of the one older file kept at the size limit. Holds ".log" but not "game.log".
  static constexpr const char* kBackupFileName = "previous.log";

  // The system's write(2); a stand-in lets tests make the disk fill up, which cannot be done for real.
  using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t length);

  // What a write did: how many records of the batch are whole in the file, and the error that stopped
  // it (0 when all of them are).
  struct Outcome {
    std::size_t whole = 0;
    int error = 0;
    std::string reason;  // "write failed for '<file>': <error>" when error != 0
  };

  // Creates (or truncates) the file. Throws std::system_error when it cannot be opened.
  LogFile(std::string filePath, std::uintmax_t maxFileSize, WriteCall write = nullptr);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Writes every record as "{time}#{tag}#{log}" with the track on the following line(s), the bytes
  // handed to the file in one go. When the file takes only part of them, it is cut back to the end of
  // the last whole record, so a reader never sees half a record. A closed file is reopened for
  // appending first.
  Outcome Write(std::span<const LogData> batch);
  // Write, throwing std::system_error on a failure.
  void WriteBatch(const std::vector<LogData>& batch);
  void Close();

  // Non-empty once: the reason the last roll-over could not make the backup (the file then goes on
  // growing, and the next batch past the limit tries again). Taking it clears it.
  std::string TakeRollOverFailure();

  const std::string& filePath() const { return filePath_; }
  std::uintmax_t size() const { return size_; }
  int fd() const { return fd_; }

 private:
  // False with errno set when the file cannot be opened or (when truncated) its mark written.
  bool Open(bool truncate);
  // Bytes the file took before an error; sets errno on failure.
  bool WriteAll(const char* data, std::size_t length, std::size_t& written);
  void RollOver();
  // The time prefix "yyyy-MM-dd hh:mm:ss," is rebuilt only when the second changes.
  void AppendTime(std::chrono::system_clock::time_point now);

  std::string filePath_;
  std::uintmax_t maxFileSize_;
  WriteCall write_;
  int fd_ = -1;
  std::uintmax_t size_ = 0;
  std::string buffer_;
  std::vector<std::size_t> recordEnds_;  // offset in buffer_ just past each record
  std::time_t cachedSecond_ = -1;
  std::string cachedPrefix_;
  std::string rollOverFailure_;
  bool rollOverFailing_ = false;  // reported once per failing streak
};

}  // namespace CorvaneFramework
