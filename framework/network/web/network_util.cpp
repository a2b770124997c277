/*
 * Runs HTTP exchanges to their end on the calling thread and reduces each outcome to a text or a
 * success flag. The plain request and the download supply their own write callback to
 * PerformTransfer, the upload goes through SendMultipartFile, and the proxy variant uses
 * DirectTlsExchange. Failed transfers share one log format through MapOutcome. No state is kept
 * between calls.
 */
#include "framework/network/web/network_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/core/engine.h"
#include "framework/log/log.h"
#include "framework/network/web/curl_transfer.h"
#include "framework/network/web/direct_tls_exchange.h"
#include "framework/network/web/multipart_upload.h"

namespace CorvaneFramework {

namespace {

void LogFailure(const std::string& url, const TransferResult& result) {
  const MappedOutcome outcome = MapOutcome(result);
  Log::errorFormat("send request error, url:{0}, responseCode:{1}, error:{2}", url, outcome.code,
                   outcome.text);
}

// Does nothing when no engine is current, so callers need not check for one.
void ConsoleLog(const std::string& text) {
  if (engine::Engine* engine = engine::Engine::CurrentOrNull()) engine->GetConsole().Log(text);
}

}  // namespace

std::optional<std::string> NetworkUtil::SendRequest(const std::string& url, const std::string& method,
                                                    const ParamList* paramsMap, int timeout) {
  try {
    TransferRequest request;
    request.method = method;
    request.url = method == "GET" ? BuildURL(url, paramsMap) : url;
    // The request holds only a pointer to this text, so it must live until PerformTransfer has
    // returned.
    const std::string body = WritePostData(paramsMap);
    if (method == "POST" && paramsMap) request.body = &body;
    request.timeoutMs = timeout;
    std::string text;
    request.write = [&text](const ResponseHead& head, const char* data, std::size_t size) {
      // The body of any other status is read and dropped, so the transfer still completes and its
      // status can be judged below.
      if (head.status == 200) text.append(data, size);
      return true;
    };
    const TransferResult result = PerformTransfer(request);
    if (!result.Ok() || result.status >= 400) {
      LogFailure(request.url, result);
      return std::nullopt;
    }
    // A status below 400 other than 200, such as 204, gives an empty result without a log entry.
    if (result.status != 200) return std::nullopt;
    return text;
  } catch (const std::exception& e) {
    Log::errorFormat("send request error, url:{0}", e, url);
    return std::nullopt;
  }
}

std::optional<std::string> NetworkUtil::SendSSLProxyRequest(const std::string& url,
                                                            const std::string& proxyIp,
                                                            const std::string& method,
                                                            const ParamList* paramsMap, int timeout) {
  // The steady clock keeps the measured time right when the system time is changed during the
  // exchange.
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&started] {
    return std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  };
  const std::string target = method == "GET" ? BuildURL(url, paramsMap) : url;
  const std::string body = method == "POST" ? WritePostData(paramsMap) : "";
  const DirectExchangeResult result =
      DirectTlsExchange(target, proxyIp, kDirectTlsPort, method, body, timeout);
  // Written before the result is examined, so failed exchanges are timed too.
  ConsoleLog("SendSSLProxyRequest " + target + " took " + elapsed() + " s");
  if (result.status == 200) return result.text;
  // Here `text` holds the error message and the status is only a marker, so the status is left out
  // of the entry.
  if (result.status == kErrException) {
    Log::errorFormat("send request error, url:{0}", target + ": " + result.text);
  } else {
    Log::errorFormat("send request error, url:{0}, responseCode:{1}, error:{2}", target, result.status,
                     result.text);
  }
  return std::nullopt;
}

bool NetworkUtil::DownLoadFile(const std::string& url, const std::string& savePath, int timeout) {
  // O_EXCL: a file that was there before the call is never touched, not even on failure.
  const int fd = ::open(savePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::errorFormat("down file error url:{0}", url + ": " + savePath + ": " + std::strerror(errno));
    return false;
  }
  // Tells a local write error from a network one, so that the log names the right cause.
  bool writeFailed = false;
  TransferRequest request;
  request.url = url;
  request.timeoutMs = timeout;
  request.write = [&](const ResponseHead& head, const char* data, std::size_t size) {
    // An error page is skipped, not saved; returning true lets the transfer run to its end.
    if (head.status != 200) return true;
    // write() may take less than it was given: of 1000 bytes it may accept 600, and the loop then
    // offers the other 400. A call interrupted by a signal is repeated with the same data.
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        writeFailed = true;
        return false;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  };
  const TransferResult result = PerformTransfer(request);
  ::close(fd);
  const bool ok = result.Ok() && result.status == 200 && !writeFailed;
  if (!ok) {
    if (writeFailed) {
      Log::errorFormat("down file error url:{0}", url + ": cannot write " + savePath);
    } else {
      LogFailure(url, result);
    }
    // The overload with an error code does not throw, so a failed removal still ends in a plain
    // false. The descriptor is already closed at this point.
    std::error_code ec;
    std::filesystem::remove(savePath, ec);
  }
  return ok;
}

std::optional<std::string> NetworkUtil::UploadFile(const std::string& url, const std::string& fileName,
                                                   const std::string& filePath, const ParamList* paramsMap) {
  UploadSpec spec;
  spec.url = url;
  // A null map means no form fields; the file part is sent all the same.
  if (paramsMap) spec.fields = *paramsMap;
  spec.fileName = fileName;
  spec.filePath = filePath;
  const UploadOutcome outcome = SendMultipartFile(spec);
  // Tested before the transfer result, which is left at its defaults when the file could not be
  // opened.
  if (!outcome.failure.empty()) {
    Log::errorFormat("upload file error url:{0}, fileName:{1}", url, fileName);
    return std::nullopt;
  }
  // Looser than SendRequest: any status below 400 counts as success, so a 204 returns a text,
  // possibly an empty one.
  if (!outcome.transfer.Ok() || outcome.transfer.status >= 400) {
    LogFailure(url, outcome.transfer);
    return std::nullopt;
  }
  return outcome.responseText;
}

}  // namespace CorvaneFramework
