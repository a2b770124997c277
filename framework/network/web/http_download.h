#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/network/web/progress_task.h"

namespace CorvaneFramework {

struct TransferRequest;

// Downloads one URL into a file, continuing from the file's current length with a range request. The file
// ends up holding exactly the bytes the server has, whatever it answers to the range: a 200 rewrites the
// file from the start, a 206 is taken only when it continues at the file's end of the same total, and a
// file already longer than the resource is downloaded again. Success is judged by the file's final length.
class HTTPDownLoad : public ProgressTask {
 public:
  HTTPDownLoad(std::string url, std::string savePath, int timeout, Callback callback);

  void Start();
  // A blocking HEAD for the URL: its content length, or -1 when the server gives none. Failures raise
  // "GetDownLoadFileSize failed for '<url>': <reason>".
  std::int64_t GetDownLoadFileSize();
  // Stops a running download within about a second; the partial file stays for the next run to resume.
  void Close() override;
  void Run() override;

  const std::string& SavePath() const { return savePath_; }

 protected:
  void RunEnded() override;

 private:
  void Download();
  // A transfer of the URL with this download's timeout, proxy and stop flag.
  TransferRequest Request(const char* method) const;

  const std::string savePath_;
  std::string activeKey_;  // the path's entry in the set of running downloads
  std::atomic<bool> isStop_{false};
};

}  // namespace CorvaneFramework
