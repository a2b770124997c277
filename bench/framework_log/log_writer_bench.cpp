// Records per second through the logger and its game.log writer with several producer threads, measured
// until every record is on disk, beside the same lines written raw through one buffered stream from one
// thread (the physical limit, of which the writer's share is printed), and beside spdlog's asynchronous file logger writing the same lines.
//   bench_framework_log [records] [threads]
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "framework/log/log.h"
#include "framework/log/log_file.h"
#include "framework/log/rolling_file_appender.h"

#ifdef CORVANE_BENCH_SPDLOG
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Timings and line count of one run. Both durations start from the same instant, so the total
// includes the producers' part. The line count is read back from the finished file, and Print
// compares it with the requested records.
struct Result {
  double producersSeconds = 0;  // until every producer returned
  double totalSeconds = 0;      // until every record was on disk
  std::size_t lines = 0;
};

// Counts newline bytes in 1 MiB chunks. The last, short read puts the stream in a failed state but
// still reports its bytes through gcount, so they are counted before the loop ends. A file that
// can't be opened gives 0.
std::size_t CountLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::size_t lines = 0;
  std::vector<char> chunk(1 << 20);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    for (std::streamsize i = 0; i < in.gcount(); ++i) lines += chunk[static_cast<std::size_t>(i)] == '\n';
  }
  return lines;
}

// Runs produce(t, i) from all threads at once, so it must be callable concurrently. The integer
// division gives each thread an equal share: 1000000 records over 4 threads is 250000 each. The
// counts match exactly when threads divides records.
template <class Produce, class Finish>
Result Measure(int threads, int records, Produce produce, Finish finish) {
  Result result;
  const auto start = Clock::now();
  std::vector<std::thread> producers;
  const int perThread = records / threads;
  for (int t = 0; t < threads; ++t) {
    // The thread number is copied because the loop changes it; the rest is held by reference,
    // which the joins below keep valid.
    producers.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) produce(t, i);
    });
  }
  for (auto& producer : producers) producer.join();
  result.producersSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Runs after the joins, so no producer is still logging when the log is closed.
  finish();
  result.totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

Result RunLog(const std::filesystem::path& dir, int threads, int records) {
  using CorvaneFramework::Log;
  using CorvaneFramework::RollingFileAppender;
  // Receives the thread started by the hook below, so it can be joined here before the file is
  // read.
  std::vector<std::thread> writer;
  RollingFileAppender::Options options;
  options.logRootPath = (dir / "framework").string();
  // One file for the whole run, so that counting its lines checks every record.
  options.maxFileSize = std::uintmax_t{1} << 40;
  options.startThread = [&writer](RollingFileAppender& appender) {
    // The shared pointer captured by the thread keeps the appender alive until Run returns.
    auto self = std::static_pointer_cast<RollingFileAppender>(appender.shared_from_this());
    writer.emplace_back([self] { self->Run(); });
    return true;
  };
  auto appender = RollingFileAppender::Create(std::move(options));
  Log::Instance().SetLogAppender(appender);
  Result result = Measure(
      threads, records, [](int t, int i) { Log::infoFormat("record {0} from thread {1}", i, t); },
      [&] { appender->Close(); });
  // Joined outside the timed span, and before counting, so the writer has ended when the file is
  // read.
  for (auto& thread : writer) thread.join();
  result.lines = CountLines(dir / "framework" / "game.log");
  return result;
}

// The physical limit: the same lines, formatted and written through one buffered stream from one thread,
// with nothing between the caller and the file.
Result RunRaw(const std::filesystem::path& dir, int threads, int records) {
  const auto path = dir / "raw.log";
  Result result;
  const auto start = Clock::now();
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  // The UTF-8 byte order mark; it holds no newline and leaves the line count unchanged.
  std::fwrite("\xEF\xBB\xBF", 1, 3, file);
  const int perThread = records / threads;
  fmt::memory_buffer line;
  // No current time equals -1, so the first record always builds the prefix.
  std::time_t cachedSecond = -1;
  std::string prefix;
  for (int t = 0; t < threads; ++t) {
    for (int i = 0; i < perThread; ++i) {
      const auto now = std::chrono::system_clock::now();
      const auto millis =
          std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
      const std::time_t second = static_cast<std::time_t>(millis / 1000);
      if (second != cachedSecond) {
        std::tm local{};
        localtime_r(&second, &local);
        prefix = CorvaneFramework::FormatLogTime(local, 0);
        // Drops the three millisecond digits, leaving a prefix reusable for the whole second. At
        // 1700000005042 ms the second is 1700000005 and each line appends its own remainder, here
        // 042.
        prefix.resize(prefix.size() - 3);
        cachedSecond = second;
      }
      // Clearing keeps the buffer's capacity, so later lines need no new allocation.
      line.clear();
      fmt::format_to(std::back_inserter(line), "{}{:03}#INFO#record {} from thread {}\n", prefix,
                     static_cast<int>(millis % 1000), i, t);
      std::fwrite(line.data(), 1, line.size(), file);
    }
  }
  result.producersSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Closing flushes what stdio still buffers, so it belongs in the total.
  std::fclose(file);
  result.totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.lines = CountLines(path);
  return result;
}

#ifdef CORVANE_BENCH_SPDLOG
// The queue size is part of the file name, so the two runs write separate files. The async
// factory's default policy makes producers wait when the queue is full instead of dropping
// records.
Result RunSpdlog(const std::filesystem::path& dir, int threads, int records, std::size_t queue) {
  const auto path = dir / ("spdlog-" + std::to_string(queue) + ".log");
  spdlog::init_thread_pool(queue, 1);
  auto logger = spdlog::basic_logger_mt<spdlog::async_factory>("bench", path.string(), true);
  logger->set_pattern("%Y-%m-%d %I:%M:%S,%e#%l#%v");
  Result result = Measure(
      threads, records, [&](int t, int i) { logger->info("record {} from thread {}", i, t); },
      [&] {
        logger->flush();
        logger.reset();
        // Also clears the registry, which lets the next run register "bench" again.
        spdlog::shutdown();  // joins the pool once its queue is empty
      });
  result.lines = CountLines(path);
  return result;
}
#endif

// The rate divides the requested records by the total time: 1000000 in 0.5 s prints 2000000.
void Print(const char* name, const Result& r, int records) {
  std::printf("%-34s %10.0f records/s  (producers done %.3f s, all on disk %.3f s, %zu/%d lines)%s\n", name,
              records / r.totalSeconds, r.producersSeconds, r.totalSeconds, r.lines, records,
              r.lines == static_cast<std::size_t>(records) ? "" : "  MISSING RECORDS");
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
  const auto dir = std::filesystem::temp_directory_path() / "corvane_bench_log";
  // Lines left by an interrupted run must not enter the counts.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  engine::EngineConfig config;
  config.paths = {dir / "data", dir / "data", dir / "persistent"};
  config.persistentSettings = false;
  engine::Engine engine(config);

  std::printf("%d records from %d producer threads\n", records, threads);
  const Result framework = RunLog(dir, threads, records);
  Print("Log + RollingFileAppender", framework, records);
  const Result raw = RunRaw(dir, threads, records);
  Print("raw buffered writes, one thread", raw, records);
  // Both runs handle the same records, so the inverse ratio of times is the ratio of rates: 0.4 s
  // raw against 0.5 s gives 80%.
  std::printf("writer's share of the raw limit: %.0f%%\n", 100.0 * raw.totalSeconds / framework.totalSeconds);
#ifdef CORVANE_BENCH_SPDLOG
  Print("spdlog async file (queue 8192)", RunSpdlog(dir, threads, records, 8192), records);
  // 1048576 slots hold the default million records at once, so producers need not wait for room.
  Print("spdlog async file (queue 1M)", RunSpdlog(dir, threads, records, 1 << 20), records);
#else
  std::printf("spdlog not found: comparison skipped\n");
#endif
  std::filesystem::remove_all(dir);
  return 0;
}
