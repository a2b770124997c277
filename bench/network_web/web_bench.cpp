// bench_network_web [--quick]: each case runs three times for us and three times for the baseline tool on
// the same files, fresh folders every time; the best of each is printed with the ratio and the target.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <string>

#include "bench/support/round_timing.h"
#include "framework/io/zip_file.h"
#include "framework/io/zip_util.h"
#include "framework/network/web/direct_tls_exchange.h"
#include "framework/network/web/http_download.h"
#include "framework/network/web/http_upload.h"
#include "tools/http_server/file_server.h"

namespace {

namespace fs = std::filesystem;
using namespace CorvaneFramework;
using corvane_bench::Seconds;

// Only run is timed; prepare restores the starting state before every round. The minimum is kept
// because disturbances from the rest of the machine can only add time.
double Best(int times, const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < times; ++i) {
    prepare();
    best = std::min(best, Seconds(run));
  }
  return best;
}

// The command goes through the system shell, so the baseline's time includes starting the shell
// and the tool. A failing command is only reported on the error stream, and its time still enters
// the result.
void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::cerr << "baseline failed: " << command << "\n";
}

// Bytes that compress about as well as game assets do: runs of noise between repeated stretches.
void WriteData(const fs::path& path, std::size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on every run, and different seeds keep the files from being
  // copies of each other. Blocks of 64 bytes alternate: bytes 0 to 63 cycle through the letters a
  // to m, bytes 64 to 127 are noise.
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    data[i] = (i / 64) % 2 ? static_cast<char>(random()) : static_cast<char>('a' + i % 13);
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Both times are in seconds for the same number of bytes, so theirs divided by ours is the speed
// ratio. With ours at 2.0 s and theirs at 1.8 s it is 0.90, which meets a target of 0.9. The last
// parameter changes only the printed sign, not the verdict.
void Report(const std::string& name, double bytes, double ours, double theirs, const std::string& tool,
            double target, bool fasterIsHigher = true) {
  const double ratio = theirs / ours;  // > 1: we are faster
  std::printf(
      "%-34s ours %8.1f MiB/s (%.3f s)  %-12s %8.1f MiB/s (%.3f s)  speed ratio %.2f  target %s%.2f  %s\n",
      name.c_str(), bytes / ours / 1048576.0, ours, tool.c_str(), bytes / theirs / 1048576.0, theirs, ratio,
      fasterIsHigher ? ">=" : "", target, ratio >= target ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int times = quick ? 1 : 3;
  const std::size_t big = (quick ? 8 : 64) * 1048576ull;
  // OpenSSL reads this variable when it loads its default certificates, so it is set before the
  // first TLS exchange. The curl baseline gets the same file on its command line.
  setenv("SSL_CERT_FILE", (fs::path(WEB_BENCH_CERTS) / "ca.pem").c_str(), 1);
  // The process id keeps runs at the same time apart. Ids are reused, so a folder left by an
  // earlier process is removed first.
  const fs::path root = fs::temp_directory_path() / ("corvane-web-bench-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "files");
  fs::create_directories(root / "work");
  WriteData(root / "files" / "big.bin", big, 1);
  // Stays at 8 MiB in quick mode too, as the TLS case below reports that fixed size.
  WriteData(root / "files" / "tls.bin", 8 * 1048576, 2);

  corvane::http_server::FileServer http({root / "files", "", "", {}});
  corvane::http_server::FileServer https({root / "files",
                                          (fs::path(WEB_BENCH_CERTS) / "server.pem").string(),
                                          (fs::path(WEB_BENCH_CERTS) / "server.key").string(),
                                          {}});
  // A negative result means the server did not start. The base address and port are read only
  // after this point.
  if (http.Start() < 0 || https.Start() < 0) return 1;
  const std::string url = http.Base() + "/big.bin";
  const fs::path target = root / "work" / "download.bin";
  // The download continues a file that is already there, as the resume case relies on, so the
  // target must be gone before each full download.
  auto fresh = [&] { fs::remove(target); };

  // Downloads: a whole file, then the second half onto a file holding the first.
  {
    const double ours = Best(times, fresh, [&] { HTTPDownLoad(url, target.string(), 10000, nullptr).Run(); });
    const double theirs = Best(times, fresh, [&] { Shell("curl -s -o " + target.string() + " " + url); });
    Report("download " + std::to_string(big >> 20) + " MiB", static_cast<double>(big), ours, theirs, "curl",
           0.9);
    // The first half is read into memory once, so that preparing a round only has to write it out.
    std::string half(big / 2, '\0');
    std::ifstream(root / "files" / "big.bin", std::ios::binary)
        .read(half.data(), static_cast<std::streamsize>(half.size()));
    // Each round leaves a complete file behind, so it is cut back to the first half. The temporary
    // stream closes at the end of the statement, which puts all bytes in the file before the timed
    // run opens it.
    auto halfFile = [&] { std::ofstream(target, std::ios::binary | std::ios::trunc) << half; };
    const double resumed =
        Best(times, halfFile, [&] { HTTPDownLoad(url, target.string(), 10000, nullptr).Run(); });
    // With "-C -", curl works out the offset from the size of the existing file.
    const double curlResumed =
        Best(times, halfFile, [&] { Shell("curl -s -C - -o " + target.string() + " " + url); });
    // Only the missing half is transferred, so only those bytes count: 32 MiB of a 64 MiB file.
    Report("resume from the middle", static_cast<double>(big / 2), resumed, curlResumed, "curl -C -", 0.9);
  }
  // Multipart upload of the same file.
  {
    const std::string up = http.Base() + "/upload";
    const fs::path file = root / "files" / "big.bin";
    const double ours = Best(
        times, [] {}, [&] { HTTPUpload(up, "big.bin", file.string(), 30000, nullptr).Run(); });
    const double theirs = Best(
        times, [] {}, [&] { Shell("curl -s -o /dev/null -F fileName=@" + file.string() + " " + up); });
    Report("multipart upload", static_cast<double>(big), ours, theirs, "curl -F", 0.9);
  }
  // The direct TLS GET of 8 MiB.
  {
    const std::string tlsUrl = "https://localhost/tls.bin";
    // The URL names localhost without a port, while the address and port to connect to are passed
    // separately. The curl command carries the port in its URL instead.
    const double ours = Best(
        times, [] {},
        [&] {
          const auto r = DirectTlsExchange(tlsUrl, "127.0.0.1", https.Port(), "GET", "", 10000);
          // A failed exchange is reported but still timed, so a message here makes the printed
          // figure worthless.
          if (r.status != 200) std::cerr << "direct exchange failed: " << r.text << "\n";
        });
    const double theirs = Best(
        times, [] {},
        [&] {
          Shell("curl -s -o /dev/null --cacert " + (fs::path(WEB_BENCH_CERTS) / "ca.pem").string() +
                " https://localhost:" + std::to_string(https.Port()) + "/tls.bin");
        });
    Report("direct TLS GET 8 MiB", 8.0 * 1048576, ours, theirs, "curl --cacert", 0.9);
  }
  // Extraction of 2,000 small files and 4 large ones; compression of a folder.
  {
    const fs::path src = root / "zipsrc";
    fs::create_directories(src / "small");
    const int small = quick ? 200 : 2000;
    for (int i = 0; i < small; ++i)
      WriteData(src / "small" / ("f" + std::to_string(i) + ".dat"), 4096, 10 + i);
    for (int i = 0; i < 4; ++i)
      WriteData(src / ("large" + std::to_string(i) + ".bin"), (quick ? 2 : 16) * 1048576, 100 + i);
    const fs::path archive = root / "update.zip";
    // Changing into the folder first makes the entry names relative to it. The archive lies
    // outside that folder, so it cannot pack itself.
    Shell("cd " + src.string() + " && zip -q -r -6 " + archive.string() + " .");
    double total = 0;
    // Throughput is based on the unpacked size. In a full run that is 2000 times 4096 plus 4 times
    // 16 MiB, or 75300864 bytes, about 71.8 MiB.
    for (const auto& e : fs::recursive_directory_iterator(src)) {
      if (e.is_regular_file()) total += static_cast<double>(e.file_size());
    }
    const fs::path out = root / "out";
    // Both tools must create every file anew; overwriting the previous round's output would be
    // different work.
    auto clean = [&] { fs::remove_all(out); };
    const double ours = Best(times, clean, [&] {
      auto task = std::make_shared<ZipFile>(archive.string(), out.string(), nullptr);
      task->Run();
      // Status 1 is the one value accepted as success after Run returns.
      if (task->Status() != 1) std::cerr << "extraction failed: " << task->Error() << "\n";
    });
    const double theirs =
        Best(times, clean, [&] { Shell("unzip -q -o " + archive.string() + " -d " + out.string()); });
    Report("extract 2000x4KiB + 4x16MiB", total, ours, theirs, "unzip", 1.5);

    const fs::path flat = src;  // Compress takes the files directly inside a folder: the four large ones
    const fs::path packed = root / "packed.zip";
    // The zip tool updates an existing archive instead of starting over, so the old one is removed
    // before each round.
    auto noArchive = [&] { fs::remove(packed); };
    const double compressOurs =
        Best(times, noArchive, [&] { ZipUtil::Compress(flat.string(), packed.string(), std::nullopt); });
    // The pattern selects the four large files and -j drops their folder names, which matches the
    // set of files that Compress packs.
    const double compressTheirs = Best(
        times, noArchive, [&] { Shell("zip -q -6 -j " + packed.string() + " " + flat.string() + "/*.bin"); });
    Report("compress 4x16MiB", 4.0 * (quick ? 2 : 16) * 1048576, compressOurs, compressTheirs, "zip -6", 1.0);
  }
  // The servers stop before the folder they serve from is deleted.
  http.Stop();
  https.Stop();
  fs::remove_all(root);
  // Missed targets show only in the printed lines; the exit status does not reflect them.
  return 0;
}
