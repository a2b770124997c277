// The wire layer's hot paths: encoding a request and decoding a response with warm pools (time and heap
// allocations per frame), buffer pool allocate/release pairs from one and four threads, and inflating a
// 64 KiB zlib stream through a response against a bare uncompress() of the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/support/counting_allocator.h"
#include "bench/support/quiet_log.h"
#include "framework/log/log.h"
#include "framework/network/socket/byte_buf.h"
#include "framework/network/socket/byte_buf_pool.h"
#include "framework/network/socket/cluster_request.h"
#include "framework/network/socket/cluster_response.h"
#include "framework/network/socket/shared_byte_buf_pool.h"

namespace {

using namespace CorvaneFramework;
using namespace CorvaneFramework::Network;

// Exactly 200 bytes: the opening text has 22 characters, grows by 2 to 198, is resized to 199 and
// gets the closing brace.
const std::string kContent200 = [] {
  std::string text = "{\"uid\":10001,\"items\":[";
  while (text.size() < 198) text += "7,";
  text.resize(199);
  return text + "}";
}();

// Allocations per iteration over the timed loop, as a benchmark counter.
class AllocationCounter {
 public:
  // Takes the starting count on construction, so an instance must be created after the warm-up and
  // directly before the timed loop.
  AllocationCounter() : m_start(corvane_bench::Allocations()) {}
  // Must be called after the loop, when the iteration count is final. An iteration that handles
  // several frames passes their number: 1000 iterations of 16 frames divide the allocations by
  // 16000.
  void Report(benchmark::State& state, int framesPerIteration = 1) const {
    const double frames = static_cast<double>(state.iterations()) * framesPerIteration;
    state.counters["allocs/frame"] = static_cast<double>(corvane_bench::Allocations() - m_start) / frames;
    // An inverted rate is elapsed time divided by frames, so the counter shows time per frame.
    state.counters["ns/frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }

 private:
  uint64_t m_start;
};

void BM_EncodeClusterRequest(benchmark::State& state) {
  Cluster::Request request;
  for (int i = 0; i < 16; ++i) {  // warm the pool and the request's own storage
    request.Initialize(2, 7, "login", kContent200);
    request.Reset();
  }
  AllocationCounter allocations;
  for (auto _ : state) {
    corvane_bench::CountedScope counted;
    request.Initialize(2, 7, "login", kContent200);
    // The frame is read before Reset, and handing its address to the library keeps the compiler
    // from dropping the encoding as unused.
    benchmark::DoNotOptimize(request.Frame().data());
    request.Reset();
  }
  allocations.Report(state);
}
BENCHMARK(BM_EncodeClusterRequest);

void BM_DecodeClusterResponse(benchmark::State& state) {
  // A receive buffer holding 16 frames back to back, cut as the connection does.
  auto receive = std::make_shared<ByteBuf>(0, ByteBuf::kMaxCapacity);
  std::string slot = "login";
  // The slot field has a fixed width of 32 bytes, with the name padded by zeros.
  slot.resize(32, '\0');
  for (int i = 0; i < 16; ++i) {
    // The length covers what follows it: 1 type byte, 32 slot bytes, 4 id bytes and 200 content
    // bytes make 237. With its own 4 bytes, each frame takes 241 in the buffer.
    receive->WriteInt(static_cast<int32_t>(37 + kContent200.size()));
    receive->WriteByte(1);
    receive->WriteBytes(std::span(reinterpret_cast<const uint8_t*>(slot.data()), slot.size()));
    receive->WriteInt(i + 1);
    receive->WriteBytes(std::span(reinterpret_cast<const uint8_t*>(kContent200.data()), kContent200.size()));
  }
  Cluster::Response response;
  // Rewinding the reader replays the same 16 frames without writing them again. Nothing else here
  // skips a body, so Initialize has to leave the reader at the next length field. The loop ends
  // when no more than a bare length could remain.
  auto cutAll = [&] {
    receive->ReaderIndex = 0;
    while (receive->ReadableBytes() > 4) {
      const int32_t length = receive->ReadInt();
      response.Initialize(*receive, length);
      benchmark::DoNotOptimize(response.RequestId());
      response.Reset();
    }
  };
  // One untimed pass lets the response and its pool make their first allocations before the count
  // starts.
  cutAll();
  AllocationCounter allocations;
  for (auto _ : state) {
    corvane_bench::CountedScope counted;
    cutAll();
  }
  allocations.Report(state, 16);
}
BENCHMARK(BM_DecodeClusterResponse);

// The static is built once, even when several threads arrive together, so all benchmark threads
// contend for the same pool.
ByteBufPool& SharedBenchPool() {
  static ByteBufPool pool([] { return std::make_shared<ByteBuf>(4096, ByteBuf::kMaxCapacity); }, 8, 64);
  return pool;
}

// Every thread runs this whole function with its own state. Each buffer goes back before the next
// is taken, so a thread holds one at a time. The library adds up the items of all threads.
void BM_ByteBufPoolPair(benchmark::State& state) {
  ByteBufPool& pool = SharedBenchPool();
  for (auto _ : state) {
    ByteBufPtr buffer = pool.Allocate();
    benchmark::DoNotOptimize(buffer.get());
    buffer->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ByteBufPoolPair)->Threads(1)->Threads(4)->UseRealTime();

// About 64 KiB of compressed stream: pseudo-random hexadecimal records compress roughly two to one.
struct Stream {
  std::vector<uint8_t> plain;
  std::vector<uint8_t> compressed;
};

// Built on first use and then shared, so both inflate benchmarks read identical bytes. The fixed
// seed repeats the same records in every run.
const Stream& Stream64K() {
  static const Stream stream = [] {
    Stream s;
    std::mt19937 random(7);
    while (true) {
      const std::string record = "{\"id\":" + std::to_string(random() % 100000) + ",\"k\":\"" +
                                 std::to_string(random()) + std::to_string(random()) + "\"},";
      s.plain.insert(s.plain.end(), record.begin(), record.end());
      // Compressing from the start after each record would be slow, so it is tried only when an
      // append reaches or crosses a multiple of 4096. A 40-byte record taking the size from 4080
      // to 4120 leaves a remainder of 24, below 40, and triggers it.
      if (s.plain.size() % 4096 < record.size()) {
        // On input, size is the room available, and compressBound gives the worst case. compress2
        // replaces it with the real length, to which the vector is then cut.
        uLongf size = compressBound(s.plain.size());
        s.compressed.resize(size);
        compress2(s.compressed.data(), &size, s.plain.data(), s.plain.size(), Z_DEFAULT_COMPRESSION);
        s.compressed.resize(size);
        if (size >= 64 * 1024) return s;
      }
    }
  }();
  return stream;
}

void BM_UnCompressResponse64K(benchmark::State& state) {
  const Stream& stream = Stream64K();
  auto receive = std::make_shared<ByteBuf>(0, ByteBuf::kMaxCapacity);
  std::string slot = "bag";
  slot.resize(32, '\0');
  // The frame is written without its length prefix, because Initialize receives the length as an
  // argument: 37 header bytes plus the compressed content.
  receive->WriteByte(1);
  receive->WriteBytes(std::span(reinterpret_cast<const uint8_t*>(slot.data()), slot.size()));
  receive->WriteInt(1);
  receive->WriteBytes(stream.compressed);
  const int32_t length = receive->ReadableBytes();
  Cluster::Response response;
  for (auto _ : state) {
    // Each round needs the compressed content again, since UnCompress leaves the inflated bytes in
    // the content buffer. Loading it is kept out of the measured time.
    state.PauseTiming();
    receive->ReaderIndex = 0;
    response.Initialize(*receive, length);
    state.ResumeTiming();
    response.UnCompress();
  }
  // A wrong size would make the throughput meaningless, so the result of the last round is
  // compared with the original length.
  if (response.ContentBuffer()->ReadableBytes() != static_cast<int32_t>(stream.plain.size())) {
    state.SkipWithError("inflated size differs");
  }
  // Both inflate benchmarks count compressed input bytes, which keeps their rates comparable.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.compressed.size()));
}
BENCHMARK(BM_UnCompressResponse64K);

void BM_PlainUncompress64K(benchmark::State& state) {
  const Stream& stream = Stream64K();
  std::vector<uint8_t> out(stream.plain.size());
  for (auto _ : state) {
    // uncompress overwrites size with the inflated length, so the capacity is set anew each round.
    uLongf size = out.size();
    benchmark::DoNotOptimize(
        uncompress(out.data(), &size, stream.compressed.data(), stream.compressed.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.compressed.size()));
}
BENCHMARK(BM_PlainUncompress64K);

// Keeps each run's time so the inflate comparison can be printed as one figure at the end.
class Reporter : public benchmark::ConsoleReporter {
 public:
  // Stores the time under the benchmark's name, a later run of the same name replacing the earlier
  // one, then passes the runs on so that the usual table still appears.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  corvane_bench::DropLogRecords();
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ours = reporter.times.find("BM_UnCompressResponse64K");
  const auto plain = reporter.times.find("BM_PlainUncompress64K");
  // A filter on the command line can leave out either benchmark, and then no comparison is
  // printed.
  if (ours != reporter.times.end() && plain != reporter.times.end() && ours->second > 0) {
    const Stream& stream = Stream64K();
    // Both handle the same bytes in the same time unit, so the throughput ratio is the inverse
    // time ratio: 0.9 ms plain against 1.0 ms here prints 90.0%.
    std::printf(
        "UnCompress of a %zu-byte zlib stream (%zu bytes inflated): %.1f%% of uncompress() throughput\n",
        stream.compressed.size(), stream.plain.size(), 100.0 * plain->second / ours->second);
  }
  benchmark::Shutdown();
  return 0;
}
