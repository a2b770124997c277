/*
 * Sends one file as a multipart POST without loading it into memory. The file is opened and
 * measured first, so the whole body length is known before the transfer asks for data. The read
 * callback then hands out head, file bytes and tail in that order, with counters in the enclosing
 * function remembering the position between calls.
 */
#include "framework/network/web/multipart_upload.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "framework/network/web/multipart_body.h"

namespace CorvaneFramework {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

UploadOutcome SendMultipartFile(const UploadSpec& spec) {
  UploadOutcome outcome;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(spec.filePath.c_str(), "rb"));
  std::error_code ec;
  const auto size = std::filesystem::file_size(spec.filePath, ec);
  // A directory can be opened for reading on POSIX, so it is ruled out separately.
  if (!file || ec || std::filesystem::is_directory(spec.filePath)) {
    outcome.failure = "UpLoad failed for '" + spec.filePath +
                      "': " + (ec ? ec.message() : std::string(std::strerror(errno)));
    return outcome;
  }
  const std::int64_t fileLength = static_cast<std::int64_t>(size);
  if (spec.started) spec.started(fileLength);
  // An empty file never reaches the file branch below, so its only progress report is made here.
  if (spec.progress && fileLength == 0) spec.progress(0, 0);

  const MultipartBody body = BuildMultipartBody(spec.fields, spec.fileName, MakeBoundary());
  std::size_t headSent = 0, tailSent = 0;
  std::int64_t fileSent = 0;

  TransferRequest request;
  request.url = spec.url;
  request.method = "POST";
  request.timeoutMs = spec.timeoutMs;
  request.proxy = spec.proxy;
  request.contentType = body.ContentType();
  request.cancel = spec.cancel;
  // For example, a 200-byte head, a 1000-byte file and a 30-byte tail announce 1230 bytes.
  request.uploadLength = body.Length(fileLength);
  // The captured locals outlive every call because PerformTransfer blocks until the exchange ends.
  request.read = [&](char* buffer, std::size_t room) -> std::size_t {
    if (headSent < body.head.size()) {
      const std::size_t n = std::min(room, body.head.size() - headSent);
      std::memcpy(buffer, body.head.data() + headSent, n);
      headSent += n;
      return n;
    }
    if (fileSent < fileLength) {
      // As much as the transfer's buffer takes at once: small reads cost more than the sending itself.
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(room), fileLength - fileSent));
      const std::size_t n = std::fread(buffer, 1, want, file.get());
      if (n == 0) {
        outcome.failure = "UpLoad failed for '" + spec.filePath + "': the file shrank to " +
                          std::to_string(fileSent) + " of " + std::to_string(fileLength) + " bytes";
        return SIZE_MAX;
      }
      fileSent += static_cast<std::int64_t>(n);
      if (spec.progress) spec.progress(fileSent, fileLength);
      return n;
    }
    // Once the tail is used up, n is 0, which marks the end of the body.
    const std::size_t n = std::min(room, body.tail.size() - tailSent);
    std::memcpy(buffer, body.tail.data() + tailSent, n);
    tailSent += n;
    return n;
  };
  request.write = [&](const ResponseHead&, const char* data, std::size_t size) {
    outcome.responseText.append(data, size);
    return true;
  };
  outcome.transfer = PerformTransfer(request);
  return outcome;
}

}  // namespace CorvaneFramework
