// The fatal-signal path of the writer: nothing here allocates, locks with waiting or formats through the
// C library, since the signal may have come from inside any of them.
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "framework/log/rolling_file_appender.h"

namespace CorvaneFramework {
namespace {

// A line buffer on the stack, flushed to the descriptor when full.
class CrashWriter {
 public:
  explicit CrashWriter(int fd) : fd_(fd) {}
  ~CrashWriter() { Flush(); }

  void Put(const char* data, std::size_t length) {
    while (length > 0) {
      if (used_ == sizeof(buffer_)) Flush();
      std::size_t n = sizeof(buffer_) - used_;
      if (n > length) n = length;
      for (std::size_t i = 0; i < n; ++i) buffer_[used_ + i] = data[i];
      used_ += n;
      data += n;
      length -= n;
    }
  }
  void Put(const std::string& text) { Put(text.data(), text.size()); }
  void Number(long value, int width) {
    char digits[16];
    for (int i = width - 1; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    Put(digits, static_cast<std::size_t>(width));
  }
  void Flush() {
    std::size_t done = 0;
    while (done < used_) {
      const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    used_ = 0;
  }

 private:
  int fd_;
  char buffer_[4096];
  std::size_t used_ = 0;
};

// "yyyy-MM-dd hh:mm:ss,fff" from the real-time clock and a fixed offset, by arithmetic only.
void PutTime(CrashWriter& out, long utcOffset) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t local = static_cast<std::int64_t>(now.tv_sec) + utcOffset;
  std::int64_t days = local / 86400;
  std::int64_t secondOfDay = local % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  long hour = static_cast<long>(secondOfDay / 3600) % 12;
  if (hour == 0) hour = 12;
  out.Number(static_cast<long>(year), 4);
  out.Put("-", 1);
  out.Number(static_cast<long>(month), 2);
  out.Put("-", 1);
  out.Number(static_cast<long>(day), 2);
  out.Put(" ", 1);
  out.Number(hour, 2);
  out.Put(":", 1);
  out.Number(static_cast<long>(secondOfDay / 60 % 60), 2);
  out.Put(":", 1);
  out.Number(static_cast<long>(secondOfDay % 60), 2);
  out.Put(",", 1);
  out.Number(now.tv_nsec / 1000000, 3);
}

}  // namespace

void RollingFileAppender::WriteQueuedForCrash() noexcept {
  const int fd = crashFd_.load();
  if (fd < 0) return;
  // A thread that crashed while holding the lock must not hang its own last words.
  if (!lockObj.try_lock()) return;
  {
    CrashWriter out(fd);
    for (const LogData& record : waitList) {
      PutTime(out, utcOffset_);
      out.Put("#", 1);
      out.Put(record.Tag);
      out.Put("#", 1);
      out.Put(record.Log);
      out.Put("\n", 1);
      if (record.Track) {
        out.Put(*record.Track);
        out.Put("\n", 1);
      }
    }
  }
  // The list is left as it is: freeing memory is not safe here, and the process is ending.
  lockObj.unlock();
}

}  // namespace CorvaneFramework
