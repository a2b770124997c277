/*
 * Runs a multipart upload as a task: Run fills an UploadSpec, lets SendMultipartFile do the
 * sending, and turns the outcome into one Finish call. Form fields and response text are shared
 * with other threads under textLock_. Fields must be added before Run copies them, as later ones
 * are not sent.
 */
#include "framework/network/web/http_upload.h"

#include <filesystem>
#include <stdexcept>

#include "framework/network/web/multipart_upload.h"

namespace CorvaneFramework {

HTTPUpload::HTTPUpload(std::string url, std::string fileName, std::string filePath, int timeout,
                       Callback callback)
    : ProgressTask(std::move(url), timeout, std::move(callback)),
      fileName_(std::move(fileName)),
      filePath_(std::move(filePath)) {}

void HTTPUpload::AddPostData(const std::string& key, const std::string& value) {
  std::lock_guard lock(textLock_);
  for (const auto& field : paramsMap_) {
    if (field.first == key)
      throw std::runtime_error("AddPostData failed for '" + key + "': the key is already present");
  }
  paramsMap_.emplace_back(key, value);
}

std::string HTTPUpload::ResponseText() const {
  std::lock_guard lock(textLock_);
  return responseText_;
}

void HTTPUpload::SetResponseText(const std::string& text) {
  std::lock_guard lock(textLock_);
  responseText_ = text;
}

void HTTPUpload::Start() {
  StartTask();
}

void HTTPUpload::Run() {
  // Clears the running flag after Finish, on every return path.
  struct Done {
    HTTPUpload& task;
    ~Done() { task.running_ = false; }
  } done{*this};
  std::error_code ec;
  // With the error code overload a failed lookup does not throw; it counts as a missing file.
  if (!std::filesystem::exists(filePath_, ec)) {
    // The status code is left as it was.
    return Finish(-1, HttpStatusCode(), "file not exists");
  }
  UploadSpec spec;
  spec.url = Url();
  {
    std::lock_guard lock(textLock_);
    spec.fields = paramsMap_;
  }
  spec.fileName = fileName_;
  spec.filePath = filePath_;
  spec.timeoutMs = Timeout();
  spec.proxy = GetProxy();
  // The callbacks capture this, so the task must live until SendMultipartFile returns.
  spec.started = [this](std::int64_t length) { SetTotalLength(length); };
  spec.progress = [this](std::int64_t sent, std::int64_t length) {
    // An empty file counts as complete, avoiding 0/0. Otherwise 50 of 200 bytes gives 0.25.
    SetProgress(length == 0 ? 1.0f
                            : static_cast<float>(static_cast<double>(sent) / static_cast<double>(length)));
  };
  UploadOutcome outcome;
  try {
    outcome = SendMultipartFile(spec);
  } catch (const std::exception& e) {
    return Finish(-1, -1, e.what());
  }
  // Stored before any of the Finish calls below, so the server's text can be read after a failure
  // too.
  SetResponseText(outcome.responseText);
  if (!outcome.failure.empty()) return Finish(-1, -1, outcome.failure);
  const TransferResult& result = outcome.transfer;
  if (!result.Ok() || result.status >= 400) {
    const MappedOutcome mapped = MapOutcome(result);
    return Finish(-1, mapped.code, mapped.text);
  }
  if (result.status == 200) return Finish(1, 200, "");
  // Only 200 finishes with 1: a 201 ends here with -1, code 201 and "Created".
  Finish(-1, static_cast<int>(result.status), StatusName(result.status));
}

}  // namespace CorvaneFramework
