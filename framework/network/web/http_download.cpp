/*
 * Downloads a URL into a local file, continuing from the bytes already there. Start reserves the
 * path in a process-wide set; Run then calls Download and releases the path through RunEnded,
 * whatever the outcome. Download asks for the size with HEAD, fetches the remainder with a ranged
 * GET whose write callback stores the data, and reports through Finish. Close only sets isStop_,
 * which both transfers and the callback watch.
 */
#include "framework/network/web/http_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>

#include "framework/network/web/curl_transfer.h"

namespace CorvaneFramework {

namespace {

constexpr const char* kIncomplete = "file not download compelete";

// Paths being downloaded into: two downloads into one file would interleave their bytes.
struct ActiveDownloads {
  std::mutex lock;
  std::set<std::string> paths;
};
ActiveDownloads& Active() {
  // Allocated once and not deleted, so task threads still running while the process ends can go on
  // using it.
  static ActiveDownloads* active = new ActiveDownloads();
  return *active;
}

std::string PathKey(const std::string& path) {
  std::error_code ec;
  // Resolves links and dot segments so that different spellings of one path share a key. The weak
  // form also accepts a file that does not exist yet; on an error the path is used as given.
  std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : key.string();
}

class File {
 public:
  // Opened without O_TRUNC, because the existing content is what a download resumes from.
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("DownLoad failed for '" + path + "': " + std::strerror(errno));
    struct stat info {};
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      throw std::runtime_error("DownLoad failed for '" + path + "': not a regular file");
    }
    length_ = info.st_size;
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  std::int64_t Length() const { return length_; }
  bool Truncate() {
    length_ = 0;
    return ftruncate(fd_, 0) == 0;
  }
  bool WriteAt(std::int64_t offset, const char* data, std::size_t size) {
    // pwrite may store only part of the data, so the loop advances until all is written; a call
    // interrupted by a signal is repeated.
    while (size > 0) {
      const ssize_t n = pwrite(fd_, data, size, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
      offset += n;
    }
    return true;
  }

 private:
  int fd_;
  // The size at opening, or 0 after Truncate. WriteAt does not update it, so Download keeps its
  // own offset.
  std::int64_t length_ = 0;
};

// "bytes 300-999/1000" -> (300, 1000); (-1, -1) when it does not read so.
std::pair<std::int64_t, std::int64_t> ParseContentRange(const std::string& value) {
  long long first = -1, last = -1, total = -1;
  if (std::sscanf(value.c_str(), "bytes %lld-%lld/%lld", &first, &last, &total) != 3) return {-1, -1};
  return {first, total};
}

}  // namespace

HTTPDownLoad::HTTPDownLoad(std::string url, std::string savePath, int timeout, Callback callback)
    : ProgressTask(std::move(url), timeout, std::move(callback)), savePath_(std::move(savePath)) {}

void HTTPDownLoad::Start() {
  // A second Start during a run must not go further: clearing isStop_ would undo a Close, and the
  // run's own key would look like another download.
  if (running_.load()) {
    StartTask();  // refused with its warning
    return;
  }
  std::string refusal;
  {
    ActiveDownloads& active = Active();
    std::lock_guard lock(active.lock);
    const std::string key = PathKey(savePath_);
    if (!active.paths.insert(key).second) {
      refusal = "DownLoad failed for '" + savePath_ + "': already downloading";
    } else {
      // Set only by the run that made the reservation, so RunEnded of a refused one cannot release
      // a path that another download holds.
      activeKey_ = key;
    }
  }
  isStop_ = false;
  StartTask(refusal);
}

void HTTPDownLoad::RunEnded() {
  ActiveDownloads& active = Active();
  std::lock_guard lock(active.lock);
  if (!activeKey_.empty()) active.paths.erase(activeKey_);
  activeKey_.clear();
}

TransferRequest HTTPDownLoad::Request(const char* method) const {
  TransferRequest request;
  request.url = Url();
  request.method = method;
  request.timeoutMs = Timeout();
  request.proxy = GetProxy();
  // A pointer to the member, not a copy, so Close can reach a transfer in progress; this object
  // must outlive it.
  request.cancel = &isStop_;
  return request;
}

void HTTPDownLoad::Close() {
  isStop_ = true;
}

std::int64_t HTTPDownLoad::GetDownLoadFileSize() {
  const TransferResult result = PerformTransfer(Request("HEAD"));
  if (!result.Ok() || result.status >= 400) {
    const MappedOutcome outcome = MapOutcome(result);
    // A positive code is added to the text, so a 404 answer reads "ProtocolError 404".
    throw std::runtime_error("GetDownLoadFileSize failed for '" + Url() + "': " + outcome.text +
                             (outcome.code > 0 ? " " + std::to_string(outcome.code) : ""));
  }
  return result.contentLength;
}

void HTTPDownLoad::Run() {
  try {
    Download();
  } catch (const std::exception& e) {
    Finish(-1, -1, e.what());
  }
  running_ = false;
  RunEnded();
}

void HTTPDownLoad::Download() {
  File file(savePath_);
  // Existing bytes are taken as the beginning of the resource, so this length is where the
  // download resumes.
  std::int64_t offset = file.Length();

  const TransferResult size = PerformTransfer(Request("HEAD"));
  // Connect failures and timeouts are given the HTTP-like codes 502 and 408; other failures keep
  // the code from MapOutcome.
  auto failTransfer = [this](const TransferResult& result) {
    const MappedOutcome outcome = MapOutcome(result);
    int code = outcome.code;
    if (outcome.text == TransportError::ConnectFailure) code = 502;
    if (outcome.text == TransportError::Timeout) code = 408;
    Finish(-1, code, outcome.text);
  };
  // Tested before the result, since a canceled transfer is not Ok either and would be reported as
  // a transport error.
  if (isStop_) return Finish(-1, -1, kIncomplete);
  if (!size.Ok() || size.status >= 400) return failTransfer(size);

  const std::int64_t total = size.contentLength;
  SetTotalLength(total);
  // The file already has the full length, so no GET is sent; this also covers an empty resource
  // with a new file.
  if (total >= 0 && offset == total) {
    SetProgress(1.0f);
    return Finish(1, 200, "");
  }
  // No length to resume against, or a file longer than the resource: start again from nothing.
  if (total < 0 || offset > total) {
    if (!file.Truncate())
      throw std::runtime_error("DownLoad failed for '" + savePath_ + "': cannot truncate");
    offset = 0;
  }
  // Keeps the position that was requested, while offset moves with each write and may go back to
  // 0.
  const std::int64_t rangeFrom = offset;

  std::string refused;
  bool writeFailed = false;
  bool decided = false;
  TransferRequest get = Request("GET");
  if (rangeFrom > 0) get.headers.push_back("Range: bytes=" + std::to_string(rangeFrom) + "-");
  get.write = [&](const ResponseHead& response, const char* data, std::size_t bytes) {
    if (isStop_) return false;
    // Runs once, on the first body bytes and before anything is written, so a wrong range answer
    // leaves the file unchanged.
    if (!decided) {
      decided = true;
      if (response.status == 206) {
        const std::string* range = response.Find("content-range");
        const auto [first, length] =
            range ? ParseContentRange(*range) : std::pair<std::int64_t, std::int64_t>{-1, -1};
        // With 300 bytes present of 1000, "bytes 300-999/1000" is accepted and "bytes 0-999/1000"
        // is refused. A 206 is also refused when no range was asked for.
        if (rangeFrom == 0 || first != rangeFrom || length != total) {
          refused = "DownLoad failed for '" + Url() + "': the range answer '" + (range ? *range : "") +
                    "' does not continue at byte " + std::to_string(rangeFrom) + " of " +
                    std::to_string(total);
          return false;
        }
      } else if (response.status == 200 && offset > 0) {
        // The server ignored the range: the whole resource follows, so it replaces the file.
        if (!file.Truncate()) {
          writeFailed = true;
          return false;
        }
        offset = 0;
      }
    }
    if (response.status != 200 && response.status != 206) return true;  // an error page is not the file
    if (!file.WriteAt(offset, data, bytes)) {
      refused = "DownLoad failed for '" + savePath_ + "': " + std::strerror(errno);
      // Marks a local failure, so Finish reports -1 instead of the HTTP status, which was a
      // success.
      writeFailed = true;
      return false;
    }
    offset += static_cast<std::int64_t>(bytes);
    if (total > 0) SetProgress(static_cast<float>(static_cast<double>(offset) / static_cast<double>(total)));
    return true;
  };
  const TransferResult result = PerformTransfer(get);

  if (isStop_ || result.canceled) return Finish(-1, -1, kIncomplete);
  // Comes before the Ok test: a callback that returns false also makes the transfer fail, and that
  // general error would hide the precise reason.
  if (!refused.empty()) return Finish(-1, writeFailed ? -1 : static_cast<int>(result.status), refused);
  if (writeFailed) return Finish(-1, -1, "DownLoad failed for '" + savePath_ + "': cannot truncate");
  if (!result.Ok()) {
    // A body that ended before its length is an unfinished file, to be resumed by the next run.
    if (result.curlCode == CURLE_PARTIAL_FILE) return Finish(-1, -1, kIncomplete);
    return failTransfer(result);
  }
  if (result.status >= 400) return failTransfer(result);
  // A known total must be reached exactly, so 900 of 1000 bytes is incomplete; without a total, a
  // 200 that ended without error is enough.
  const bool complete = total >= 0 ? offset == total : result.status == 200;
  if (!complete) return Finish(-1, -1, kIncomplete);
  // Supplies the real length when HEAD gave none.
  SetTotalLength(offset);
  SetProgress(1.0f);
  Finish(1, 200, "");
}

}  // namespace CorvaneFramework
